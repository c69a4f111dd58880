/*
 * Opens two prints of the people table in the preview: the whole list from the rows given, and one
 * guest pass filled from a single row.
 */
#include "printing/ui/peoplelistprint.h"

#include "platform/report/reportengine.h"
#include "platform/report/ui/previewwindow.h"
#include "printing/guestpassreport.h"
#include "printing/peoplelistreport.h"

namespace vessar::printing {

using namespace vessar::report;

PreviewWindow* PeopleListPrint::printTable(const QList<QStringList>& tableRows, QWidget* parent) {
    Report report = PeopleListReport(tableRows);
    return PreviewWindow::show(std::make_shared<PreparedReport>(PrepareReport(report)), QStringLiteral("Список пользователей"), parent);
}

PreviewWindow* PeopleListPrint::printGuestPass(const QStringList& tableRow, QWidget* parent) {
    // value() gives an empty string for a row with fewer than 14 columns, so a short row yields
    // nullptr like an employee's.
    if (tableRow.value(13) != QLatin1String("1")) return nullptr;
    Report report = GuestPassReport();
    FillGuestPass(report, GuestFieldsFromRow(tableRow));
    return PreviewWindow::show(std::make_shared<PreparedReport>(PrepareReport(report)), QStringLiteral("Печать пропуска"), parent);
}

} // namespace vessar::printing
