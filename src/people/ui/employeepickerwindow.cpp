#include "people/ui/employeepickerwindow.h"
#include "platform/db/russianorder.h"

#include "people/ui/guardedchange.h"
#include "people/userfilters.h"
#include "people/vehicles.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QHash>
#include <QLineEdit>

namespace vessar::people {

namespace {

QHash<int, std::function<void(const PickedEmployee&)>>& Targets()
{
    static QHash<int, std::function<void(const PickedEmployee&)>> targets;
    return targets;
}

} // namespace

void EmployeePickerWindow::SetEmployeeTarget(int mode, std::function<void(const PickedEmployee&)> target)
{
    Targets().insert(mode, std::move(target));
}

EmployeePickerWindow::EmployeePickerWindow(QWidget* parent)
    : GridPickerWindow(QStringLiteral("TForm29"), QStringLiteral("Выбор сотрудника"),
                       {QStringLiteral("Табельный №"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                        QStringLiteral("Отчество"), QStringLiteral("Должность"), QStringLiteral("Подразделение")},
                       parent)
{
    // A new order of the rows makes the last hit meaningless.
    connect(grid, &vessar::ui::StringGrid::headerClicked, this, [this](int) {
        if (!searchEdit->text().isEmpty())
            searchFromTop();
    });
}

void EmployeePickerWindow::fill()
{
    resetForFill();
    // The limit is made of the parsed department ids only, never of the stored text itself.
    const QString limit = DepartmentCondition(QStringLiteral("a.podr"), vessar::session::state().workstation().DepartmentFilter);
    GuardedChange(this, [&] {
        const auto r = vessar::session::DbQuery(
            vessar::session::pFIBDatabase1(),
            QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id FROM fb_usr a "
                           "left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id) WHERE a.guest=0")
                + (limit.isEmpty() ? QString() : QStringLiteral(" AND ") + limit)
                + QStringLiteral(" ORDER BY a.tabnum,") + vessar::db::RussianOrder(QStringLiteral("a.lname")));
        grid->BeginUpdate();
        for (const auto& row : r.rows)
            grid->AddRow({row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                          row.value(4).toString(), row.value(5).toString(), row.value(7).toString(),
                          row.value(0).toString()});
        grid->EndUpdate();
    });
    searchEdit->setFocus();
}

void EmployeePickerWindow::pick(int row)
{
    if (row < 1 || row > grid->DataRowCount())
        return;
    const qint64 id = grid->Cells(6, row).toLongLong();
    if (mode == 7) {
        if (!GuardedChange(this, [&] { BindVehicleUser(vessar::session::pFIBDatabase1(), vehicle, id); }))
            return;
    } else if (const auto target = Targets().value(mode)) {
        QStringList name;
        for (int c = 1; c <= 3; ++c)
            name << grid->Cells(c, row);
        target({id, name.join(QLatin1Char(' '))});
    }
    accept();
}

} // namespace vessar::people
