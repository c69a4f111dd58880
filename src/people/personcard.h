#pragma once
// The person card's data: what the card reads for one person (positions, the further properties,
// photo, mailing, vehicles, report schedule, the last events with their texts) and the save of
// an edited or a new person. Every statement binds its values; a save writes the main database in
// one transaction (journal row included) and then the image database in one transaction, so a
// failure never leaves half a person stored nor reports success.
#include "people/personaccesses.h"
#include "people/personterminals.h"
#include "platform/db/db.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace vessar::people {

struct Position {
    QString id;
    QString name;
};
// "SELECT * FROM fb_dol ORDER by name".
QVector<Position> ReadPositions(vessar::db::Session& main);

// The further property values of the person by their number (DOP5 -> 5). The column list is
// composed from the numbers only; nothing read from outside reaches the statement's text.
QHash<int, QString> ReadDopValues(vessar::db::Session& main, const QString& personId, const QVector<int>& numbers);

// The photo page: the person's own photo, else the default picture (userid 0).
struct PhotoState {
    QByteArray bytes;    // the picture shown (own or default); empty when neither exists
    bool own = false;    // Edit29 "1"
};
PhotoState ReadPhoto(vessar::db::Session& image, const QString& personId);
// The scanned document (empty when none).
QByteArray ReadDocument(vessar::db::Session& image, const QString& personId);

struct Mailing {
    bool excluded = false;   // DIST_ACT 1
    QString addresses;       // DIST_DES
    QDate until;             // DIST_DAT; invalid when empty
};
// Mailing columns; a person without a date gets today.
Mailing ReadMailing(vessar::db::Session& main, const QString& personId, const QDate& today);

// The report schedule entries: "не выбран" (id "0") first, then "[year] name", newest year first.
struct ReportSchedule {
    QString id;
    QString text;
    int year = 0;
};
QVector<ReportSchedule> ReadReportSchedules(vessar::db::Session& main);
// The person's report schedule id (graph1), nothing when the person has none.
std::optional<QString> ReadPersonReportSchedule(vessar::db::Session& main, const QString& personId);
// The default report schedule of new employees (flag1=1), nothing when none is marked.
std::optional<QString> ReadDefaultReportSchedule(vessar::db::Session& main);

// A Smartec fingerprint: the template text and the finger index (0-9).
struct SmartecFinger {
    QString templ;
    int finger = -1;
};
// "SELECT first 2 fpr,fdx FROM smartec_usr WHERE usr=:user": the rows with a template, at most two.
QVector<SmartecFinger> ReadSmartecFingers(vessar::db::Session& main, const QString& personId);

struct VehicleRow {
    QString number, model, color, type, note, id;
};
QVector<VehicleRow> ReadPersonVehicles(vessar::db::Session& main, const QString& personId);

// ---- The last events ------------------------------------------------------------------------

// Which reader an event names: none, reader 1 or reader 2 (shown by the controller's direction).
enum class EventReader { None, Reader1, Reader2 };
struct EventKind {
    QString text;
    EventReader reader = EventReader::None;
};
// The text and reader of an event by qualifier (evnh) and code (evn); unknown pairs: empty, none.
EventKind EventKindOf(int evnh, int evn);
// "вход"/"выход" by the controller's direction vor (1: reader 1 is the entry, 2: the exit).
QString ReaderText(EventReader reader, int vor);

struct EventRow {
    QString time, controller, event, reader, key;
};
// The person's last 10 events, newest first. wiegandView shows keys as "FFF-CCCCC".
QVector<EventRow> ReadLastEvents(vessar::db::Session& main, qint64 personId, bool wiegandView);

// ---- Save -----------------------------------------------------------------------------------

// The card's fields as the operator left them.
struct PersonFields {
    QString tabNumber, surname, firstName, patronymic;
    std::optional<QString> positionId;   // nothing: no position chosen
    QString departmentId;                // "" or "0": none
    QString props[4];
    int guest = 0;
    QString webLogin;
    QString webPassword;                 // "********" while the stored one is kept
    QString storedDigest;                // Edit94: empty once the password field was changed
    double balance = 0;
    QString phone, email;
};

// What the save writes besides the person row. A page the operator never opened is nothing: the
// save then keeps what is stored (mailing, schedule, photo, document).
struct PersonSave {
    bool adding = false;
    QString personId;                    // editing: the person; adding: filled by the save
    QString oldSurname, oldFirstName;    // editing: the names of the table row (journal)
    PersonFields fields;
    std::optional<Mailing> mailing;
    std::optional<QString> reportSchedule; // schedule id, "0": none
    int reportScheduleYear = 0;
    // Photo page: own flag and the picture; photoChanged false keeps the stored picture.
    std::optional<PhotoState> photo;
    bool photoChanged = false;
    std::optional<QByteArray> document;
    // The access grid: editing, only when its page was loaded and its digest changed; adding,
    // when it has rows.
    std::optional<AccessGrid> accesses;
    // Editing only: the vehicle ids when the vehicle page was loaded; the face pages of the
    // families whose module is on and whose page was loaded, in the order Hikvision, Dahua,
    // Tank, Uface; the Hikvision fingerprints likewise.
    std::optional<QStringList> vehicleIds;
    QVector<FaceWrite> faces;
    std::optional<FingerWrite> hikvisionFingers;
    // The Smartec fingerprint slots (module on; editing: when the page was loaded).
    std::optional<QVector<SmartecFinger>> smartecFingers;
};

// The card field a refusal is about, so the card can show it.
enum class CardField { None, Surname, Department, Position, TabNumber, WebLogin, FirstName, Patronymic, Property1, Property2, Property3, Property4, Phone, Email };

struct SaveOutcome {
    bool saved = false;
    QString error;        // the message when refused or failed (caption "Ошибка")
    CardField refusedField = CardField::None;
    QString personId;     // the saved person
    QString storedTabNumber;
};

// The environment of a save: switches, the operator's department limit, the same-name question,
// the guest numbers, the clock and the new id.
struct SaveEnvironment {
    bool departmentRequired = false;     // [dops] dops7620
    QString departmentFilter;            // ids joined by ","; empty: no limit
    bool tarvelprom = false;
    std::function<bool()> confirmSameName;   // "Все равно добавить пользователя?"
    std::function<QString(vessar::db::Session&)> nextGuestNumber; // tarvelprom guests
    std::function<QString()> newId;      // MakeTimeId by default
    QDate today;
    QDateTime now;                       // the key issue time; invalid: the clock
    bool dahuaAutosyncExists = false;
};

// The stored form of a web password: Md5DigestToHex of Md5OfText (also for the empty text).
QString WebPasswordDigest(const QString& password);

// Checks and writes one person. Main database: person row, report schedule, keys and accesses
// with their queue entries, journal row in one transaction; then the image database: photo and document in one transaction.
SaveOutcome SavePerson(vessar::db::Session& main, vessar::db::Session& image, PersonSave save,
                       const SaveEnvironment& env);

} // namespace vessar::people
