#pragma once
// The preview of a key's barcode, from which the operator prints it.
#include <QString>

class QWidget;

namespace vessar::report {
class PreviewWindow;
}

namespace vessar::printing {

class KeyBarcodePrint {
public:
    // Opens the preview of the key's barcode (see KeyBarcodeReport); the caller has checked that
    // the value is 12 digits.
    static vessar::report::PreviewWindow* show(const QString& twelveDigits, const QString& caption,
                                               QWidget* parent = nullptr);
};

} // namespace vessar::printing
