#include "monitoring/journaltimeedit.h"

#include "monitoring/log.h"
#include "session/journal.h"

namespace vessar::monitoring {

QDateTime ParseJournalTime(const QString& text)
{
    const QString t = text.trimmed();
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

QString RewriteEventTime(vessar::db::Session& db, const EventTimeEdit& edit)
{
    const QDateTime newTime = ParseJournalTime(edit.newText);
    if (!newTime.isValid())
        return QStringLiteral("Неверное значение времени: \"%1\".\rУкажите время в виде дд.мм.гггг чч:мм:сс.")
            .arg(edit.newText);
    bool ok = false;
    const qlonglong id = edit.eventId.toLongLong(&ok);
    if (!ok)
        return QStringLiteral("Событие не найдено в журнале событий.");
    try {
        vessar::db::Transaction tr(db);
        // By the id alone: the stored time has milliseconds the grid does not show.
        const long long changed = db.exec(QStringLiteral("UPDATE FB_EVN SET DT=:v1 WHERE ID=:v3"),
                                          {{QStringLiteral("v1"), newTime}, {QStringLiteral("v3"), id}});
        if (changed != 1) {
            qCWarning(lcMonitoring) << "time edit: event" << id << "matched" << changed << "rows; nothing changed";
            return changed == 0 ? QStringLiteral("Событие не найдено в журнале событий (время в архивных таблицах и "
                                                 "на терминалах не изменяется).")
                                : QStringLiteral("Найдено несколько событий с одним номером; время не изменено.");
        }
        vessar::session::WriteJournalRow(db, TimeEditJournalText(edit), 1);
        tr.commit();
    } catch (const vessar::db::DbError& e) {
        if (e.lostLink())
            throw;
        qCWarning(lcMonitoring) << "time edit failed:" << e.message();
        return QStringLiteral("Не удалось изменить время события:\r") + e.message();
    }
    return {};
}

} // namespace vessar::monitoring
