/*
 * Lists the schemes with their controllers and marks each as free, held or conflicting. One joined
 * query is folded into an entry per scheme while the controllers of held schemes are collected; a
 * second pass then sets the states. A separate check looks for a controller shared by picked
 * schemes.
 */
#include "access/schemepick.h"

#include "session/dbconnections.h"
#include "platform/db/russianorder.h"

#include <QSet>

namespace vessar::access {

using db::Result;
using session::DbQuery;

QVector<PickableScheme> LoadPickableSchemes(db::Session& s, const QVector<qint64>& heldIds, const QString& restricted)
{
    const QSet<qint64> held(heldIds.begin(), heldIds.end());
    QSet<QString> hidden;
    for (const QString& part : restricted.split(QLatin1Char(','), Qt::SkipEmptyParts))
        hidden.insert(part.trimmed());

    const Result r = DbQuery(s, QStringLiteral(
        "select a.id,a.name,b.kont,c.name from fb_odo a left join fb_odo2 b on (b.ob=a.id) left join fb_dvs c on (c.id=b.kont) "
        "ORDER by %1,a.id").arg(db::RussianOrder(QStringLiteral("a.name"))));
    QVector<PickableScheme> list;
    QSet<QString> heldControllers;
    for (int i = 0; i < r.size(); ++i) {
        const qint64 id = r.value(i, 0).toLongLong();
        if (hidden.contains(QString::number(id)))
            continue;
        // The join gives a row per controller, and the order by name and then id keeps a scheme's
        // rows together, even beside a namesake, so comparing with the last entry is enough.
        if (list.isEmpty() || list.last().id != id)
            list.append(PickableScheme{id, r.value(i, 1).toString(), {}, {}, PickState::Free});
        const QString kont = r.value(i, 2).toString();
        // A scheme without controllers has one row with a NULL kont; it stays listed with empty
        // lists.
        if (kont.isEmpty())
            continue;
        list.last().controllerIds << kont;
        list.last().controllerNames << r.value(i, 3).toString();
        if (held.contains(id))
            heldControllers.insert(kont);
    }
    // Needs the full set: a held scheme may sort after one it conflicts with.
    for (PickableScheme& p : list) {
        if (held.contains(p.id)) {
            p.state = PickState::Held;
            continue;
        }
        for (const QString& c : p.controllerIds)
            if (heldControllers.contains(c))
                p.state = PickState::Conflicting;
    }
    return list;
}

bool PickedSchemesOverlap(const QVector<QStringList>& controllerIdsOfPicked)
{
    QSet<QString> seen;
    for (const QStringList& ids : controllerIdsOfPicked)
        for (const QString& id : ids) {
            if (seen.contains(id))
                return true;
            seen.insert(id);
        }
    return false;
}

} // namespace vessar::access
