#pragma once
// The deviation documents (fb_do) and their types (fb_dot): the list the section shows, and the
// changes the operator makes. Each change is one unit of work on the given connection; nothing
// goes to the operator journal or the server. The time-attendance reports read the active
// documents.
#include "platform/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vessar::reports {

// A document type: its index is the timesheet's day code; its rule says whether the document's
// time is added to (1), taken from (-1) or leaves alone (0) the worked time.
struct DeviationType {
    qint64 id = 0;
    QString name;
    QString index;
    int rule = 0;
};

// The entry of a type in the type lists: name, " (", index, ")".
QString DeviationTypeEntry(const DeviationType& type);

// The types in name order.
QVector<DeviationType> LoadDeviationTypes(vessar::db::Session& db);

// Columns of a listed document, in the order of the documents grid.
enum DeviationDocColumn : int {
    DocTypeIndex, DocNumber, DocSurname, DocFirstName, DocPatronymic, DocStart, DocEnd, DocDays, DocExtra,
    DocComment, DocChanged, DocAuthor,
    // not shown
    DocActive, DocId, DocTypeName, DocMinutes, DocTypeId, DocPersonId, DocDepartment,
    DocColumnCount
};

// The documents the operator may see, newest start first, each as the texts of its grid row
// (dates as dd.MM.yyyy, the change time as dd.MM.yyyy hh:mm:ss, DocActive "1" or "0").
// departmentFilter is the operator's department limit (a comma list of department ids, empty for
// no limit): only documents of people in those departments are listed then, the ids read as
// integers and bound as parameters; a limit naming no valid id lists nothing. A document whose
// person is gone is listed, with empty names, only without a limit. onRow receives the rows as
// they are read.
void ReadDeviationDocs(vessar::db::Session& db, const QString& departmentFilter,
                       const std::function<void(QStringList&& cells)>& onRow);
QVector<QStringList> LoadDeviationDocs(vessar::db::Session& db, const QString& departmentFilter);
// The statement and its parameters (the benchmark runs the same SQL by itself).
struct DeviationDocsQuery {
    QString sql;
    vessar::db::Params params;
};
DeviationDocsQuery DeviationDocsListQuery(const QString& departmentFilter);

// What the operator entered for a document.
struct DeviationDocFields {
    qint64 type = 0;      // 0: no type chosen
    qint64 person = 0;    // 0: no employee chosen
    QString personText;   // the employee's names as shown
    QString number;
    QDate start;
    QDate end;
    int days = 1;
    int minutes = 0;      // 0: the day's scheduled time
    QString extra;
    QString comment;
};

// The refusal of incomplete fields ("Укажите тип документа", "Выберите сотрудника": no employee id,
// or no name shown, as for a document whose person is gone) and of texts the database cannot store
// (number, extra, comment), or empty.
QString DeviationDocProblem(const DeviationDocFields& fields);

// Stores a new active document by the operator `author` at `now`; returns its id. The fields must
// have passed DeviationDocProblem. Throws DbError.
qint64 AddDeviationDoc(vessar::db::Session& db, const DeviationDocFields& fields, const QString& author,
                       const QDateTime& now);
// Rewrites the document's fields, its author and change time; false when no such document is
// stored any more (nothing was written).
bool SaveDeviationDoc(vessar::db::Session& db, qint64 id, const DeviationDocFields& fields, const QString& author,
                      const QDateTime& now);
// false when no such document is stored.
bool SetDeviationDocActive(vessar::db::Session& db, qint64 id, bool active);
bool DeleteDeviationDoc(vessar::db::Session& db, qint64 id);

enum class TypeAddOutcome { Added, Incomplete, Duplicate };
// The refusal's text of an outcome ("" for Added).
QString TypeAddRefusal(TypeAddOutcome outcome);
// Adds a type unless the name or the index is empty, or another type has the same name or the
// same index. *newId receives the new type's id. A name or index the database cannot store throws
// vessar::text::UnstorableText before anything is read.
TypeAddOutcome AddDeviationType(vessar::db::Session& db, const QString& name, const QString& index, int rule,
                                qint64* newId = nullptr);

enum class TypeDeleteOutcome { Deleted, InUse, Missing };
// The refusal's text of InUse: "Данный тип уже используется в документах. Удаление невозможно."
QString TypeInUseRefusal();
// Deletes the type unless a document uses it.
TypeDeleteOutcome DeleteDeviationType(vessar::db::Session& db, qint64 id);

} // namespace vessar::reports
