/*
 * Works out from the main database which terminals belong to a person's controllers and writes
 * them as task lines for the per-person synchronisation. PersonControllers() picks one key per
 * controller, PersonTerminals() matches those against one family's terminal table, and
 * PersonTaskLines() formats the matches for ParseTaskLine(). The other two functions supply a
 * controller id and a person count.
 */
#include "biometrics/terminalsync.h"

#include "biometrics/terminalrunner.h"
#include "platform/text/keynumbers.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"

namespace vessar::biometrics {

using db::Params;
using db::Result;

QString ControllerIdOfCell(const QString& controllerText)
{
    // Skips one leading character and takes the 17 that a form like "AA:BB:CC:DD:EE:FF" fills;
    // without the colons 12 digits remain.
    return text::RemoveColons(controllerText.mid(1, 17));
}

// DISTINCT counts a person once even when several keys or joined rows match, and a NULL FLAG3 is
// treated as 0.
int CountFullSyncPersons(db::Session& mainDb, const QString& controllerId)
{
    return session::DbScalar(mainDb,
                             QStringLiteral("SELECT COUNT(DISTINCT k.GUID) FROM FB_KEY k "
                                            "JOIN FB_TDG t ON t.USERID=k.GUID AND t.FLAG1=k.DN "
                                            "JOIN FB_ODO2 o ON o.OB=t.TD "
                                            "WHERE o.KONT=:c AND COALESCE(k.FLAG3,0)=0"),
                             Params{{QStringLiteral("c"), controllerId}}, 0)
        .toInt();
}

QList<KontKey> PersonControllers(db::Session& mainDb, const QString& personId)
{
    const Result r = session::DbQuery(mainDb,
                                      QStringLiteral("SELECT o.KONT, k.ID FROM FB_TDG t "
                                                     "JOIN FB_KEY k ON k.GUID=t.USERID AND k.DN=t.FLAG1 "
                                                     "JOIN FB_ODO2 o ON o.OB=t.TD "
                                                     "WHERE t.USERID=:u ORDER BY o.KONT, k.ID"),
                                      Params{{QStringLiteral("u"), personId.toLongLong()}});
    QList<KontKey> out;
    QString last;
    for (int i = 0; i < r.size(); ++i) {
        const QString controller = r.value(i, 0).toString();
        // The ORDER BY puts rows of one controller next to each other with the lowest key ID
        // first, so comparing with the previous row is enough: A/5, A/9, B/5 keep A/5 and B/5.
        if (controller == last)
            continue;
        last = controller;
        out.push_back({controller, text::UidToText(r.value(i, 1).toLongLong())});
    }
    return out;
}

QList<Zagr> PersonTerminals(db::Session& mainDb, const TerminalFamily& family, const QList<KontKey>& controllers)
{
    QList<Zagr> out;
    if (controllers.isEmpty())
        return out;
    // Selecting from a table the database lacks would fail, so the catalogue is asked first.
    const QVariant exists = session::DbScalar(mainDb, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:t"),
                                              Params{{QStringLiteral("t"), family.terminalTable}}, 0);
    if (exists.toInt() == 0)
        return out;
    // The table name is the family's own, never outside input.
    const Result r = session::DbQuery(mainDb, QStringLiteral("SELECT a.IP, a.PORT, a.FLAG1, a.NAME, a.DVS, b.NAME FROM %1 a "
                                                             "JOIN FB_DVS b ON b.ID=a.DVS ORDER BY a.DVS")
                                                  .arg(family.terminalTable));
    for (int i = 0; i < r.size(); ++i) {
        const QString controller = r.value(i, 4).toString();
        for (const KontKey& k : controllers) {
            if (k.controllerId != controller)
                continue;
            // Filled by position, so the order must follow the fields of Zagr: column 5 is the
            // name from FB_DVS, column 3 the terminal's own.
            out.push_back({r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 5).toString(), k.keyNumber,
                           r.value(i, 2).toInt(), r.value(i, 3).toString()});
            break;
        }
    }
    return out;
}

QStringList PersonTaskLines(const QList<Zagr>& terminals, const QString& personId)
{
    QStringList out;
    for (const Zagr& z : terminals)
        out << TerminalTaskLine{z.ip, z.keyNumber, z.controllerName, personId, QString::number(z.kind), z.terminalName, z.port}.text();
    return out;
}

} // namespace vessar::biometrics
