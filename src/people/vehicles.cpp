/*
 * Keeps the vehicle register in the main database and the vehicle pictures in the image database.
 * Reads unpack rows by cell position, so a SELECT list and the code that reads it must change
 * together. Inserting and updating a vehicle first check the text lengths, then share one list of
 * named parameters. No transaction spans both databases, so the functions that change both order
 * their steps to leave, on a failure, a picture without a flag rather than a flag without a
 * picture.
 */
#include "people/vehicles.h"
#include "platform/db/russianorder.h"
#include "platform/text/russiancompare.h"

#include "people/log.h"
#include "platform/db/db.h"
#include "platform/text/storabletext.h"
#include "platform/text/timeidsource.h"
#include "session/dbconnections.h"
#include "session/linkmonitor.h"

using vessar::db::Params;
using vessar::db::Session;
using vessar::db::Transaction;
using vessar::session::DbExec;
using vessar::session::DbQuery;
using vessar::session::DbScalar;

namespace vessar::people {

// VehicleParams writes this date in place of an invalid one, and LoadVehicles turns it back by its
// year, so the two places have to agree.
QDate NoPolicyDate()
{
    return QDate(1970, 1, 1);
}

QString MakeModelText(const QString& makeName, const QString& modelName)
{
    if (makeName.isEmpty())
        return {};
    return modelName.isEmpty() ? makeName : makeName + QLatin1Char(' ') + modelName;
}

QString DocumentText(const QString& series, const QString& number)
{
    return series.isEmpty() ? number : series + QStringLiteral("№") + number;
}

std::pair<QString, QString> DocumentParts(const QString& text)
{
    // "77АА№123456" has the sign at index 4: left(4) gives "77АА" and mid(5) gives "123456". The
    // sign is one QChar, hence the step of 1. DocumentText puts the two parts together again.
    const int at = int(text.indexOf(QStringLiteral("№")));
    if (at < 0)
        return {QString(), text};
    return {text.left(at), text.mid(at + 1)};
}

QString VehicleOrder(int sortColumn, bool descending)
{
    // Texts in the Russian order, each cast at its column's length.
    static const struct {
        const char* column;
        int length;
    } columns[] = {{"a.rn", 32}, {"b.name", 255}, {"c.name", 255}, {"a.COLOR", 50}, {"a.TTC", 50}, {"a.DESCR", 500}};
    // A column number outside 1..5 falls back to entry 0, the plate: -1 and 6 sort by plate, 5 by
    // notes. The upper bound has to follow the length of the array.
    const auto& c = columns[sortColumn >= 1 && sortColumn <= 5 ? sortColumn : 0];
    const QString order = vessar::db::RussianOrder(QString::fromLatin1(c.column), c.length);
    return descending ? order + QStringLiteral(" DESC") : order;
}

// The outer joins keep a vehicle whose make or model id has no match; its names are then empty.
// Models are joined on make as well as id, because InsertModel numbers them separately within each
// make and the id alone would match models of several makes.
QVector<Vehicle> LoadVehicles(Session& db, int sortColumn, bool descending)
{
    // The order comes from a fixed list only, never from outside text.
    // Each row becomes its vehicle as it is fetched: no second copy of the whole table.
    const QString sql = QStringLiteral("SELECT a.ID,b.name as J_MAKE,c.name as J_MODEL,a.RNT,a.RN,a.CNR,a.MMT,a.MAKE,a.MODEL,a.COLOR,"
                                       "a.TTC,a.CAT,a.MYR,a.VIN,a.PTC,a.STC,a.ITC,a.IDT,a.DESCR,a.PHT from fb_cars a "
                                       "LEFT JOIN fb_cars_make b ON (b.id=a.make) "
                                       "LEFT JOIN fb_cars_models c ON (c.id=a.model and c.make=a.make) ORDER BY ")
                        + VehicleOrder(sortColumn, descending);
    QVector<Vehicle> out;
    vessar::session::WithLinkHook([&] {
        // Emptied inside the body, so that running the body again would not list vehicles twice.
        out.clear();
        // The handler's return value steers queryEach: true asks for the next row, false would end
        // the fetch.
        db.queryEach(sql, {}, [&](const vessar::db::Row& row) {
            Vehicle v;
            v.id = row.value(0).toLongLong();
            v.makeName = row.value(1).toString();
            v.modelName = row.value(2).toString();
            v.plateType = row.value(3).toString();
            v.plate = row.value(4).toString();
            v.country = row.value(5).toString();
            // Cell 6, the stored MMT text, is passed over: the names shown come from the joined
            // tables, so they follow a renamed make or model.
            v.make = row.value(7).toInt();
            v.model = row.value(8).toInt();
            v.color = row.value(9).toString();
            v.type = row.value(10).toString();
            v.category = row.value(11).toString();
            v.year = row.value(12).toInt();
            v.vin = row.value(13).toString();
            v.passport = row.value(14).toString();
            v.certificate = row.value(15).toString();
            v.policy = row.value(16).toString();
            const QDate date = row.value(17).toDate();
            // Any date in 1970 reads as "none", not just the first of January. A NULL date is
            // already invalid and stays so.
            v.policyDate = date.year() == 1970 ? QDate() : date;
            v.notes = row.value(18).toString();
            // Only the value 1 counts as having a photo; NULL reads as 0 and so as no photo.
            v.photo = row.value(19).toInt() == 1;
            out.push_back(std::move(v));
            return true;
        });
    });
    return out;
}

namespace {

// Expects the id in cell 0 and the name in cell 1, the order in which LoadMakes and LoadModels
// select them.
QVector<CarName> Names(const vessar::db::Result& r)
{
    QVector<CarName> out;
    for (const auto& row : r.rows)
        out.push_back({row.value(0).toInt(), row.value(1).toString()});
    return out;
}

QStringList Texts(const vessar::db::Result& r)
{
    QStringList out;
    for (const auto& row : r.rows)
        out << row.value(0).toString();
    return out;
}

// The names match the placeholders of both InsertVehicle and UpdateVehicle, so a column added here
// needs its placeholder in both statements. MMT is built from makeName and modelName, not looked
// up by id: the caller has to fill in the names that belong to the make and model numbers. The
// photo flag is left out because the photo functions set it.
Params VehicleParams(const Vehicle& v)
{
    return {{QStringLiteral("id"), v.id},
            {QStringLiteral("rnt"), v.plateType},
            {QStringLiteral("rn"), v.plate},
            {QStringLiteral("cnr"), v.country},
            {QStringLiteral("mmt"), MakeModelText(v.makeName, v.modelName)},
            {QStringLiteral("make"), v.make},
            {QStringLiteral("model"), v.model},
            {QStringLiteral("color"), v.color},
            {QStringLiteral("ttc"), v.type},
            {QStringLiteral("cat"), v.category},
            {QStringLiteral("myr"), v.year},
            {QStringLiteral("vin"), v.vin},
            {QStringLiteral("ptc"), v.passport},
            {QStringLiteral("stc"), v.certificate},
            {QStringLiteral("itc"), v.policy},
            {QStringLiteral("idt"), v.policyDate.isValid() ? v.policyDate : NoPolicyDate()},
            {QStringLiteral("descr"), v.notes}};
}

} // namespace

QVector<CarName> LoadMakes(Session& db)
{
    return Names(DbQuery(db, QStringLiteral("SELECT id,name FROM fb_cars_make ORDER BY ") + vessar::db::RussianOrder(QStringLiteral("name"))));
}

// An id from this list identifies a model only together with the make, since numbering starts
// again at 1 for each make.
QVector<CarName> LoadModels(Session& db, int make)
{
    return Names(DbQuery(db, QStringLiteral("SELECT id,name FROM fb_cars_models WHERE make=:v1 ORDER BY ") + vessar::db::RussianOrder(QStringLiteral("name")),
                         {{QStringLiteral("v1"), make}}));
}

namespace {

// FB_CARS_MAKE.NAME and FB_CARS_MODELS.NAME.
constexpr int kCarNameLimit = 255;

// The texts of FB_CARS as their columns hold them.
void requireStorableVehicle(const Vehicle& v)
{
    // Each entry holds a text, the label of its field and its greatest length. The lengths for
    // plate, colour, type and notes stand in VehicleOrder too, so a changed column length has to
    // be entered in both places.
    vessar::text::RequireStorableTexts({
        {v.plate, QStringLiteral("Номер регистрационного знака"), 32},
        {v.country, QStringLiteral("Страна регистрационного знака"), 16},
        {v.color, QStringLiteral("Цвет"), 50},
        {v.type, QStringLiteral("Тип ТС"), 50},
        {v.category, QStringLiteral("Категория ТС"), 20},
        {v.vin, QStringLiteral("Идентификационный номер (VIN)"), 17},
        {v.passport, QStringLiteral("Паспорт ТС"), 32},
        {v.certificate, QStringLiteral("Свидетельство о регистрации ТС"), 32},
        {v.policy, QStringLiteral("Страховой полис"), 100},
        {v.notes, QStringLiteral("Примечания"), 500},
    });
}

} // namespace

int InsertMake(Session& db, const QString& name)
{
    // Checked before the transaction begins, so a refused name leaves nothing to undo.
    vessar::text::RequireStorableTexts({{name, QStringLiteral("Марка"), kCarNameLimit}});
    Transaction t(db);
    // MAX over an empty table is NULL, which COALESCE turns into 0: the first make gets 1, and
    // after a largest id of 7 the next gets 8.
    const int id = DbScalar(db, QStringLiteral("SELECT COALESCE(MAX(ID),0)+1 FROM FB_CARS_MAKE")).toInt();
    DbExec(db, QStringLiteral("INSERT INTO FB_CARS_MAKE (ID,NAME) VALUES (:v1,:v2)"),
           {{QStringLiteral("v1"), id}, {QStringLiteral("v2"), name}});
    t.commit();
    return id;
}

int InsertModel(Session& db, int make, const QString& name)
{
    vessar::text::RequireStorableTexts({{name, QStringLiteral("Модель"), kCarNameLimit}});
    Transaction t(db);
    // The largest id is taken within the make: a make holding models 1 and 2 gets model 3, while a
    // make without models starts at 1.
    const int id = DbScalar(db, QStringLiteral("SELECT COALESCE(MAX(ID),0)+1 FROM FB_CARS_MODELS WHERE MAKE=:m"),
                            {{QStringLiteral("m"), make}})
                       .toInt();
    DbExec(db, QStringLiteral("INSERT INTO FB_CARS_MODELS (ID,MAKE,NAME) VALUES (:v1,:v2,:v3)"),
           {{QStringLiteral("v1"), id}, {QStringLiteral("v2"), make}, {QStringLiteral("v3"), name}});
    t.commit();
    return id;
}

QStringList UsedVehicleColors(Session& db)
{
    // GROUP BY returns each stored colour once; a NULL colour becomes an empty text. The order is
    // made afterwards in the program, not by the statement.
    QStringList colors = Texts(DbQuery(db, QStringLiteral("SELECT color from fb_cars GROUP BY color")));
    vessar::text::SortInRussianOrder(colors, [](const QString& t) -> const QString& { return t; });
    return colors;
}

QStringList UsedVehicleTypes(Session& db)
{
    QStringList types = Texts(DbQuery(db, QStringLiteral("SELECT ttc from fb_cars GROUP BY ttc")));
    vessar::text::SortInRussianOrder(types, [](const QString& t) -> const QString& { return t; });
    return types;
}

// Looks only through the list the caller passes in, not the database, and compares exactly, letter
// case included. Passing the id of the vehicle being edited as `except` keeps it from being
// reported as its own duplicate.
qint64 VehicleWithPlate(const QVector<Vehicle>& listed, const QString& plate, qint64 except)
{
    for (const Vehicle& v : listed)
        if (v.plate == plate && v.id != except)
            return v.id;
    return 0;
}

qint64 InsertVehicle(Session& db, const Vehicle& v)
{
    requireStorableVehicle(v);
    // VehicleParams takes the id from the struct, so the new id goes into a copy. Whatever id the
    // caller set is ignored, and the generated one is returned.
    Vehicle stored = v;
    stored.id = vessar::text::MakeTimeId().toLongLong();
    DbExec(db,
           QStringLiteral("INSERT INTO FB_CARS (ID,RNT,RN,CNR,MMT,MAKE,MODEL,COLOR,TTC,CAT,MYR,VIN,PTC,STC,ITC,IDT,DESCR,"
                          "PHT,DOP1,DOP2,FLAG1,FLAG2) VALUES (:id,:rnt,:rn,:cnr,:mmt,:make,:model,:color,:ttc,:cat,:myr,"
                          ":vin,:ptc,:stc,:itc,:idt,:descr,0,'','',0,0)"),
           VehicleParams(stored));
    return stored.id;
}

// The row is found by v.id; when no row has it, nothing changes and no error is raised. DOP1,
// DOP2, FLAG1 and FLAG2 are reset on every update, to the same values InsertVehicle gives them.
void UpdateVehicle(Session& db, const Vehicle& v)
{
    requireStorableVehicle(v);
    DbExec(db,
           QStringLiteral("UPDATE FB_CARS SET RNT=:rnt,RN=:rn,CNR=:cnr,MMT=:mmt,MAKE=:make,MODEL=:model,COLOR=:color,"
                          "TTC=:ttc,CAT=:cat,MYR=:myr,VIN=:vin,PTC=:ptc,STC=:stc,ITC=:itc,IDT=:idt,DESCR=:descr,"
                          "DOP1='',DOP2='',FLAG1=0,FLAG2=0 WHERE ID=:id"),
           VehicleParams(v));
}

void DeleteVehicle(Session& main, Session& image, qint64 id)
{
    {
        // Links and row disappear together or not at all. The block ends the transaction before
        // the image database is touched.
        Transaction t(main);
        DbExec(main, QStringLiteral("DELETE FROM fb_cars_usr WHERE car=:id"), {{QStringLiteral("id"), id}});
        DbExec(main, QStringLiteral("DELETE FROM fb_cars WHERE id=:id"), {{QStringLiteral("id"), id}});
        t.commit();
    }
    // The main database has committed by now, so a failure here cannot bring the vehicle back; it
    // is logged and the caller sees a completed deletion.
    try {
        DbExec(image, QStringLiteral("DELETE FROM cph WHERE carid=:id"), {{QStringLiteral("id"), id}});
    } catch (const vessar::db::DbError& e) {
        // The vehicle is gone; its picture is left over, named by no vehicle, and never shown.
        qCWarning(lcPeople) << "photo of deleted vehicle" << id << "not deleted:" << e.message();
    }
}

// A row whose photo is NULL gives an empty array.
QByteArray LoadVehiclePhoto(Session& image, qint64 id)
{
    return DbScalar(image, QStringLiteral("SELECT photo FROM cph WHERE carid=:id"), {{QStringLiteral("id"), id}})
        .toByteArray();
}

void StoreVehiclePhoto(Session& main, Session& image, qint64 id, const QByteArray& jpeg)
{
    {
        // The old photo goes only together with the new one's arrival.
        Transaction t(image);
        // Deleting first lets the same two steps serve a first photo and a replacement, and keeps
        // one row per vehicle.
        DbExec(image, QStringLiteral("DELETE FROM cph WHERE carid=:id"), {{QStringLiteral("id"), id}});
        DbExec(image, QStringLiteral("INSERT INTO cph (carid,photo) VALUES (:car,:photo)"),
               {{QStringLiteral("car"), id}, {QStringLiteral("photo"), jpeg}});
        t.commit();
    }
    // Runs only after the picture is committed. If it fails, the new picture stays stored and the
    // flag keeps its former value.
    DbExec(main, QStringLiteral("UPDATE fb_cars SET pht=1 WHERE id=:id"), {{QStringLiteral("id"), id}});
}

void DeleteVehiclePhoto(Session& main, Session& image, qint64 id)
{
    // The flag goes first: a failure in between leaves a picture no flag names, never a flag
    // without its picture; the flag comes back when the picture stays.
    DbExec(main, QStringLiteral("UPDATE fb_cars SET pht=0 WHERE id=:id"), {{QStringLiteral("id"), id}});
    try {
        DbExec(image, QStringLiteral("DELETE FROM cph WHERE carid=:id"), {{QStringLiteral("id"), id}});
    } catch (const vessar::db::DbError&) {
        try {
            DbExec(main, QStringLiteral("UPDATE fb_cars SET pht=1 WHERE id=:id"), {{QStringLiteral("id"), id}});
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcPeople) << "photo flag of vehicle" << id << "not restored:" << e.message();
        }
        // The inner handler has ended here, so this rethrows the image database's error, not the
        // one met while restoring the flag.
        throw;
    }
}

QVector<VehicleUser> LoadVehicleUsers(Session& db, qint64 car)
{
    const auto r = DbQuery(db, QStringLiteral("SELECT b.id,b.tabnum,b.lname,b.fname,b.sname,d.name as dol, c.name as pod "
                                              "FROM fb_cars_usr a LEFT JOIN fb_usr b ON (b.id=a.usr) "
                                              "left join fb_dol d  on (d.id=b.dolz) left join fb_pod c  on (c.id=b.podr) "
                                              "WHERE a.car=:v1 ORDER BY b.tabnum,")
                               + vessar::db::RussianOrder(QStringLiteral("b.lname")),
                           {{QStringLiteral("v1"), car}});
    QVector<VehicleUser> out;
    for (const auto& row : r.rows) {
        // The outer join yields a row of NULLs for a link whose person no longer exists.
        if (row.value(0).isNull())
            continue;
        // Filled by position: the SELECT order has to match the field order of VehicleUser.
        out.push_back({row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                       row.value(3).toString(), row.value(4).toString(), row.value(5).toString(),
                       row.value(6).toString()});
    }
    return out;
}

bool BindVehicleUser(Session& db, qint64 car, qint64 usr)
{
    const Params p{{QStringLiteral("car"), car}, {QStringLiteral("usr"), usr}};
    Transaction t(db);
    // Count and insert share one transaction. The early return skips the commit, with nothing
    // written that could be lost.
    if (DbScalar(db, QStringLiteral("SELECT COUNT(*) FROM fb_cars_usr WHERE car=:car AND usr=:usr"), p).toInt() > 0)
        return false;
    DbExec(db, QStringLiteral("INSERT INTO fb_cars_usr (car,usr) VALUES (:car,:usr)"), p);
    t.commit();
    return true;
}

// Removing a link that does not exist changes nothing and is not an error.
void UnbindVehicleUser(Session& db, qint64 car, qint64 usr)
{
    DbExec(db, QStringLiteral("DELETE FROM FB_CARS_USR WHERE CAR=:v1 and USR=:v2"),
           {{QStringLiteral("v1"), car}, {QStringLiteral("v2"), usr}});
}

} // namespace vessar::people
