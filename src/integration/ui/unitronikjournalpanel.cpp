/*
 * Shows the fire panel's stored events for a period the operator picks. The constructor builds the
 * period edits, the button and the grid, then calls OpenSection, which sets the period to the
 * whole of today and empties the grid. The button runs onShowEvents, which checks the period,
 * reads the rows from the database on the calling thread and fills the grid with cells made from
 * each row and the current plan objects.
 */
#include "integration/ui/unitronikjournalpanel.h"

#include "integration/log.h"
#include "integration/unitroniklog.h"
#include "monitoring/planobjects.h"
#include "platform/ui/periodedits.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::integration {

using vessar::ui::Icon;

UnitronikJournalPanel::UnitronikJournalPanel(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    showButton = new QPushButton(QStringLiteral("Показать события"), this);
    showButton->setObjectName(QStringLiteral("AdvGlowButton223"));
    // The six object names go in the order start date, hour, minute, then end date, hour, minute.
    // The call comes before the button is added, so the edits stand to its left.
    period = vessar::ui::AddPeriodEdits(
        bar, this, {"PlannerDatePicker18", "AdvEdit12", "AdvEdit13", "PlannerDatePicker19", "AdvEdit14", "AdvEdit15"});
    bar->addSpacing(12);
    bar->addWidget(showButton);
    bar->addStretch(1);
    lay->addLayout(bar);

    grid = new vessar::ui::StringGrid(this);
    grid->setObjectName(QStringLiteral("AdvStringGrid33"));
    grid->SetHeaders({QStringLiteral("Время"), QStringLiteral("Событие"), QStringLiteral("Объект"),
                      QStringLiteral("Устройство"), QStringLiteral("Шлейф")});
    grid->SetColWidth(0, 140);
    grid->SetColWidth(1, 320);
    grid->SetColWidth(2, 220);
    grid->SetColWidth(3, 220);
    grid->SetStretchLastColumn(true);
    lay->addWidget(grid, 1);
    connect(showButton, &QPushButton::clicked, this, &UnitronikJournalPanel::onShowEvents);
    // Must come last: it writes to the period edits and the grid.
    OpenSection();
}

// Runs no query: the grid stays empty until the operator presses the button.
void UnitronikJournalPanel::OpenSection()
{
    period.startDate->setDate(QDate::currentDate());
    period.endDate->setDate(QDate::currentDate());
    period.startHour->setText(QStringLiteral("0"));
    period.startMinute->setText(QStringLiteral("00"));
    period.endHour->setText(QStringLiteral("23"));
    period.endMinute->setText(QStringLiteral("59"));
    grid->Clear();
}

void UnitronikJournalPanel::onShowEvents()
{
    const vessar::monitoring::JournalPeriodInput input{period.startDate->date(), period.startHour->text(), period.startMinute->text(),
                                                       period.endDate->date(),   period.endHour->text(),   period.endMinute->text()};
    if (!vessar::monitoring::JournalPeriodInOrder(input)) {
        vessar::ui::message(QString::fromUtf8(vessar::monitoring::kJournalPeriodOrderText), QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    // Declared outside the inner block because the count is needed after the wait cursor's scope
    // has ended.
    QVector<UnitronikLogRow> rows;
    {
        vessar::ui::WaitCursor wait;
        try {
            rows = ReadUnitronikLog(vessar::session::pFIBDatabase1(), UnitronikLogPeriod(input));
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcIntegration) << "fire panel journal not read:" << e.message();
            vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("События за выбранный период не прочитаны")), QStringLiteral("Ошибка"),
                                Icon::Critical);
            // Leaves before the grid is touched, so the rows of the last successful read stay on
            // show.
            return;
        }
        const auto& objects = vessar::monitoring::CurrentPlanObjects().unitronikObjects;
        grid->BeginUpdate();
        grid->Clear();
        for (const UnitronikLogRow& row : rows)
            grid->AddRow(UnitronikLogCells(row, objects));
        grid->EndUpdate();
    }
    // An empty period is no error: the grid is then left cleared and the message reports 0.
    vessar::ui::message(QStringLiteral("За выбранный период найдено событий: %1").arg(rows.size()), QStringLiteral("Выполнено"),
                        Icon::None);
}

} // namespace vessar::integration
