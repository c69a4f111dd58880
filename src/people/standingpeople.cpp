#include "people/standingpeople.h"

#include "platform/db/idlist.h"


namespace vessar::people {

QSet<qint64> LockStandingPeople(vessar::db::Session& db, const QVector<qint64>& ids, QSet<qint64>* withAccessRows)
{
    QSet<qint64> standing;
    // Each row locked as it is read (every row is fetched): a row another workstation deleted is
    // not read; one it is deleting right now is waited for, and refused as a conflict once gone.
    // The ids are looked up in the primary key one by one, a plain list of at most a thousand
    // (numbers formatted here) to a statement: a range condition would visit the rows between.
    const QString access = withAccessRows ? QStringLiteral(",CASE WHEN EXISTS (SELECT 1 FROM fb_tdg t WHERE t.userid=u.id) THEN 1 ELSE 0 END")
                                          : QString();
    for (const QString& list : vessar::db::PlainIdLists(ids)) {
        db.queryEach(QStringLiteral("SELECT u.id") + access + QStringLiteral(" FROM fb_usr u WHERE u.id IN (") + list
                         + QStringLiteral(") WITH LOCK"),
                     {}, [&](const vessar::db::Row& r) {
            const qint64 id = r.value(0).toLongLong();
            standing.insert(id);
            if (withAccessRows && r.value(1).toInt() != 0)
                withAccessRows->insert(id);
            return true;
        });
    }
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
