#pragma once
// What the keys section hands to other sections: the jump to a key's holder in the people
// register, the barcode preview of a key, and issuing listed keys to people picked in the people
// register. The owning modules fill them when they exist; until then the jump is unavailable and
// the preview and the issue are not offered.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QWidget;

namespace vessar::keys {

// Opens the people section of the main window that holds `from` on the person (13-digit id).
using HolderJump = std::function<void(QWidget* from, const QString& personId)>;
void SetHolderJump(HolderJump jump);
const HolderJump& holderJump();

// Shows the preview of one EAN-13 barcode (12 digits, the check digit computed by the printer)
// with the text under it.
using BarcodePreview = std::function<void(const QString& twelveDigits, const QString& caption)>;
void SetBarcodePreview(BarcodePreview preview);
const BarcodePreview& barcodePreview();

// Issues keys (unsigned decimal numbers, in list order) one each to people the operator picks in
// the people register's picker; modal. `given` holds the places (in the list handed in, from 0,
// ascending) of the keys written: only they were issued. A key kept back (its person deleted on
// another workstation, or a database error) is not among them. `tried` is false when the operator
// left before anything ran.
struct KeyIssueOutcome {
    bool tried = false;
    QVector<int> given;
};
using KeyIssue = std::function<KeyIssueOutcome(const QStringList& keyNumbers, QWidget* parent)>;
void SetKeyIssue(KeyIssue issue);
const KeyIssue& keyIssue();

} // namespace vessar::keys
