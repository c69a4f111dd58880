/*
 * Fills the employee grid and turns the chosen row into an effect that depends on the window's
 * mode. Mode 7 writes a vehicle binding to the database, while other modes hand the person to a
 * callback registered beforehand for that mode. The mode, and for mode 7 the vehicle, must be set
 * before a row is picked.
 */
#include "people/ui/employeepickerwindow.h"

#include "people/peoplepicker.h"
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

// Shared by all windows of this class and created on first use, so a target can be registered
// before a window exists.
QHash<int, std::function<void(const PickedEmployee&)>>& Targets()
{
    static QHash<int, std::function<void(const PickedEmployee&)>> targets;
    return targets;
}

} // namespace

void EmployeePickerWindow::SetEmployeeTarget(int mode, std::function<void(const PickedEmployee&)> target)
{
    // A second registration for the same mode replaces the first.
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
    GuardedChange(this, QStringLiteral("Список сотрудников не прочитан"), [&] {
        const auto rows = LoadEmployeeChoices(vessar::session::pFIBDatabase1(),
                                              vessar::session::state().workstation().DepartmentFilter);
        // The rows are loaded before the update begins, so a failed read cannot leave the grid
        // locked in an update.
        grid->BeginUpdate();
        for (const QStringList& row : rows)
            grid->AddRow(row);
        grid->EndUpdate();
    });
    searchEdit->setFocus();
}

void EmployeePickerWindow::pick(int row)
{
    // Row 0 is the header; data rows run from 1 to the row count inclusive.
    if (row < 1 || row > grid->DataRowCount())
        return;
    // The id sits in column 6, past the six captioned columns 0 to 5.
    const qint64 id = grid->Cells(6, row).toLongLong();
    if (mode == 7) {
        // When the binding fails, the window stays open for another try. A mode without a target
        // skips both branches and just closes.
        if (!GuardedChange(this, QStringLiteral("Пользователь не закреплен за автотранспортом"), [&] { BindVehicleUser(vessar::session::pFIBDatabase1(), vehicle, id); }))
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
