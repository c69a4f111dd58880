/*
 * Changes the stored time of one event and records the change, working from the texts of a grid
 * row. RewriteEventTime first runs the checks that need no database (source, new time, then id and
 * old time), and only then does the update and the journal row inside one transaction, so that
 * neither stays without the other. An empty return means success. Other outcomes come back as text
 * for the operator, except a lost link, which is thrown.
 */
#include "monitoring/journaltimeedit.h"

#include "monitoring/log.h"
#include "session/journal.h"
#include "platform/db/operatorerror.h"

namespace vessar::monitoring {

QDateTime ParseJournalTime(const QString& text)
{
    const QString t = text.trimmed();
    // The form with seconds goes first; "05.03.2024 14:07" fails it and is read by the shorter
    // form as 14:07:00.
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("dd.MM.yyyy hh:mm"));
    return dt;
}

QString TimeEditJournalText(const EventTimeEdit& edit)
{
    return QStringLiteral("Timecheat (") + edit.oldText + QLatin1Char(',') + edit.controller + QLatin1Char(',')
        + edit.person + QLatin1Char(',') + edit.newText + QLatin1Char(')');
}

QString TimeEditSourceRefusal(const QString& source)
{
    if (source == QLatin1String("1"))
        return QStringLiteral("Время событий терминалов не изменяется.");
    // Whatever is neither "1" nor "0" ends here, an empty source included.
    if (source != QLatin1String("0"))
        return QStringLiteral("Время событий архивных таблиц не изменяется.");
    return {};
}

QString RewriteEventTime(vessar::db::Session& db, const EventTimeEdit& edit)
{
    if (const QString refusal = TimeEditSourceRefusal(edit.source); !refusal.isEmpty())
        return refusal;
    const QDateTime oldTime = ParseJournalTime(edit.oldText);
    const QDateTime newTime = ParseJournalTime(edit.newText);
    if (!newTime.isValid())
        return QStringLiteral("Неверное значение времени: \"%1\".\rУкажите время в виде дд.мм.гггг чч:мм:сс.")
            .arg(edit.newText);
    bool ok = false;
    const qlonglong id = edit.eventId.toLongLong(&ok);
    // The old time is half of the row's match, so an unreadable one is answered like an unknown
    // event.
    if (!ok || !oldTime.isValid())
        return QStringLiteral("Событие не найдено в журнале событий.");
    try {
        vessar::db::Transaction tr(db);
        // By the id and the time shown: the stored time may carry milliseconds the grid does not
        // show, so the shown second is matched as a whole.
        const long long changed =
            db.exec(QStringLiteral("UPDATE FB_EVN SET DT=:v1 WHERE ID=:v3 AND DT>=:v2 AND DT<:v2end"),
                    {{QStringLiteral("v1"), newTime},
                     {QStringLiteral("v3"), id},
                     {QStringLiteral("v2"), oldTime},
                     {QStringLiteral("v2end"), oldTime.addSecs(1)}});
        // Both mismatch cases return before commit(), so a repeated id leaves its rows as they
        // were.
        if (changed != 1) {
            qCWarning(lcMonitoring) << "time edit: event" << id << "matched" << changed << "rows; nothing changed";
            return changed == 0 ? QStringLiteral("Событие не найдено в журнале событий: оно удалено или его время "
                                                 "изменено. Обновите список событий.")
                                : QStringLiteral("Найдено несколько событий с одним номером; время не изменено.");
        }
        vessar::session::WriteJournalRow(db, TimeEditJournalText(edit), 1);
        tr.commit();
    } catch (const vessar::db::DbError& e) {
        // Rethrown so that the caller can tell a broken connection from a statement that failed.
        if (e.lostLink())
            throw;
        qCWarning(lcMonitoring) << "time edit failed:" << e.message();
        return vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось изменить время события"));
    }
    return {};
}

} // namespace vessar::monitoring
