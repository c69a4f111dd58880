/*
 * Builds and reads the texts exchanged about Uface terminals. For one person,
 * ReadUfaceSyncTerminals() gives the terminals, UfacePersonTaskLines() matches them with the
 * person's controllers and writes one line per terminal, and ParseUfaceTaskLine() splits such a
 * line again, so both sides must keep the same field order. The remaining functions stand alone
 * and work only from their arguments: the capacity check, the status request and the information
 * text.
 */
#include "biometrics/ufaceterminals.h"

#include "biometrics/hikvisionterminals.h"
#include "biometrics/terminalops.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"

namespace vessar::biometrics {

QString UfaceTaskLine::text() const
{
    return QStringList{ip, keyNumber, controllerName, personId, flag1, terminalName}.join(QLatin1Char('\t'));
}

std::optional<UfaceTaskLine> ParseUfaceTaskLine(const QString& line)
{
    QStringList f = line.split(QLatin1Char('\t'));
    // A TAB after the sixth field splits into seven pieces with the last one empty; dropping it
    // brings the line back to six.
    if (!f.isEmpty() && f.last().isEmpty())
        f.removeLast();
    if (f.size() != 6)
        return std::nullopt;
    return UfaceTaskLine{f[0], f[1], f[2], f[3], f[4], f[5]};
}

QList<UfaceSyncTerminal> ReadUfaceSyncTerminals(db::Session& mainDb)
{
    QList<UfaceSyncTerminal> out;
    if (!RelationExists(mainDb, TerminalFamily::uface().terminalTable))
        return out;
    // The condition on b.name undoes the LEFT JOIN's tolerance: a terminal whose controller row is
    // absent, or has no name, is left out.
    const db::Result r = session::DbQuery(
        mainDb, QStringLiteral("SELECT a.dvs,a.ip,b.name,a.flag1,a.name as bioname FROM UFACE_BIO_DVS a "
                               "LEFT JOIN fb_dvs b ON (b.id=a.dvs) WHERE b.name is not null ORDER BY a.dvs"));
    for (int i = 0; i < r.size(); ++i)
        out.push_back({r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString(), r.value(i, 3).toInt(),
                       r.value(i, 4).toString()});
    return out;
}

QStringList UfacePersonTaskLines(const QList<UfaceSyncTerminal>& terminals, const QList<KontKey>& controllers,
                                 const QString& personId)
{
    QStringList out;
    // No match leaves the key empty, which is what marks a removal-only line. With terminals on
    // controllers A and B and a person who has key 123 on A alone, the result is a line with 123
    // for A and one with an empty key for B.
    for (const UfaceSyncTerminal& t : terminals) {
        QString key;
        for (const KontKey& k : controllers)
            if (k.controllerId == t.controllerId) {
                key = k.keyNumber;
                break;
            }
        out << UfaceTaskLine{t.ip, key, t.controllerName, personId, QString::number(t.flag1), t.name}.text();
    }
    return out;
}

QString UfaceCapacityRefusal(int loadCount)
{
    // The limit itself still fits: 100000 gives an empty text, 100001 the refusal.
    if (loadCount <= kUfaceCapacity)
        return {};
    return QStringLiteral("Емкость терминала (") + QString::number(kUfaceCapacity)
        + QStringLiteral(") меньше количества ключей предназначенных для загрузки (") + QString::number(loadCount)
        + QStringLiteral(")");
}

QString UfaceStatusRequest(const QString& ip, const QString& port, const QString& password, const QString& accessKey)
{
    // The password is trimmed first, then encoded as UTF-8 and Base64, so Cyrillic characters
    // survive; the access key goes in unchanged.
    return session::MakeJsonObjectText(
        {{QStringLiteral("command"), TerminalFamily::uface().command},
         {QStringLiteral("param1"), QStringLiteral("getdvsstatus")},
         {QStringLiteral("ip"), ip.trimmed()},
         {QStringLiteral("port"), port.trimmed()},
         {QStringLiteral("password"), QString::fromLatin1(password.trimmed().toUtf8().toBase64())},
         {QStringLiteral("accesskey"), accessKey}});
}

// The unnamed parameter is the login, kept so that the signature suits the family's form.
QString UfaceDialogStatusRequest(const QString& ip, const QString& port, const QString&, const QString& password,
                                 const QString& accessKey)
{
    return UfaceStatusRequest(ip, port, password, accessKey);
}

QString UfaceInfoText(const QStringList& row)
{
    return QStringList{QStringLiteral("Серийный №: ") + TerminalCell(row, TerminalColumn::Serial),
                       QStringLiteral("Версия ПО: ") + TerminalCell(row, TerminalColumn::Firmware),
                       QStringLiteral("Версия оборудования: ") + TerminalCell(row, TerminalColumn::Hardware),
                       QStringLiteral("Время добавления: ") + TerminalCell(row, TerminalColumn::Added),
                       QStringLiteral("Время изменения: ") + TerminalCell(row, TerminalColumn::Changed)}
        .join(QStringLiteral("\r\n"));
}

} // namespace vessar::biometrics
