#pragma once
// The hidden rewrite of an event's stored time from the journal grid: one event of fb_evn, found by
// its id and the time the grid shows, gets the new time, and the operator journal keeps the old and
// the new time, in one transaction. Terminal and archive rows are refused: their ids are numbered
// apart from fb_evn's and would name an unrelated event there.
#include "platform/db/db.h"

#include <QString>

namespace vessar::monitoring {

struct EventTimeEdit {
    QString eventId;     // grid column "evid"
    QString oldText;     // the time cell as shown ("dd.mm.yyyy hh:nn:ss")
    QString newText;     // what the operator typed
    QString controller;  // grid column "Контроллер"
    QString person;      // grid column "Пользователь"
    QString source = QStringLiteral("0"); // grid column "hik": "0" fb_evn, "1" terminal, "2" archive
};

// "dd.mm.yyyy hh:nn:ss" (seconds may be left out); invalid when the text is no such time.
QDateTime ParseJournalTime(const QString& text);

// The refusal of a row that is not one of fb_evn (terminal, archive); empty for an fb_evn row.
QString TimeEditSourceRefusal(const QString& source);

// Rewrites the event's time on the connection. Returns an empty text when exactly one event was
// changed and journalled; otherwise the operator's message, and nothing was changed or journalled
// (a terminal or archive row, an event gone or given another time meanwhile, a text that is no time). Database
// errors other than a lost link come back as the message too; a lost link is thrown (DbError).
QString RewriteEventTime(vessar::db::Session& db, const EventTimeEdit& edit);

// "Timecheat (" + old time + "," + controller + "," + person + "," + new time + ")".
QString TimeEditJournalText(const EventTimeEdit& edit);

} // namespace vessar::monitoring
