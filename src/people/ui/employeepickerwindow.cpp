#include "people/ui/employeepickerwindow.h"

#include "people/ui/gridsearch.h"
#include "people/ui/guardedchange.h"
#include "people/userfilters.h"
#include "people/vehicles.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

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

EmployeePickerWindow::EmployeePickerWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm29"));
    setWindowTitle(QStringLiteral("Выбор сотрудника"));
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit47"));
    bar->addWidget(searchEdit, 1);
    previousButton = new QToolButton(this);
    previousButton->setText(QStringLiteral("◀"));
    previousButton->setToolTip(QStringLiteral("Найти предыдущее вхождение"));
    nextButton = new QToolButton(this);
    nextButton->setText(QStringLiteral("▶"));
    nextButton->setToolTip(QStringLiteral("Найти следующее вхождение"));
    bar->addWidget(previousButton);
    bar->addWidget(nextButton);
    layout->addLayout(bar);
    grid = new vessar::ui::StringGrid(this);
    grid->setObjectName(QStringLiteral("AdvStringGrid5"));
    grid->SetColCount(7);
    grid->SetHeaders({QStringLiteral("Табельный №"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                      QStringLiteral("Отчество"), QStringLiteral("Должность"), QStringLiteral("Подразделение")});
    grid->HideColumn(6);
    layout->addWidget(grid, 1);
    searchTimer = new QTimer(this);
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(500);

    auto from = std::make_shared<GridSearchPlace>();
    const auto search = [this, from](GridSearchKind kind) {
        if (kind == GridSearchKind::First)
            *from = {};
        *from = GridSearchCars(grid, searchEdit, nextButton, previousButton, *from, kind);
    };
    connect(searchEdit, &QLineEdit::textEdited, searchTimer, qOverload<>(&QTimer::start));
    connect(searchEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) {
            nextButton->setEnabled(false);
            previousButton->setEnabled(false);
        }
    });
    connect(searchTimer, &QTimer::timeout, this, [search] { search(GridSearchKind::First); });
    connect(nextButton, &QToolButton::clicked, this, [search] { search(GridSearchKind::Next); });
    connect(previousButton, &QToolButton::clicked, this, [search] { search(GridSearchKind::Previous); });
    connect(grid, &vessar::ui::StringGrid::headerClicked, this, [this, search](int) {
        if (!searchEdit->text().isEmpty())
            search(GridSearchKind::First);
    });
    connect(grid, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) { pick(row); });
}

void EmployeePickerWindow::fill()
{
    searchEdit->clear();
    grid->Clear();
    grid->ClearSortIndicator();
    // The limit is made of the parsed department ids only, never of the stored text itself.
    const QString limit = DepartmentCondition(QStringLiteral("a.podr"), vessar::session::state().workstation().DepartmentFilter);
    GuardedChange(this, [&] {
        const auto r = vessar::session::DbQuery(
            vessar::session::pFIBDatabase1(),
            QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id FROM fb_usr a "
                           "left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id) WHERE a.guest=0")
                + (limit.isEmpty() ? QString() : QStringLiteral(" AND ") + limit)
                + QStringLiteral(" ORDER BY a.tabnum,a.lname"));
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
