/*
 * Turns the text of a delimited file into records, checks which column of the file feeds which
 * database field, and stores one person per accepted line in fb_usr. RunPeopleImport first loads
 * the known tab numbers, departments and positions into memory, then refills the variables bound
 * to one prepared insert line by line. Lines are stored in blocks, one transaction each; log
 * lines, the added count and new lookup entries count as final only once their block commits.
 * Photos go to the second connection after that commit, so a person can stand without a photo. The
 * mapping must already satisfy MappingError, because the run looks up one file column per field
 * and does not check again.
 */
#include "people/peopleimport.h"

#include "people/log.h"
#include "people/photoprocessing.h"
#include "platform/db/operatorerror.h"
#include "platform/text/storabletext.h"
#include "platform/text/timeidsource.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <soci/soci.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace vessar::people {

using vessar::db::DbError;
using vessar::db::Session;
using vessar::text::CsvRecord;

vessar::text::DecodedText ReadImportText(const QByteArray& bytes)
{
    return vessar::text::DecodeTextFile(bytes);
}

// Parsing comes first because the bad lines are marked on the parsed records. RunPeopleImport
// later skips a record that carries an error text and logs its reason.
QVector<CsvRecord> ReadImportRecords(const QString& text, QChar delimiter, const QVector<vessar::text::BadLine>& badLines)
{
    QVector<CsvRecord> records = vessar::text::ParseCsv(text, delimiter);
    vessar::text::MarkBadLines(records, badLines);
    return records;
}

// The order here is the order of the returned list. A property without a caption of its own gets a
// numbered one, so with two captions supplied the third and fourth read "Свойство #3" and
// "Свойство #4".
QVector<TargetChoice> ImportTargetChoices(const QStringList& propertyCaptions, bool dahuaModule)
{
    QVector<TargetChoice> list = {
        {ImportTarget::None, QStringLiteral("Не импортировать")},
        {ImportTarget::TabNumber, QStringLiteral("Табельный №")},
        {ImportTarget::Surname, QStringLiteral("Фамилия")},
        {ImportTarget::FirstName, QStringLiteral("Имя")},
        {ImportTarget::Patronymic, QStringLiteral("Отчество")},
    };
    const ImportTarget dops[] = {ImportTarget::Dop1, ImportTarget::Dop2, ImportTarget::Dop3, ImportTarget::Dop4};
    for (int i = 0; i < 4; ++i)
        list.push_back({dops[i], propertyCaptions.value(i, QStringLiteral("Свойство #%1").arg(i + 1))});
    list += {
        {ImportTarget::DepartmentByName, QStringLiteral("Подразделение (по наименованию)")},
        {ImportTarget::DepartmentById, QStringLiteral("Подразделение (по ID)")},
        {ImportTarget::PositionByName, QStringLiteral("Должность (по наименованию)")},
        {ImportTarget::MailingAddresses, QStringLiteral("Адрес рассылки")},
        {ImportTarget::Photo, QStringLiteral("Фотография")},
    };
    if (dahuaModule)
        list.push_back({ImportTarget::DahuaPhoto, QStringLiteral("Фотография для Dahua")});
    list.push_back({ImportTarget::Balance, QStringLiteral("Баланс")});
    return list;
}

// Returns an empty string for a usable mapping, otherwise the message to show. None may repeat,
// since many columns can be left out. The surname is required because RunPeopleImport skips a line
// without one, so an import with no surname column would store nobody.
QString MappingError(const QVector<ImportTarget>& mapping)
{
    QSet<ImportTarget> seen;
    for (ImportTarget t : mapping) {
        if (t == ImportTarget::None)
            continue;
        // The two department targets fill one column: together they count as one field twice.
        const ImportTarget key = t == ImportTarget::DepartmentById ? ImportTarget::DepartmentByName : t;
        // Both department targets arrive here under the same key, so a file mapped to the name in
        // one column and the ID in another is refused; both would fill podr.
        if (seen.contains(key))
            return QStringLiteral("Нельзя сопоставлять одно \"Поле в БД\" дважды.");
        seen.insert(key);
    }
    if (!seen.contains(ImportTarget::Surname))
        return QStringLiteral("Необходимо сопоставить поле \"Фамилия\".");
    return {};
}

QString ImportLogPrefix(int lineNumber)
{
    return QStringLiteral("[%1]").arg(lineNumber, 5, 10, QLatin1Char('0'));
}

namespace {

// The text columns of the person row: target, column, parameter, caption in log lines.
struct TextColumn {
    ImportTarget target;
    const char* column;
    const char* param;
    const char* caption;
};
// A row's position in this table is also its slot in the texts array of RunPeopleImport, so the
// array size must match the number of rows here. The parameters v9, v10 and v12 are left out
// because the department, position and balance are bound separately.
const TextColumn kTextColumns[] = {
    {ImportTarget::TabNumber, "tabnum", "v1", "Табельный №"},
    {ImportTarget::Surname, "lname", "v2", "Фамилия"},
    {ImportTarget::FirstName, "fname", "v3", "Имя"},
    {ImportTarget::Patronymic, "sname", "v4", "Отчество"},
    {ImportTarget::Dop1, "dop1", "v5", "Свойство #1"},
    {ImportTarget::Dop2, "dop2", "v6", "Свойство #2"},
    {ImportTarget::Dop3, "dop3", "v7", "Свойство #3"},
    {ImportTarget::Dop4, "dop4", "v8", "Свойство #4"},
    {ImportTarget::MailingAddresses, "dist_des", "v11", "Адрес рассылки"},
};

// Stored tab numbers compare as the database compares them: trailing spaces do not count.
QString tabKey(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.left(end);
}

// Character lengths of the fb_usr columns, by lower-case name.
QHash<QString, int> columnLengths(Session& main)
{
    // Firebird keeps these names in upper case and pads them with blanks, hence TRIM in the query
    // and the lower-casing below, which makes them match the names in kTextColumns. Columns with
    // no character length, such as numbers, are left out.
    QHash<QString, int> lengths;
    const auto r = main.query(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS rf "
        "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = 'FB_USR'"));
    for (const auto& row : r.rows)
        if (!row.value(1).isNull())
            lengths.insert(row.value(0).toString().toLower(), row.value(1).toInt());
    return lengths;
}

// The picture files of the import folder, read once per run.
class PhotoFolder {
public:
    explicit PhotoFolder(const QString& folder) : m_dir(folder) {}

    // The file a photo cell names: a plain name in the folder; without a file of exactly that
    // name, the first file (by name) that starts with it and ends with ".jpg". Wildcards in the
    // cell are plain characters.
    QString find(const QString& name, QString* why)
    {
        // A cell with a path separator or a dot name is refused before the disk is touched, so a
        // cell cannot lead out of the import folder.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..")
            || name == QLatin1String(".")) {
            *why = QStringLiteral("имя файла \"%1\" должно быть именем файла в папке импорта").arg(name);
            return {};
        }
        const QString exact = m_dir.filePath(name);
        if (QFileInfo(exact).isFile())
            return exact;
        // The listing is taken at the first name without an exact match, and later lines reuse it.
        // Files added to the folder afterwards are found only by their exact name.
        if (!m_listed) {
            m_files = m_dir.entryList(QDir::Files, QDir::Name);
            m_listed = true;
        }
        // The length test keeps the cell's text and the ending from overlapping: "a.j" does not
        // match "a.jpg", which has 5 characters where 7 are needed, while "15" matches "15.jpg".
        // The list is sorted by name, so the first hit is the same on each run over the same
        // files.
        for (const QString& f : m_files)
            if (f.size() >= name.size() + 4 && f.startsWith(name) && f.endsWith(QLatin1String(".jpg")))
                return m_dir.filePath(f);
        *why = QStringLiteral("файл \"%1\" не найден").arg(name);
        return {};
    }

private:
    QDir m_dir;
    QStringList m_files;
    bool m_listed = false;
};

// The prepared insert is freed through the release guard: on a broken link (a reset, a database
// shut down) SOCI's own clean-up throws from the destructor, which would end the program.
struct ReleasingDelete {
    void operator()(soci::statement* st) const noexcept
    {
        // Must come before the delete, since the destructor would otherwise do the clean-up that
        // can throw, and an exception leaving this noexcept function ends the program.
        vessar::db::releaseStatement(*st);
        delete st;
    }
};

// A bound value of the prepared insert.
struct Bound {
    std::string text;
    soci::indicator ind = soci::i_null;
};

// A prepared picture held in memory until its person is committed, so a larger block size also
// means more picture data held at once. The line number and surname are kept for the log in case
// storing fails.
struct PendingPhoto {
    qint64 id;
    QByteArray bytes;
    bool dahua;
    int line;
    QString surname;
};

} // namespace

// Errors that end the run are returned in result.error, and blocks committed before that point
// stay stored and counted in result.added. A line that is merely refused gets a log entry and the
// run goes on.
ImportResult RunPeopleImport(Session& main, Session& image, const ImportRequest& request,
                             const std::function<void(int)>& progress)
{
    ImportResult result;
    const QVector<ImportTarget>& mapping = request.mapping;
    // Gives -1 for a target that is not mapped. The tests for >= 0 below rely on it, and so does
    // the value lambda, which treats a negative field as no value.
    auto fieldOf = [&](ImportTarget t) { return int(mapping.indexOf(t)); };
    const int departmentByName = fieldOf(ImportTarget::DepartmentByName);
    const int departmentById = fieldOf(ImportTarget::DepartmentById);
    const int departmentField = departmentByName >= 0 ? departmentByName : departmentById;
    const int positionField = fieldOf(ImportTarget::PositionByName);
    const int balanceField = fieldOf(ImportTarget::Balance);
    const int photoField = fieldOf(ImportTarget::Photo);
    const int dahuaField = fieldOf(ImportTarget::DahuaPhoto);
    const int tabField = fieldOf(ImportTarget::TabNumber);
    const int surnameField = fieldOf(ImportTarget::Surname);

    // The statement: the columns in mapping order, as the file names them.
    QString columns = QStringLiteral("id,guest");
    QString values = QStringLiteral(":v0,") + (request.guests ? QStringLiteral("1") : QStringLiteral("0"));
    struct TextBinding {
        const TextColumn* column;
        int field;
        // With 0 the length check is switched off, and a text that is too long is left for the
        // database to refuse at the insert.
        int limit = 0; // characters the column holds, 0 when unknown
    };
    QVector<TextBinding> textBindings;
    for (int f = 0; f < mapping.size(); ++f) {
        const ImportTarget t = mapping[f];
        for (const TextColumn& c : kTextColumns)
            if (c.target == t) {
                columns += QLatin1Char(',') + QLatin1String(c.column);
                values += QStringLiteral(",:") + QLatin1String(c.param);
                textBindings.push_back({&c, f});
            }
        // An unmapped field is -1 and never equals f, so its column stays out of the statement and
        // no parameter is left unbound.
        if (f == departmentField) {
            columns += QStringLiteral(",podr");
            values += QStringLiteral(",:v9");
        } else if (f == positionField) {
            columns += QStringLiteral(",dolz");
            values += QStringLiteral(",:v10");
        } else if (f == balanceField) {
            columns += QStringLiteral(",balance");
            values += QStringLiteral(",:v12");
        }
    }
    // A mapping of Surname, None, Balance without guests gives "INSERT INTO fb_usr
    // (id,guest,lname,balance) VALUES (:v0,0,:v2,:v12)". Only fixed column and parameter names go
    // into the text; the cells of the file travel as bound values.
    const std::string insertSql
        = (QStringLiteral("INSERT INTO fb_usr (") + columns + QStringLiteral(") VALUES (") + values + QLatin1Char(')'))
              .toStdString();

    QHash<QString, int> lengths;
    QSet<QString> tabNumbers;
    QHash<QString, qint64> departmentsByName, departmentsById, positions;
    // The lookups are read before the first block opens, so a failure here returns with nothing
    // stored.
    try {
        lengths = columnLengths(main);
        for (TextBinding& b : textBindings)
            b.limit = lengths.value(QLatin1String(b.column->column), 0);
        if (tabField >= 0)
            main.queryEach(QStringLiteral("SELECT tabnum FROM fb_usr WHERE tabnum IS NOT NULL"), {},
                           [&](const db::Row& r) {
                               tabNumbers.insert(tabKey(r.value(0).toString()));
                               return true;
                           });
        // The first of equal names wins, as a walk of the list would find it.
        if (departmentField >= 0)
            for (const auto& r : main.query(QStringLiteral("SELECT id,name FROM fb_pod")).rows) {
                // Names are trimmed here and the cells are trimmed by filled, so blanks around
                // either do not prevent a match. Upper and lower case still differ.
                const QString name = r.value(1).toString().trimmed();
                if (!departmentsByName.contains(name))
                    departmentsByName.insert(name, r.value(0).toLongLong());
                // The key is the ID as text, so a cell "7" finds department 7 but "007" does not.
                departmentsById.insert(r.value(0).toString(), r.value(0).toLongLong());
            }
        if (positionField >= 0)
            for (const auto& r : main.query(QStringLiteral("SELECT id,name FROM fb_dol")).rows) {
                const QString name = r.value(1).toString().trimmed();
                if (!positions.contains(name))
                    positions.insert(name, r.value(0).toLongLong());
            }
    } catch (const DbError& e) {
        result.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Импорт не начат"));
        return result;
    }

    // The prepared insert and its bound values.
    soci::session& sql = main.raw();
    // SOCI binds these variables by reference: each execute reads what they hold at that moment.
    // They are declared before the insert so that they outlive it, and the texts sit in a fixed
    // array so that their addresses do not move.
    long long idValue = 0, departmentValue = 0, positionValue = 0;
    double balanceValue = 0;
    soci::indicator balanceInd = soci::i_null, departmentInd = soci::i_null, positionInd = soci::i_null;
    std::array<Bound, 9> texts;
    std::unique_ptr<soci::statement, ReleasingDelete> insert;
    // Run before the first insert and again after a failed one, when the statement has been
    // dropped. The parameters bound here must match those written into insertSql, hence the same
    // conditions on the fields.
    auto prepare = [&] {
        insert.reset(new soci::statement(sql));
        insert->exchange(soci::use(idValue, "v0"));
        for (const TextBinding& b : textBindings) {
            Bound& slot = texts[size_t(b.column - kTextColumns)];
            insert->exchange(soci::use(slot.text, slot.ind, b.column->param));
        }
        if (departmentField >= 0)
            insert->exchange(soci::use(departmentValue, departmentInd, "v9"));
        if (positionField >= 0)
            insert->exchange(soci::use(positionValue, positionInd, "v10"));
        if (balanceField >= 0)
            insert->exchange(soci::use(balanceValue, balanceInd, "v12"));
        insert->alloc();
        insert->prepare(insertSql);
        insert->define_and_bind();
    };

    PhotoFolder folder(request.folder);
    qint64 lastId = 0;
    // Positions and people draw from the same sequence. An ID equal to the one just given is asked
    // for again, which matters when two calls fall so close together that they produce the same
    // value.
    auto nextId = [&] {
        qint64 id;
        do
            id = request.newId ? request.newId() : vessar::text::MakeTimeId().toLongLong();
        while (id == lastId);
        lastId = id;
        return id;
    };

    // The open block: its log lines wait for its commit.
    QStringList blockLog;
    QVector<PendingPhoto> blockPhotos;
    QVector<std::pair<QString, qint64>> blockPositions; // created in the open block
    QStringList blockTabNumbers;
    int blockAdded = 0;
    int blockLines = 0;
    // The range of file lines named in the message when the block is given up. It includes skipped
    // lines, so it can be wider than the number of people in the block.
    int blockFirstLine = 1, blockLastLine = 1;
    bool open = false;

    auto beginBlock = [&] {
        main.begin();
        open = true;
    };
    // Gives the open block up after an error: nothing of it stands, its people and positions are
    // taken back and the log says which lines were not stored. Over a lost link the connection is
    // let go without a rollback: the server ends the transaction with the attachment, and a call
    // on a connection the server shut down may wait for minutes. The run ends.
    auto abandonBlock = [&](const DbError& e) {
        if (e.lostLink()) {
            // The statement belongs to the connection and has to go before the connection is let
            // go.
            insert.reset();
            main.abandon();
        } else if (open) {
            main.rollback();
        }
        open = false;
        // A position created in this block does not exist after the rollback, so its ID must not
        // stay in the lookup. Tab numbers taken by the block are freed for the same reason.
        for (const auto& p : blockPositions)
            positions.remove(p.first);
        for (const QString& t : blockTabNumbers)
            tabNumbers.remove(t);
        // Entries about created people and positions are dropped because they are no longer true;
        // the reasons for skipped lines still hold and are kept.
        for (const QString& l : blockLog)
            if (!l.contains(QStringLiteral("]пользователь создан ID=")) && !l.startsWith(QLatin1String("******")))
                result.log << l;
        const QString lines = QStringLiteral("Строки с %1 по %2 не сохранены")
                                  .arg(ImportLogPrefix(blockFirstLine), ImportLogPrefix(blockLastLine));
        result.log << lines + QStringLiteral(": ") + e.message();
        result.error = vessar::db::OperatorDbErrorText(e, lines);
    };
    // Commits the block; the photos follow on the image database. False when the run must end.
    auto commitBlock = [&]() -> bool {
        if (!open)
            return true;
        try {
            main.commit();
        } catch (const DbError& e) {
            // Clearing the flag first keeps abandonBlock from rolling back a transaction that has
            // already ended.
            open = false; // the failed commit has ended the transaction
            abandonBlock(e);
            return false;
        }
        open = false;
        QStringList photoLog;
        if (!blockPhotos.isEmpty()) {
            QVector<qint64> lost;
            try {
                image.begin();
                for (const PendingPhoto& p : blockPhotos) {
                    if (p.dahua)
                        image.exec(QStringLiteral("INSERT INTO dahua_FACES (userid,face,act) VALUES (:user,:photo,1)"),
                                   {{QStringLiteral("user"), p.id}, {QStringLiteral("photo"), p.bytes}});
                    else
                        image.exec(QStringLiteral("INSERT INTO uph (userid,photo) VALUES (:user,:photo)"),
                                   {{QStringLiteral("user"), p.id}, {QStringLiteral("photo"), p.bytes}});
                }
                image.commit();
            } catch (const DbError& e) {
                image.rollback();
                qCWarning(lcPeople) << "import: photos of a block not stored:" << e.message();
                for (const PendingPhoto& p : blockPhotos) {
                    photoLog << ImportLogPrefix(p.line) + QLatin1Char('[') + p.surname
                                    + QStringLiteral("]фотография не сохранена: ") + e.message();
                    // Only ordinary photos are collected, because pht is set for them alone; a
                    // Dahua photo never touched the flag.
                    if (!p.dahua)
                        lost << p.id;
                }
                // The people stay; their flag must not promise a photo that is not there.
                for (qint64 id : lost) {
                    try {
                        main.exec(QStringLiteral("UPDATE fb_usr SET pht=0 WHERE id=:user"), {{QStringLiteral("user"), id}});
                    } catch (const DbError& e2) {
                        qCWarning(lcPeople) << "import: photo flag not reset:" << e2.message();
                    }
                }
            }
        }
        // Joined to the result only now, so that the log does not report people as created before
        // their block is stored.
        result.log += blockLog;
        result.log += photoLog;
        result.added += blockAdded;
        blockLog.clear();
        blockPhotos.clear();
        // Only the undo list is emptied. The positions stay in the lookup, since they now exist in
        // the database.
        blockPositions.clear();
        blockTabNumbers.clear();
        blockAdded = 0;
        blockLines = 0;
        return true;
    };

    const QString emptySurname = QStringLiteral("пропуск: поле \"фамилия\" не может быть пустым");
    for (int ri = 0; ri < request.records.size(); ++ri) {
        const CsvRecord& record = request.records[ri];
        const int n = record.line;
        // Each skipped line leaves a log entry, so both conditions hold together only at the first
        // line after a commit or at the start of the run.
        if (blockLines == 0 && blockLog.isEmpty())
            blockFirstLine = n;
        blockLastLine = n;
        // Reports the records already dealt with, so the first call gives 0; the full count is
        // reported after the loop.
        if (progress)
            progress(ri);
        if (!record.error.isEmpty()) {
            blockLog << ImportLogPrefix(n) + QStringLiteral("пропуск: строка не прочитана: ") + record.error;
            continue;
        }
        const QStringList& fields = record.fields;
        // Also true for a record with no fields at all, since all_of holds on an empty range.
        if (std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); })) {
            blockLog << ImportLogPrefix(n) + QStringLiteral("пропуск: пустая строка");
            continue;
        }
        auto value = [&](int f) -> std::optional<QString> {
            // A line may have fewer fields than the mapping expects; the absent ones count as no
            // value instead of failing the line.
            if (f < 0 || f >= fields.size())
                return std::nullopt;
            return fields[f];
        };
        auto filled = [&](int f) -> std::optional<QString> {
            const auto v = value(f);
            if (!v || v->trimmed().isEmpty())
                return std::nullopt;
            return v->trimmed();
        };
        // A text value: a quoted field as it stands (its blanks, or its emptiness, are meant, as
        // the export writes them); an unquoted one trimmed, and no value when blank.
        auto textValue = [&](int f) -> std::optional<QString> {
            if (f >= 0 && f < fields.size() && record.quoted.value(f))
                return fields[f];
            return filled(f);
        };
        // Needed beside textValue because a quoted cell can hold nothing but blanks: such a
        // surname still refuses the line, and such a tab number is not compared with others.
        auto blank = [](const std::optional<QString>& v) { return !v || v->trimmed().isEmpty(); };
        const auto tab = textValue(tabField);
        // The set also holds the numbers of people inserted earlier in this run, so the second of
        // two file lines with the same number is skipped.
        if (!blank(tab) && tabNumbers.contains(tabKey(*tab))) {
            blockLog << ImportLogPrefix(n) + QStringLiteral("пропуск: табельный номер не уникальный");
            continue;
        }
        const auto surname = textValue(surnameField);
        if (blank(surname)) {
            blockLog << ImportLogPrefix(n) + emptySurname;
            continue;
        }
        const QString who = ImportLogPrefix(n) + QLatin1Char('[') + *surname + QLatin1Char(']');

        // Text values; a value the column cannot hold refuses the line with the reason.
        QString refusal;
        // Every slot is refilled before any test can leave the iteration early, since the slots
        // are bound and would otherwise carry the previous person's text. Only the first refusal
        // is kept for the log.
        for (const TextBinding& b : textBindings) {
            Bound& slot = texts[size_t(b.column - kTextColumns)];
            const auto v = textValue(b.field);
            slot.ind = v ? soci::i_ok : soci::i_null;
            slot.text = v ? v->toStdString() : std::string();
            if (!v || !refusal.isEmpty())
                continue;
            if (b.limit > 0 && v->size() > b.limit)
                refusal = QStringLiteral("пропуск: значение поля \"%1\" длиннее %2 знаков")
                              .arg(QString::fromUtf8(b.column->caption))
                              .arg(b.limit);
            else if (!vessar::text::FitsCp1251(*v))
                refusal = QStringLiteral("пропуск: значение поля \"%1\" содержит знаки, которые база данных не хранит")
                              .arg(QString::fromUtf8(b.column->caption));
        }
        if (!refusal.isEmpty()) {
            blockLog << who + refusal;
            continue;
        }

        // The balance as the export writes it (a decimal comma, or a point); an empty field is no
        // balance (as the export writes none), blanks read as 0 and anything else that is no plain
        // decimal number refuses the line.
        balanceInd = soci::i_null;
        if (const auto b = value(balanceField); b && !b->isEmpty()) {
            const QString text = b->trimmed();
            if (text.isEmpty()) {
                balanceValue = 0;
            } else if (const auto number = DecimalTextHalfEven(text)) {
                balanceValue = *number;
            } else {
                blockLog << who + QStringLiteral("пропуск: баланс \"%1\" не является числом").arg(text);
                continue;
            }
            balanceInd = soci::i_ok;
        }

        if (departmentField >= 0) {
            departmentValue = 0;
            departmentInd = soci::i_null;
            if (const auto d = filled(departmentField)) {
                // A filled cell is stored as a number even when its department is unknown: unless
                // the policy is Skip, the column gets 0, whereas an empty cell leaves it NULL.
                departmentInd = soci::i_ok;
                const auto& list = departmentByName >= 0 ? departmentsByName : departmentsById;
                const auto it = list.constFind(*d);
                if (it != list.constEnd()) {
                    departmentValue = *it;
                } else if (request.departmentPolicy == DepartmentPolicy::Skip) {
                    blockLog << who + QStringLiteral("пропуск: подразделение не найдено");
                    continue;
                }
            }
        }
        // Opened only after the checks that need no writing, and before a position may be created,
        // so that the new position and its person belong to the same transaction. If no line gets
        // this far, no transaction is started.
        if (!open)
            beginBlock();
        // Works as for the department: NULL for an empty cell, the ID when found, and 0 when the
        // name is unknown and the policy is neither Skip nor Create.
        if (positionField >= 0) {
            positionValue = 0;
            positionInd = soci::i_null;
            if (const auto p = filled(positionField)) {
                positionInd = soci::i_ok;
                const auto it = positions.constFind(*p);
                if (it != positions.constEnd()) {
                    positionValue = *it;
                } else if (request.positionPolicy == PositionPolicy::Skip) {
                    blockLog << who + QStringLiteral("пропуск: должность не найдена");
                    continue;
                } else if (request.positionPolicy == PositionPolicy::Create) {
                    if (p->size() > 255 || !vessar::text::FitsCp1251(*p)) {
                        blockLog << who + QStringLiteral("пропуск: должность \"%1\" не может быть создана").arg(*p);
                        continue;
                    }
                    const qint64 id = nextId();
                    try {
                        main.exec(QStringLiteral("INSERT INTO fb_dol (id,name) VALUES (:id,:name)"),
                                  {{QStringLiteral("id"), id}, {QStringLiteral("name"), *p}});
                    } catch (const DbError& e) {
                        // A lost link ends the run, as the open block is gone with it. After any
                        // other error only this line is skipped and the block stays open.
                        if (e.lostLink()) {
                            abandonBlock(e);
                            return result;
                        }
                        blockLog << who + QStringLiteral("пропуск: должность не создана: ") + e.message();
                        continue;
                    }
                    // Later lines naming the same position find it here and create no second one.
                    // It stays in the block even if this person's own insert then fails.
                    positions.insert(*p, id);
                    blockPositions.push_back({*p, id});
                    blockLog << QStringLiteral("****** создана должность \"%1\" ******").arg(*p);
                    positionValue = id;
                }
            }
        }
        const qint64 id = nextId();
        idValue = id;
        try {
            if (!insert)
                prepare();
            // The argument true makes SOCI send the current values of the bound variables with the
            // execution.
            insert->execute(true);
        } catch (const soci::soci_error& se) {
            const DbError e = db::toDbError(se);
            insert.reset(); // prepared again for the next line
            if (e.lostLink()) {
                abandonBlock(e);
                return result;
            }
            blockLog << who + QStringLiteral("пропуск: ") + e.message();
            continue;
        }
        // Recorded only after a successful insert, so a line the database refused does not block
        // its tab number for a later line.
        if (!blank(tab)) {
            tabNumbers.insert(tabKey(*tab));
            blockTabNumbers << tabKey(*tab);
        }
        blockLog << who + QStringLiteral("пользователь создан ID=") + QString::number(id);
        ++blockAdded;

        // Photos: a missing or unreadable picture keeps the person and is logged.
        for (const int f : {photoField, dahuaField}) {
            const auto name = filled(f);
            if (!name)
                continue;
            const bool dahua = f == dahuaField;
            QString why;
            const QString path = folder.find(*name, &why);
            QByteArray bytes;
            if (!path.isEmpty()) {
                QString readError;
                bytes = PreparePersonPhotoFile(path, &readError);
                if (bytes.isEmpty())
                    why = QStringLiteral("не удалось прочитать изображение \"%1\"").arg(QFileInfo(path).fileName());
            }
            // Covers both a file that was not found and a picture that could not be prepared; the
            // reason was set by whichever step failed.
            if (bytes.isEmpty()) {
                blockLog << who + (dahua ? QStringLiteral("фотография для Dahua не загружена: ")
                                         : QStringLiteral("фотография не загружена: "))
                                + why;
                continue;
            }
            // The flag is set in the same transaction as the person, ahead of the photo itself. If
            // the photo transaction later fails, commitBlock sets it back to 0.
            if (!dahua) {
                try {
                    main.exec(QStringLiteral("UPDATE fb_usr SET pht=1 WHERE id=:user"), {{QStringLiteral("user"), id}});
                } catch (const DbError& e) {
                    if (e.lostLink()) {
                        abandonBlock(e);
                        return result;
                    }
                    blockLog << who + QStringLiteral("фотография не загружена: ") + e.message();
                    continue;
                }
            }
            blockPhotos.push_back({id, bytes, dahua, n, *surname});
        }
        // Only lines that stored a person reach this count. With a block size of 100, a block with
        // 20 skipped lines therefore spans 120 lines of the file.
        if (++blockLines >= request.blockSize && !commitBlock())
            return result;
    }
    // Stores the last, partly filled block. Its return value is not needed here, because a failure
    // has already been written into the result. Without an open block, only the entries of lines
    // skipped since the last commit remain to be added.
    if (open) {
        commitBlock();
    } else {
        result.log += blockLog;
    }
    if (progress)
        progress(int(request.records.size()));
    return result;
}

} // namespace vessar::people
