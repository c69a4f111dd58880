#pragma once
// Adding people from a delimited text file: the line split, the column mapping and its checks,
// and the run that adds every line as a new employee or guest with its log. The run works on
// its own connections (a worker thread's), commits in blocks and never updates a stored person.
#include "platform/db/db.h"
#include "platform/text/csv.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace vessar::people {

// The text of an import file: UTF-8 with or without a byte-order mark, or code page 1251 (what a
// spreadsheet on a Russian desktop writes as "CSV"), decided as DecodeTextFile decides. error:
// why the file cannot be read at all (no text, UTF-16, no line that reads).
vessar::text::DecodedText ReadImportText(const QByteArray& bytes);
// The records of the text with the operator's delimiter, read as RFC 4180 reads them (quoted
// fields may hold the delimiter, doubled quotes and line breaks). A record covering one of
// badLines (the lines that do not read in the file's encoding) is refused with that line's reason.
QVector<vessar::text::CsvRecord> ReadImportRecords(const QString& text, QChar delimiter,
                                                   const QVector<vessar::text::BadLine>& badLines = {});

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
    QVector<vessar::text::CsvRecord> records;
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

// Adds the records as people. progress gets the number of records passed. A record that cannot
// be read, a value the database cannot hold and a balance that is no number refuse their line
// with the reason in the log.
ImportResult RunPeopleImport(vessar::db::Session& main, vessar::db::Session& image, const ImportRequest& request,
                             const std::function<void(int)>& progress = {});

} // namespace vessar::people
