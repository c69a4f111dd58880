#pragma once
// The barcode of one key: a page with its EAN-13 symbol and the key as the operator sees it
// written under it, for sticking on the key's tag.
#include "platform/report/reportmodel.h"

#include <QString>

namespace vessar::printing {

// ReportTitle1 with BarCode1 (EAN-13 of the 12 digits; the check digit is computed when the
// symbol is encoded, no text under the bars) and Memo1 (the caption, centred).
vessar::report::Report KeyBarcodeReport(const QString& twelveDigits, const QString& caption);

} // namespace vessar::printing
