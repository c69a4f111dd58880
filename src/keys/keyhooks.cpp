/*
 * Keeps three replaceable callbacks, each in a function-local static; a later set overwrites the
 * earlier one, and until the first set the getter returns an empty std::function, which must be
 * tested before it is called.
 */
#include "keys/keyhooks.h"

namespace vessar::keys {

namespace {
HolderJump& jumpSlot()
{
    static HolderJump jump;
    return jump;
}
BarcodePreview& previewSlot()
{
    static BarcodePreview preview;
    return preview;
}
KeyIssue& issueSlot()
{
    static KeyIssue issue;
    return issue;
}
} // namespace

void SetHolderJump(HolderJump jump) { jumpSlot() = std::move(jump); }
const HolderJump& holderJump() { return jumpSlot(); }
void SetBarcodePreview(BarcodePreview preview) { previewSlot() = std::move(preview); }
const BarcodePreview& barcodePreview() { return previewSlot(); }
void SetKeyIssue(KeyIssue issue) { issueSlot() = std::move(issue); }
const KeyIssue& keyIssue() { return issueSlot(); }

} // namespace vessar::keys
