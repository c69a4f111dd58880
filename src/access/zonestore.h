#pragma once
// Common passage zones (fb_gzn) and their controllers (fb_gzn2): the list, the controllers of a
// zone and the free ones, adding, saving and deleting a zone. A change of a zone's controllers
// reaches the installation as one queued change (4, "100"); every write runs in one transaction
// with that entry and its journal row. Database errors (vessar::db::DbError) and refusals
// (AccessRefusal) reach the caller.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::access {

struct ZoneRow {
    qint64 id = 0;
    QString name;
    int controllerCount = 0;
};

struct ZoneController {
    QString id;
    QString name;
    bool operator==(const ZoneController&) const = default;
};

inline constexpr int kMinZoneControllers = 2;
inline constexpr int kMaxZoneControllers = 20;

QVector<ZoneRow> LoadZones(db::Session& session);
// The zone's controllers by name (whatever their kind), and the controllers in no zone (virtual
// kinds 9 and 11 left out) by name.
QVector<ZoneController> LoadZoneControllers(db::Session& session, qint64 zoneId);
QVector<ZoneController> LoadFreeZoneControllers(db::Session& session);

// "Добавить": refuses a blank name and one already in `existingNames` (case ignored). Returns the id.
qint64 AddZone(db::Session& session, const QString& name, const QStringList& existingNames);
// "Изменить зону": refuses a blank name and 1 or more than 20 controllers; the name, the rows in
// list order, (4, "100", 1, replace) when the controllers differ from the stored ones, the journal
// row. Returns true when a change was queued.
bool SaveZone(db::Session& session, qint64 zoneId, const QString& name, const QStringList& controllerIds,
              const QString& oldName);
// "Удалить зону": the rows, the zone, the journal row, and (4, "100", 1, replace) when the zone held
// controllers. Returns true when a change was queued.
bool DeleteZone(db::Session& session, qint64 zoneId, const QString& name);

} // namespace vessar::access
