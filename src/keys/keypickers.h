#pragma once
// The reads and rules of the two key pickers of a person's access list: the key picker (keys that
// may be given to a person, page by page, with a quick filter; registering a key on the spot; keys
// recent events saw that the directory lacks) and the control-key picker (non-guest keys with
// their holders, a typed number, a keypad code). Both answer with a key text and its kind.
#include "keys/keymodel.h"
#include "platform/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::keys {

// What a picker gives its caller: the key in the view's form and its kind (the cell's style).
struct PickedKey {
    QString text;
    KeyType kind = KeyType::Normal;
};

// The quick filter of both pickers: empty gives no condition; all digits: the key number's text
// contains the typed number (leading zeros dropped, signed decimal as stored) or the comment (and,
// with holders, the holder's name) contains the text; else the comment (or holder's name)
// contains it, in any letter case. The text is bound, never pasted.
struct PickerFilter {
    QString where;          // " AND (...)" or empty
    vessar::db::Params params;
    bool operator==(const PickerFilter& o) const { return where == o.where && key == o.key && text == o.text; }
    QString key;
    QString text;
};
PickerFilter BuildPickerFilter(const QString& typed, bool withHolder);

// ---- the key picker ---------------------------------------------------------------------

// One row of the list.
struct PickerKeyRow {
    qint64 id = 0;
    QString shown;     // the view's form
    QString uid;
    QDate expd;
    QString descr;
    int flag2 = 0;
    int flag3 = 0;
    int flag4 = 0;
    KeyType kind() const;
};
// Sort: column 0 (the key) or 3 (the comment), ascending or not.
struct PickerSort {
    int column = 0;
    bool descending = false;
};
// Rows first..last of the keys a person may be given ("все ключи": free, unblocked keys without
// expiry or valid today and later, and every guest key; or guest keys only), without the excluded
// keys (left out in the query, so pages stay full).
QVector<PickerKeyRow> ReadPickerKeys(vessar::db::Session& db, bool guestOnly, const PickerFilter& filter,
                                     const PickerSort& sort, const QList<qint64>& excluded, const QDate& today,
                                     int first, int last, bool wiegandView);

// The person owns a room (rows in fb_hst); false without a 13-character id.
bool PersonOwnsRoom(vessar::db::Session& db, const QString& personId);

// A key picked from the list: the refusal or question it meets first, in order. "*error*" is
// refused; system and guest keys ask; a normal key with repeat passage is refused for a room
// owner.
struct PickCheck {
    QString refusal;
    QString question;
};
PickCheck CheckPickedKey(const PickerKeyRow& row, bool roomOwner);

// Keys seen in events of the last `hours` hours (1-750, counted back from now) that the directory
// lacks, each once with its newest event.
struct UnknownKeyRow {
    QDateTime time;
    QString controller; // FormatMac form
    QString shown;
    qint64 id = 0;
};
QVector<UnknownKeyRow> ReadUnknownKeys(vessar::db::Session& db, int hours, bool wiegandView);

// ---- the control-key picker ---------------------------------------------------------------

struct ControlKeyRow {
    qint64 id = 0;
    QString shown;
    QString holder;
    QString descr;
};
// Rows first..last of the non-guest keys with their holders' names, by key number.
QVector<ControlKeyRow> ReadControlKeys(vessar::db::Session& db, const PickerFilter& filter, bool descending, int first,
                                       int last, bool wiegandView);

// A number typed on the manual page: the text written to the access row, or the refusal.
struct TypedControlKey {
    QString text;
    QString error;
};
TypedControlKey ReadTypedControlKey(const QString& typed, bool wiegandView);

// A keypad code (up to six digits): nothing for an empty code; "Недопустимый код." for 0; else the
// code's digits read as a hexadecimal number, in the view's form.
TypedControlKey KeypadCodeKey(const QString& code, bool wiegandView);
// The keypad: digits append up to six, "C" clears, "<" removes the last.
QString KeypadPress(const QString& code, const QString& key);

} // namespace vessar::keys
