#pragma once
// The hidden rewrite of an event's stored time from the journal grid: one event, found by its id,
// gets the new time, and the operator journal keeps the old and the new time, in one transaction.
#include "platform/db/db.h"

#include <QString>

namespace vessar::monitoring {

struct EventTimeEdit {
    QString eventId;     // grid column "evid"
    QString oldText;     // the time cell as shown ("dd.mm.yyyy hh:nn:ss")
    QString newText;     // what the operator typed
    QString controller;  // grid column "Контроллер"
    QString person;      // grid column "Пользователь"
};

// "dd.mm.yyyy hh:nn:ss" (seconds may be left out); invalid when the text is no such time.
QDateTime ParseJournalTime(const QString& text);

// Rewrites the event's time on the connection. Returns an empty text when exactly one event was
// changed and journalled; otherwise the operator's message, and nothing was changed. Database
// errors other than a lost link come back as the message too; a lost link is thrown (DbError).
QString RewriteEventTime(vessar::db::Session& db, const EventTimeEdit& edit);

// "Timecheat (" + old time + "," + controller + "," + person + "," + new time + ")".
QString TimeEditJournalText(const EventTimeEdit& edit);

} // namespace vessar::monitoring
