#pragma once
// Guests of the guest pass office: numbers YYMMDD-N counted over the month, the clone of a guest,
// a batch of numbered guests, and the pass fields of a guest.
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vessar::people {

// YY (year - 2000, no leading zero) + MM + DD + "-".
QString GuestNumberPrefix(const QDate& day);
// The next guest number of the day: N is one more than the guests of the month (the card and the
// clone leave out numbers with "Б"; the batch counts them), raised until no person has the number
// yet, so a deleted guest of the month never makes a number repeat.
QString NextGuestNumber(vessar::db::Session& main, const QDate& day, bool countWithB);

struct GuestOutcome {
    QString error;          // empty on success
    QString personId;       // the clone
    QStringList numbers;    // the batch's numbers, in order
};

// Clones the guest of a users table row (its cells): names, position, department, properties,
// a new number; nothing else.
GuestOutcome CloneGuest(vessar::db::Session& main, const QStringList& row, const QDate& day,
                        const std::function<QString()>& newId);

// Adds `count` guests with consecutive numbers in one transaction: empty names, the position and
// the department, the vehicle category as property 3.
GuestOutcome AddGuestBatch(vessar::db::Session& main, int count, const QString& positionId, const QString& departmentId,
                           const QString& category, const QDate& day, const std::function<QString()>& newId);

// One guest pass: the main part's texts by field; the stub repeats them.
struct GuestPass {
    QString number, name, document, organisation, vehicle, letter, request;
};
// The pass of a users table row, as the card prints it.
GuestPass GuestPassOfRow(const QStringList& row);

} // namespace vessar::people
