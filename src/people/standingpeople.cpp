#include "people/standingpeople.h"

#include "platform/db/idlist.h"

namespace vessar::people {

QSet<qint64> LockStandingPeople(vessar::db::Session& db, const QVector<qint64>& ids)
{
    QSet<qint64> standing;
    if (ids.isEmpty())
        return standing;
    // Each row locked as it is read (every row is fetched): a row another workstation deleted is
    // not read; one it is deleting right now is waited for, and refused as a conflict once gone.
    db.queryEach(QStringLiteral("SELECT id FROM fb_usr WHERE ") + vessar::db::IdListCondition(QStringLiteral("id"), ids)
                     + QStringLiteral(" WITH LOCK"),
                 {}, [&](const vessar::db::Row& r) {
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
