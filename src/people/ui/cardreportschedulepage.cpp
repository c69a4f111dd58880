/*
 * Keeps a combo box of report schedules, with each schedule's id as item data, and turns the
 * selection back into an id and a year for the save. Loading a person or preparing a new one
 * refills the list before choosing, and index 0 counts as no schedule.
 */
#include "people/ui/cardreportschedulepage.h"

#include "people/personcard.h"
#include "session/dbconnections.h"

#include <QComboBox>
#include <QFormLayout>

namespace vessar::people {

CardReportSchedulePage::CardReportSchedulePage(QWidget* parent)
    : QWidget(parent)
{
    auto* f = new QFormLayout(this);
    reportSchedule = new QComboBox(this);
    reportSchedule->setObjectName(QStringLiteral("ComboBox21"));
    f->addRow(QStringLiteral("График для отчетов:"), reportSchedule);
}

void CardReportSchedulePage::fill()
{
    reportSchedule->clear();
    for (const ReportSchedule& s : ReadReportSchedules(vessar::session::pFIBDatabase1()))
        reportSchedule->addItem(s.text, s.id);
}

void CardReportSchedulePage::load(const QString& personId)
{
    fill();
    const auto chosen = ReadPersonReportSchedule(vessar::session::pFIBDatabase1(), personId);
    // findData gives -1 for a schedule no longer listed, and the next line turns that into the
    // first item.
    const int at = chosen ? reportSchedule->findData(*chosen) : 0;
    reportSchedule->setCurrentIndex(at < 0 ? 0 : at);
}

void CardReportSchedulePage::prepareNew(bool guest)
{
    fill();
    reportSchedule->setCurrentIndex(0);
    if (!guest)
        if (const auto def = ReadDefaultReportSchedule(vessar::session::pFIBDatabase1()); def && reportSchedule->findData(*def) >= 0)
            reportSchedule->setCurrentIndex(reportSchedule->findData(*def));
}

QString CardReportSchedulePage::chosenId() const
{
    // Index 0 and the -1 of an empty list both give "0".
    return reportSchedule->currentIndex() > 0 ? reportSchedule->currentData().toString() : QStringLiteral("0");
}

int CardReportSchedulePage::chosenYear() const
{
    // The year is read from characters 1 to 4 of the caption: "(2024) A" gives 2024. Text that is
    // not a number there gives 0.
    return reportSchedule->currentText().mid(1, 4).toInt();
}

} // namespace vessar::people
