#pragma once
// The people picker's list and the database work of its modes: which people each mode lists, which
// come ticked, and what "Применить" writes for the modes that change the database (copying a
// report schedule, copying access schemes, handing out batch keys).
#include "people/standingpeople.h"
#include "platform/db/db.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vessar::people {

// Mode words of the picker (compared exactly).
namespace pickermode {
inline const QString kReportSchedule = QStringLiteral("rep");
inline const QString kAccessSchemes = QStringLiteral("sd3");
inline const QString kBatchKeys = QStringLiteral("gkey");
inline const QString kMailing = QStringLiteral("sms");
inline const QString kRoomOwners = QStringLiteral("hst");
inline const QString kAccountAdd = QStringLiteral("dops3_add");
inline const QString kAccountChange = QStringLiteral("dops3_change");
} // namespace pickermode

// Columns of the picker's list, also read by position by the pass printing.
enum PickerColumn : int {
    PickTick = 0, PickId, PickTabNumber, PickSurname, PickFirstName, PickPatronymic, PickPosition,
    PickPositionId, PickDepartment, PickDepartmentId, PickDop1, PickDop4 = 13, PickMail, PickDepartmentAbbrev,
};
inline constexpr int kPickerColumns = 16;

// The counting and list statements of a mode; `:id` (modes rep and sd3) is the current person.
struct PickerStatements {
    QString count;
    QString list;
    vessar::db::Params params;
};
PickerStatements PickerStatementsFor(const QString& mode, qint64 currentPerson, const QString& departmentFilter);

// The list of a mode: one entry per person with the 15 cells of columns 1 .. 15.
QVector<QStringList> LoadPickerRows(vessar::db::Session& db, const QString& mode, qint64 currentPerson,
                                    const QString& departmentFilter);

// The employees the employee picker lists (no guests), within the operator's department limit
// (`departmentFilter`, parsed ids only), by tabnum and surname: one entry per person with
// tabnum, lname, fname, sname, position, department and id.
QVector<QStringList> LoadEmployeeChoices(vessar::db::Session& db, const QString& departmentFilter);

// The owners stored for a controller ("12:34:56" or without colons), each id followed by ",".
QString StoredRoomOwners(vessar::db::Session& db, const QString& controllerId);

// The ids of a precheck list: comma-separated ids, or ids of `idLength` characters written one
// after the other, or both. A row is ticked when its whole id is among them.
QSet<QString> PrecheckIds(const QString& precheck, int idLength = 13);

// Room owners: at most this many.
inline constexpr int kMaxRoomOwners = 60;

// ---- copying the report schedule (rep) ------------------------------------------------------
// Replaces the report schedule of each person by the year and schedule given (`year` empty: the
// source has none, the rows are only removed). One transaction per person: a failure leaves the
// people before it copied and throws. A person deleted on another workstation meanwhile is passed
// over; `written`, when given, counts the people copied and lists those passed over.
void CopyReportSchedule(vessar::db::Session& db, const QStringList& personIds, const QString& year,
                        const QString& scheduleId, const std::function<void(int done)>& progress = {},
                        PeopleWritten* written = nullptr);

// ---- copying access schemes (sd3) -----------------------------------------------------------
enum class AccessCopyChoice { OnlyAccess, AllAccesses, NewAccess };

// One scheme line of the source access: scheme id, this year's and next year's schedule ids.
struct AccessTemplate {
    qint64 scheme = 0;
    qint64 scheduleThisYear = 0;
    qint64 scheduleNextYear = 0;
};

// A person the copy writes to: the access numbers to (re)write and the keys to queue.
struct AccessTarget {
    qint64 person = 0;
    QVector<int> accesses;
    QStringList keys;
};

// The targets of a choice among the given people, in their order (`access`: N of OnlyAccess).
// AllAccesses leaves out the people without an access; `gone`, when given, gets those of them that
// another workstation deleted (their accesses went with them), so that they are named, not dropped
// in silence.
QVector<AccessTarget> CollectAccessTargets(vessar::db::Session& db, AccessCopyChoice choice, int access,
                                           const QStringList& personIds, QVector<qint64>* gone = nullptr);

// Writes the templates to the targets in transactions of `batch` people, each batch by a few set
// statements (its access rows deleted, its new rows written, its keys queued); the queue entries
// of the keys go into the same transaction. A target deleted on another workstation since the
// targets were read is passed over: no access row, no queue entry. An error rolls back the open
// batch (earlier ones stay) and is thrown. `progress` gets the people done after each committed
// batch; `written`, when given, counts the people written in committed batches and lists those
// passed over.
inline constexpr int kAccessCopyBatch = 10;
void WriteAccessTemplates(vessar::db::Session& db, AccessCopyChoice choice, const QVector<AccessTarget>& targets,
                          const QVector<AccessTemplate>& templates, int year,
                          const std::function<void(int done)>& progress = {}, int batch = kAccessCopyBatch,
                          PeopleWritten* written = nullptr);

// ---- handing out batch keys (gkey) ----------------------------------------------------------
// The key text of the batch list as a decimal key number: "FFF-CCCCC" read as facility and card
// (hexadecimal facility, at least 2 digits, then card, at least 4, read as one hexadecimal number);
// any other text without its leading zeros.
QString KeyTextToNumberText(const QString& keyText);

struct BatchKeyPerson {
    qint64 id = 0;
    QString name; // surname + " " + first name
};

// Writes key i to person i (key row, history, journal, and the queue entry for people with access
// rows), committing every `batch` people; each kind of row of a block is written by one statement
// (or one per hundred). A person deleted on another workstation since the picker listed them gets
// nothing: their key is not written, and their place goes to `passedOver`. Returns how many of the
// first keys were dealt with in committed blocks (given out or passed over); on an error the open
// block is rolled back and `error` gets its text, saying how many keys were given before it (the
// committed keys stay).
inline constexpr int kBatchKeyCommit = 100;
int AssignBatchKeys(vessar::db::Session& db, const QStringList& keyTexts, const QVector<BatchKeyPerson>& people,
                    const QDateTime& startTime, QString* error, int batch = kBatchKeyCommit,
                    QVector<int>* passedOver = nullptr);

} // namespace vessar::people
