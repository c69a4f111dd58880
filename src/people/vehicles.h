#pragma once
// The register of vehicles (fb_cars), their makes and models, the people bound to them
// (fb_cars_usr) and their photos (cph in the image database). Changes that touch several rows
// run in one transaction per database, so a failure loses nothing.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::db { class Session; }

namespace vessar::people {

// The stored date that means "no policy date".
QDate NoPolicyDate(); // 01.01.1970

struct Vehicle {
    qint64 id = 0;
    QString plateType = QStringLiteral("1"); // RNT
    QString plate;                           // RN
    QString country = QStringLiteral("RUS"); // CNR
    QString makeName;                        // J_MAKE (read only)
    QString modelName;                       // J_MODEL (read only)
    int make = 0;
    int model = 0;
    QString color;
    QString type;                            // TTC
    QString category = QStringLiteral("B");  // CAT
    int year = 0;                            // MYR
    QString vin;
    QString passport;                        // PTC
    QString certificate;                     // STC
    QString policy;                          // ITC
    QDate policyDate;                        // IDT; invalid: none
    QString notes;                           // DESCR
    bool photo = false;                      // PHT
};

// "MMT": the make name, a blank and the model name; the make alone without a model; empty
// without a make.
QString MakeModelText(const QString& makeName, const QString& modelName);
// A passport or certificate as stored: series "№" number, or the number alone.
QString DocumentText(const QString& series, const QString& number);
// The inverse: split at the first "№"; without one the series is empty.
std::pair<QString, QString> DocumentParts(const QString& text);

// ORDER BY of the table for a sort column (0..5) and direction.
QString VehicleOrder(int sortColumn, bool descending);
QVector<Vehicle> LoadVehicles(vessar::db::Session& db, int sortColumn = 0, bool descending = false);

struct CarName {
    int id = 0;
    QString name;
};
QVector<CarName> LoadMakes(vessar::db::Session& db);
QVector<CarName> LoadModels(vessar::db::Session& db, int make);
// New make or model: its id is the database's largest + 1 at insert time (another workstation
// may have added one since the list was read), in the same transaction as the insert.
int InsertMake(vessar::db::Session& db, const QString& name);
int InsertModel(vessar::db::Session& db, int make, const QString& name);
// Colours and types already in use, for suggestions.
QStringList UsedVehicleColors(vessar::db::Session& db);
QStringList UsedVehicleTypes(vessar::db::Session& db);

// The id of another vehicle with this plate (0: none).
qint64 VehicleWithPlate(const QVector<Vehicle>& listed, const QString& plate, qint64 except = 0);
qint64 InsertVehicle(vessar::db::Session& db, const Vehicle& v);
// Every column but the id and the photo flag.
void UpdateVehicle(vessar::db::Session& db, const Vehicle& v);
// The links and the row (main database, one transaction), then the photo (image database): a
// failure of the first step leaves the vehicle with its photo and flag as they were; a failure
// of the second only a picture that no vehicle names (logged).
void DeleteVehicle(vessar::db::Session& main, vessar::db::Session& image, qint64 id);

QByteArray LoadVehiclePhoto(vessar::db::Session& image, qint64 id);
// Replaces the photo in one transaction, then marks the vehicle (pht 1).
void StoreVehiclePhoto(vessar::db::Session& main, vessar::db::Session& image, qint64 id, const QByteArray& jpeg);
// The flag cleared, then the picture deleted (the flag set again when that fails). Throws DbError.
void DeleteVehiclePhoto(vessar::db::Session& main, vessar::db::Session& image, qint64 id);

struct VehicleUser {
    qint64 id = 0;
    QString tabnum, lname, fname, sname, position, department;
};
// The people bound to a vehicle (links to missing people left out).
QVector<VehicleUser> LoadVehicleUsers(vessar::db::Session& db, qint64 car);
// Binds once: a second binding of the same person changes nothing. True when a link was added.
bool BindVehicleUser(vessar::db::Session& db, qint64 car, qint64 usr);
void UnbindVehicleUser(vessar::db::Session& db, qint64 car, qint64 usr);

} // namespace vessar::people
