#pragma once
// What the keys section hands to other sections: the jump to a key's holder in the people
// register and the barcode preview of a key. The owning modules fill them when they exist; until
// then the jump is unavailable and the preview is not offered.
#include <QString>

#include <functional>

namespace vessar::keys {

// Opens the people section on the person (13-digit id).
using HolderJump = std::function<void(const QString& personId)>;
void SetHolderJump(HolderJump jump);
const HolderJump& holderJump();

// Shows the preview of one EAN-13 barcode (12 digits, the check digit computed by the printer)
// with the text under it.
using BarcodePreview = std::function<void(const QString& twelveDigits, const QString& caption)>;
void SetBarcodePreview(BarcodePreview preview);
const BarcodePreview& barcodePreview();

} // namespace vessar::keys
