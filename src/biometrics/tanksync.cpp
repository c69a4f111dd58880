/*
 * Prepares the data of the Tank course: it reads numbers out of terminal answers and builds the
 * task lines of a per-person synchronisation. PlanTankPersonSync ties the latter together:
 * terminals are read, keys are matched to them by controller id, and each entry becomes one line.
 * An empty key number passes through all of this as a value of its own, and TankRunner::syncSteps
 * later takes it as a reason to skip adduser.
 */
#include "biometrics/tanksync.h"

#include "biometrics/hikvisionterminals.h"
#include "biometrics/terminalrunner.h"
#include "session/dbconnections.h"

#include <QHash>

namespace vessar::biometrics {

std::optional<int> TankFaceCapacity(const QString& capabilityXml)
{
    // 37 characters: the attribute is part of the tag.
    return NumberBetweenTags(capabilityXml, QStringLiteral("<MaxFaceDatabaseNumber type=\"uint32\">"),
                             QStringLiteral("</MaxFaceDatabaseNumber>"));
}

std::optional<LoadCounters> TankLoadCounters(const QString& params)
{
    // Any other length gives nullopt, which TankRunner::onLoadProgress answers by failing the
    // load.
    if (params.size() != 12)
        return std::nullopt;
    return ParseLoadCounters(params)->first();
}

QList<TankTerminalEntry> ReadTankTerminalEntries(db::Session& mainDb)
{
    QList<TankTerminalEntry> out;
    db::Result r;
    try {
        r = session::DbQuery(mainDb, QStringLiteral("SELECT a.dvs,a.ip,b.name,a.flag1,a.name as bioname,a.port FROM TANK_BIO_DVS a "
                                                    "LEFT JOIN fb_dvs b ON (b.id=a.dvs) WHERE b.name is not null ORDER BY a.dvs"));
    } catch (const db::DbError&) {
        // The table is looked for only when the list cannot be read: one statement on every
        // other call.
        if (!RelationExists(mainDb, TerminalFamily::tank().terminalTable))
            return out;
        throw;
    }
    // The fields are filled by position and not in the order of the SELECT: port is column 5 there
    // but the third field here. The key number starts empty until GiveTankKeys sets it.
    for (int i = 0; i < r.size(); ++i)
        out.push_back({r.value(i, 0).toString().trimmed(), r.value(i, 1).toString().trimmed(),
                       r.value(i, 5).toString().trimmed(), r.value(i, 2).toString(), r.value(i, 3).toString(),
                       r.value(i, 4).toString(), QString()});
    return out;
}

void GiveTankKeys(QList<TankTerminalEntry>& entries, const QList<KontKey>& controllers)
{
    QHash<QString, QString> keyOf;
    for (const KontKey& k : controllers)
        keyOf.insert(k.controllerId, k.keyNumber); // one key per controller already
    // value() gives an empty string for a controller the person has no key for, so that terminal
    // gets a removal only. Two terminals of one controller look up the same entry and both get the
    // key.
    for (TankTerminalEntry& e : entries)
        e.keyNumber = keyOf.value(e.controllerId);
}

QStringList TankTaskLines(const QList<TankTerminalEntry>& entries, const QString& personId)
{
    QStringList out;
    for (const TankTerminalEntry& e : entries)
        out << TerminalTaskLine{e.ip, e.keyNumber, e.controllerName, personId, e.flag1, e.terminalName, e.port}.text();
    return out;
}

TankPersonSyncPlan PlanTankPersonSync(db::Session& mainDb, const TankPersonSyncInput& input)
{
    TankPersonSyncPlan plan;
    // With the module off both run and message stay empty, which sets this case apart from a
    // refusal that has a text to show.
    if (!input.moduleOn)
        return plan;
    // Tested before any reading, because the plan is built from stored data and would miss the
    // pending changes.
    if (input.unsaved) {
        plan.message = QStringLiteral("Необходимо сохранить изменения перед началом синхронизации");
        plan.caption = QStringLiteral("Внимание");
        return plan;
    }
    QList<TankTerminalEntry> entries = ReadTankTerminalEntries(mainDb);
    if (entries.isEmpty()) {
        plan.message = QStringLiteral("Отсутствуют терминалы для синхронизации");
        plan.caption = QStringLiteral("Ошибка");
        return plan;
    }
    // Without a photo used for access the person is only removed from every terminal.
    if (input.photoForAccess)
        GiveTankKeys(entries, PersonControllers(mainDb, input.personId));
    // Set only after the reads above: a DbError from them leaves the function and no half-filled
    // plan is returned.
    plan.run = true;
    plan.taskLines = TankTaskLines(entries, input.personId);
    return plan;
}

} // namespace vessar::biometrics
