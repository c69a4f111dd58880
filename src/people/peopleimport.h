#pragma once
// Adding people from a delimited text file: the line split, the column mapping and its checks,
// and the run that adds every line as a new employee or guest with its log. The run works on
// its own connections (a worker thread's), commits in blocks and never updates a stored person.
#include "platform/db/db.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace vessar::people {

// The lines of an import file read as UTF-8 (a leading byte-order mark skipped; lines end with
// CR LF, CR or LF). A last empty line after the final line break is no line.
QStringList ReadImportLines(const QByteArray& bytes);

// One line cut into fields at the delimiter. An empty field between delimiters, also the first,
// keeps its position and reads as one space; an empty field after a trailing delimiter is
// dropped. A quote (' or ") opens a stretch in which delimiters do not cut only at the start of
// a field and only when the same quote closes it on the line; the quotes stay in the value, so
// a surname like O'Neil is an ordinary value.
QStringList SplitImportLine(const QString& line, QChar delimiter);
// Rows of the mapping table for a line: the delimiters in it plus one (quotes not considered).
int MappingRowCount(const QString& line, QChar delimiter);

// What a column of the file is imported as ("Поле в БД").
enum class ImportTarget {
    None, TabNumber, Surname, FirstName, Patronymic, Dop1, Dop2, Dop3, Dop4,
    DepartmentByName, DepartmentById, PositionByName, MailingAddresses, Photo, DahuaPhoto, Balance
};
// The drop-down list in its order; the Dahua photo only while the Dahua module is on.
struct TargetChoice {
    ImportTarget target;
    QString caption;
};
QVector<TargetChoice> ImportTargetChoices(const QStringList& propertyCaptions, bool dahuaModule);

enum class DepartmentPolicy { Skip, WithoutDepartment };
enum class PositionPolicy { Skip, WithoutPosition, Create };

// The error of a mapping that cannot run (caption "Ошибка импорта"), empty when it can.
QString MappingError(const QVector<ImportTarget>& mapping);

struct ImportRequest {
    QStringList lines;
    QChar delimiter = QLatin1Char('\t');
    QVector<ImportTarget> mapping; // by field position
    bool guests = false;
    DepartmentPolicy departmentPolicy = DepartmentPolicy::Skip;
    PositionPolicy positionPolicy = PositionPolicy::Skip;
    QString folder; // the import file's folder: photos are plain names in it
    // Lines per committed block.
    int blockSize = 500;
    // New record ids (tests set it); empty: MakeTimeId.
    std::function<qint64()> newId;
};

struct ImportResult {
    QStringList log;
    int added = 0;
    // A failure that ended the run (a lost connection, a failed commit); the log holds what was
    // stored before it.
    QString error;
};

// "[00012]" for line 12.
QString ImportLogPrefix(int lineNumber);

// Adds the lines as people. progress gets the number of lines passed.
ImportResult RunPeopleImport(vessar::db::Session& main, vessar::db::Session& image, const ImportRequest& request,
                             const std::function<void(int)>& progress = {});

} // namespace vessar::people
