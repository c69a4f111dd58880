/*
 * Builds and interprets fire panel commands and stores the Unitronik page. For a start command,
 * LaunchTargetOf() comes first: its device number goes to UnitronikLaunchLine() only when the
 * refusal is empty.
 */
#include "integration/unitronikcommands.h"

#include "platform/db/db.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

namespace vessar::integration {

using vessar::monitoring::UnitronikObject;

QString UnitronikLaunchLine(int deviceId)
{
    // Device 300 is 12C in hexadecimal and gives "unitronik|0100040009012C|5000". Padding does not
    // shorten longer numbers, so the limit of four digits has to be checked beforehand.
    return QStringLiteral("unitronik|0100040009%1|5000").arg(QString::number(deviceId, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

QString UnitronikResetVerdict(const QString& answer)
{
    if (answer.isEmpty())
        return QStringLiteral("Timeout");
    // mid() counts from zero: "@1234567890005" has 14 characters with "00" at indexes 11 and 12
    // and passes; without its last character it is returned unchanged.
    if (answer.startsWith(QLatin1Char('@')) && answer.size() > 13 && answer.mid(11, 2) == QLatin1String("00"))
        return QStringLiteral("Успешно");
    return answer;
}

UnitronikLaunchTarget LaunchTargetOf(const QString& objectId, const QString& hint, const QVector<UnitronikObject>& objects)
{
    bool ok = false;
    const int id = objectId.trimmed().toInt(&ok);
    if (!ok || id <= 0)
        return {0, QStringLiteral("Ошибка")};
    int device = id;
    // Only a sensor is looked up in `objects`; any other id is taken as the device number
    // directly.
    if (hint.startsWith(QLatin1Char('['))) {
        const auto it = std::find_if(objects.begin(), objects.end(), [id](const UnitronikObject& o) { return o.id == id; });
        if (it == objects.end())
            return {0, QStringLiteral("Ошибка")};
        device = it->parentDevice;
        // A sensor outside any device would address device 0000, that is no device at all.
        if (device <= 0)
            return {0, QStringLiteral("Датчик не относится ни к одному устройству Юнитроник: команда не отправлена.")};
    }
    // Checked on the resolved device, not on the icon's id: sensor 70000 of device 300 is
    // accepted.
    if (device > 0xFFFF)
        return {0, QStringLiteral("Номер устройства Юнитроник не помещается в команду: команда не отправлена.")};
    return {device, {}};
}

QString UnitronikObjectName(const QVector<UnitronikObject>& objects, int id)
{
    for (const UnitronikObject& o : objects)
        if (o.id == id)
            return o.name;
    return QStringLiteral("???");
}

bool PanelCommandsDenied()
{
    const auto& st = vessar::session::state();
    // Both conditions must hold; an empty operator set denies nothing.
    return st.operatorType() == 3 && st.operatorSet().startsWith(QLatin1Char('1'));
}

void SaveUnitronikPage(vessar::db::Session& db, bool on, const QVector<UnitronikRecord>* records)
{
    using vessar::db::Params;
    vessar::db::Transaction tx(db);
    WriteModuleSwitch(db, QStringLiteral("unitronik496"), on);
    // Null leaves the table untouched, while an empty vector still runs the DELETE and empties it.
    if (records) {
        vessar::session::DbExec(db, QStringLiteral("DELETE FROM UNITRONIK"));
        for (const UnitronikRecord& r : *records)
            vessar::session::DbExec(db,
                                    QStringLiteral("INSERT INTO UNITRONIK (id,name,parent_id,parent_name,upa_id,tip,posx,posy,plan_id,flag,control) "
                                                   "VALUES (:v1,:v2,:v3,'',0,:v4,0,0,-1,0,1)"),
                                    Params{{QStringLiteral("v1"), r.id}, {QStringLiteral("v2"), r.name},
                                           {QStringLiteral("v3"), r.parent}, {QStringLiteral("v4"), r.tip}});
    }
    tx.commit();
}

} // namespace vessar::integration
