/*
 * Builds the key barcode report from the digits and the caption, prepares its pages and hands them
 * as a shared pointer to a preview window, whose pointer the caller gets back.
 */
#include "printing/ui/keybarcodeprint.h"

#include "platform/report/reportengine.h"
#include "platform/report/ui/previewwindow.h"
#include "printing/keybarcodereport.h"

namespace vessar::printing {

vessar::report::PreviewWindow* KeyBarcodePrint::show(const QString& twelveDigits, const QString& caption, QWidget* parent)
{
    vessar::report::Report report = KeyBarcodeReport(twelveDigits, caption);
    auto prepared = std::make_shared<vessar::report::PreparedReport>(vessar::report::PrepareReport(report));
    return vessar::report::PreviewWindow::show(prepared, QStringLiteral("Штрихкод ключа ") + caption, parent);
}

} // namespace vessar::printing
