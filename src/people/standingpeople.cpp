#include "people/standingpeople.h"

#include "platform/db/idlist.h"

namespace vessar::people {

QSet<qint64> LockStandingPeople(vessar::db::Session& db, const QVector<qint64>& ids)
{
    QSet<qint64> standing;
    if (ids.isEmpty())
        return standing;
    const QString where = vessar::db::IdListCondition(QStringLiteral("id"), ids);
    // The rows locked first (the update writes nothing new), then read: a row deleted meanwhile by
    // a transaction that committed is neither locked nor read.
    db.exec(QStringLiteral("UPDATE fb_usr SET id=id WHERE ") + where);
    db.queryEach(QStringLiteral("SELECT id FROM fb_usr WHERE ") + where, {}, [&](const vessar::db::Row& r) {
        standing.insert(r.value(0).toLongLong());
        return true;
    });
    return standing;
}

QString PassedOverText(const QStringList& names)
{
    if (names.isEmpty())
        return {};
    return QStringLiteral("Пользователи удалены на другом рабочем месте (пропущены):\n") + names.join(QLatin1Char('\n'));
}

QString WithPassedOver(const QString& text, const QStringList& names)
{
    if (names.isEmpty())
        return text;
    return text.isEmpty() ? PassedOverText(names) : text + QStringLiteral("\n\n") + PassedOverText(names);
}

QString PartlyDoneText(const QString& what, const QString& doneLabel, int done, int total, const QString& notDoneLabel,
                       int notDone)
{
    return QStringLiteral("%1 (%2: %3 из %4, %5: %6)").arg(what, doneLabel).arg(done).arg(total).arg(notDoneLabel).arg(notDone);
}

} // namespace vessar::people
