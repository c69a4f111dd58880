/*
 * Keeps the reader register and the reader pair of a controller in SQL tables, and reads them back
 * as plain structs. Grid rows arrive as text: fromCells picks the cells out, and
 * SaveReaderRegister turns the marker of each row into a DELETE, an INSERT, an UPDATE or nothing.
 * Both saves work inside a transaction that counts only once commit is reached, so a DbError on
 * the way leaves the stored rows as they were. The readers are single queries that give defaults
 * where no row matches.
 */
#include "biometrics/smartecreaders.h"

#include "platform/db/db.h"
#include "session/dbconnections.h"

namespace vessar::biometrics {

using vessar::db::Params;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace {

// The fallback is for text that is no int, such as an empty cell. A parsed number is kept, so "
// 4371 " gives 4371 and "0" gives 0, not the fallback.
int readerNumberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

// Column 4 is passed over, and value() gives an empty string for a missing column, so a short list
// is allowed. The braces fill the members by position and must follow their order in the struct.
ReaderGridRow ReaderGridRow::fromCells(const QStringList& c)
{
    return {c.value(0), c.value(1), c.value(2), c.value(3), c.value(5), c.value(6), c.value(7)};
}

// The empty string holds the place of column 4; without it the marker would land one column early
// and fromCells would misread the row.
QStringList ReaderGridRow::cells() const { return {id, name, server, port, QString(), marker, mode, ov9}; }

void SaveReaderRegister(vessar::db::Session& db, bool moduleOn, const QVector<ReaderGridRow>& rows)
{
    vessar::db::Transaction tx(db);
    // Deleting before inserting leaves one "smartec" row whether or not there was one before.
    DbExec(db, QStringLiteral("DELETE FROM fb_min WHERE name=:name"), Params{{QStringLiteral("name"), QStringLiteral("smartec")}});
    DbExec(db, QStringLiteral("INSERT INTO fb_min (name,act) VALUES (:name,:act)"),
           Params{{QStringLiteral("name"), QStringLiteral("smartec")}, {QStringLiteral("act"), moduleOn ? 1 : 0}});
    for (const ReaderGridRow& r : rows) {
        const qint64 id = r.id.toLongLong();
        if (r.marker == QLatin1String("d")) {
            DbExec(db, QStringLiteral("DELETE FROM smartec_rds WHERE id=:id"), Params{{QStringLiteral("id"), id}});
            continue;
        }
        // Unmarked rows are passed over, so their stored values stay even if the grid text
        // differs.
        if (r.marker != QLatin1String("n") && r.marker != QLatin1String("e"))
            continue;
        // INSERT and UPDATE name the same six parameters and share this set. An empty port is
        // stored as 4370, an empty mode or ov9 as 0.
        const Params p{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), r.name},
                       {QStringLiteral("server"), r.server},
                       {QStringLiteral("port"), readerNumberOr(r.port, 4370)},
                       {QStringLiteral("flag"), readerNumberOr(r.mode, 0)},
                       {QStringLiteral("ov9"), readerNumberOr(r.ov9, 0)}};
        if (r.marker == QLatin1String("n"))
            DbExec(db, QStringLiteral("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (:id,:name,:server,:port,:flag,:ov9)"), p);
        else
            DbExec(db, QStringLiteral("UPDATE smartec_rds SET name=:name,server=:server,port=:port,flag=:flag,ov9=:ov9 WHERE id=:id"), p);
    }
    tx.commit();
}

QVector<ReaderChoice> ReadEnrolmentReaders(vessar::db::Session& db)
{
    QVector<ReaderChoice> out;
    const auto r = DbQuery(db, QStringLiteral("SELECT id,name,server,port FROM smartec_rds WHERE ov9=1 ORDER BY name"));
    // A NULL port has to be tested for, because toInt would turn it into 0 instead of 4370.
    for (int i = 0; i < r.size(); ++i)
        out.push_back({r.value(i, 0).toLongLong(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                       r.value(i, 3).isNull() ? 4370 : r.value(i, 3).toInt()});
    return out;
}

ReaderBinding ReadReaderBinding(vessar::db::Session& db, const QString& controller)
{
    const auto r = DbQuery(db, QStringLiteral("SELECT rd1,rd2 FROM smartec_dvs WHERE dvs=:dvs"), Params{{QStringLiteral("dvs"), controller}});
    if (r.isEmpty())
        return {};
    return {r.value(0, 0).toLongLong(), r.value(0, 1).toLongLong()};
}

void SaveReaderBinding(vessar::db::Session& db, const QString& controller, const ReaderBinding& b)
{
    vessar::db::Transaction tx(db);
    DbExec(db, QStringLiteral("DELETE FROM smartec_dvs WHERE dvs=:dvs"), Params{{QStringLiteral("dvs"), controller}});
    // A pair of zeros is stored as no row at all, which ReadReaderBinding gives back as zeros, so
    // both forms mean the same to a caller.
    if (b.rd1 != 0 || b.rd2 != 0)
        DbExec(db, QStringLiteral("INSERT INTO smartec_dvs (dvs,rd1,rd2) VALUES (:dvs,:rd1,:rd2)"),
               Params{{QStringLiteral("dvs"), controller}, {QStringLiteral("rd1"), b.rd1}, {QStringLiteral("rd2"), b.rd2}});
    tx.commit();
}

} // namespace vessar::biometrics

namespace vessar::biometrics {

PassagePoint ReadPassagePoint(vessar::db::Session& db, const QString& controller)
{
    const auto r = vessar::session::DbQuery(db, QStringLiteral("SELECT vor,vtype FROM fb_dvs WHERE id=:id"),
                                            vessar::db::Params{{QStringLiteral("id"), controller}});
    if (r.isEmpty())
        return {};
    // The leading true tells a stored point with vor 0 and vtype 0 from a controller that has no
    // row.
    return {true, r.value(0, 0).toInt(), r.value(0, 1).toInt()};
}

} // namespace vessar::biometrics
