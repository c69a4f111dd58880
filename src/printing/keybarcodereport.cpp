#include "printing/keybarcodereport.h"

namespace vessar::printing {

using namespace vessar::report;

Report KeyBarcodeReport(const QString& twelveDigits, const QString& caption)
{
    Report r;
    ReportPage& page = r.addPage(QStringLiteral("Page1"));
    Band& band = page.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 40);
    Barcode& code = band.add<Barcode>(QStringLiteral("BarCode1"), {10, 5, 60, 25});
    code.type = BarcodeType::Ean13;
    code.text = twelveDigits;
    code.showText = false;
    Memo& memo = band.add<Memo>(QStringLiteral("Memo1"), {10, 31, 60, 7});
    memo.text = caption;
    // A key's text may hold brackets ("[ключ]") that must not be read as report variables.
    memo.literal = true;
    memo.hAlign = HAlign::Center;
    memo.wordWrap = false;
    return r;
}

} // namespace vessar::printing
