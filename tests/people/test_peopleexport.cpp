// Writing people into files on the small register: the text file byte for byte (delimiters, key
// numbers unsigned and in the facility-card form, quoting, photos beside it), no half file after
// a failure, the Excel workbook read back from its sheet and the Word table with an RTF
// reader; the photo import's match rules and the export of all photos.
#include "peoplefixture.h"
#include "picturefixture.h"
#include "people/peopleexport.h"
#include "people/peopleimport.h"
#include "people/photoimport.h"
#include "people/photoprocessing.h"
#include "platform/ui/export.h"

#include "support/childprogram.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>


using namespace vessar::people;
using namespace peopletest;


// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PeopleFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dbs = new testsupport::TestDatabases(false, registerSql());
        s_main = new vessar::db::Session;
        s_main->open(s_dbs->mainParams());
        s_image = new vessar::db::Session;
        s_image->open(s_dbs->imageParams());
        s_image->exec(QStringLiteral("CREATE TABLE DAHUA_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0, ACT SMALLINT)"));
        // Иванов: keys of access 1 and 2 (the first beyond 2^63), a third access ignored.
        const char* keys[] = {
            "INSERT INTO fb_key (id, guid, cid, dn) VALUES (-9223372036854775803, 1700000001001, 77, 1)",
            "INSERT INTO fb_key (id, guid, cid, dn) VALUES (65537, 1700000001001, NULL, 2)",
            "INSERT INTO fb_key (id, guid, cid, dn) VALUES (999, 1700000001001, 5, 3)",
            // ... and a key of access 0 stored after the one of access 1: the access number, not
            // the order of storing, decides which one "Ключ 1" holds.
            "INSERT INTO fb_key (id, guid, cid, dn) VALUES (4242, 1700000001001, 42, 0)",
            // Петров: two keys of access 1, the later one in dn order (a missing dn first) wins
            // though stored first; no access 2.
            "INSERT INTO fb_key (id, guid, cid, dn) VALUES (300, 1700000001004, 0, 1)",
            "INSERT INTO fb_key (id, guid, cid, dn) VALUES (16777216, 1700000001004, 0, NULL)",
        };
        for (const char* sql : keys)
            s_main->exec(QString::fromLatin1(sql));
    }
    static void TearDownTestSuite()
    {
        delete s_image;
        delete s_main;
        delete s_dbs;
    }
    void SetUp() override
    {
        image().exec(QStringLiteral("DELETE FROM uph"));
        image().exec(QStringLiteral("DELETE FROM udc"));
        image().exec(QStringLiteral("DELETE FROM dahua_faces"));
        main().exec(QStringLiteral("UPDATE fb_usr SET pht=NULL"));
    }
    vessar::db::Session& main() { return *s_main; }
    vessar::db::Session& image() { return *s_image; }

    // Иванов, Петров and Ёлкин, in id order.
    ExportRequest request(QVector<int> fields)
    {
        ExportRequest r;
        r.fields = fields;
        r.conditions.where = QStringLiteral("WHERE a.id IN (:p1,:p2,:p3)");
        r.conditions.params.set(QStringLiteral("p1"), kIvanov.toLongLong());
        r.conditions.params.set(QStringLiteral("p2"), kPetrov.toLongLong());
        r.conditions.params.set(QStringLiteral("p3"), kYolkin.toLongLong());
        r.photoFolder = m_dir.path();
        return r;
    }
    QString text(const ExportRequest& r, QChar delimiter, ExportSummary* summary = nullptr)
    {
        const QString file = m_dir.filePath(QStringLiteral("out.txt"));
        QString error;
        const ExportSummary s = ExportPeopleToText(main(), image(), r, delimiter, file, {}, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        if (summary)
            *summary = s;
        const QByteArray bytes = readAll(file);
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        return QString::fromUtf8(bytes);
    }

    QTemporaryDir m_dir;
    static inline testsupport::TestDatabases* s_dbs = nullptr;
    static inline vessar::db::Session* s_main = nullptr;
    static inline vessar::db::Session* s_image = nullptr;
};

TEST_F(PeopleFiles, TextFileByteForByte)
{
    // Keys unsigned; the person without e-mail ends in the delimiter.
    auto lines = [](const QString& t) {
        QStringList l = t.split(QStringLiteral("\r\n"));
        EXPECT_EQ(l.takeLast(), QString());
        l.sort();
        return l.join(QLatin1Char('|'));
    };
    ExportRequest r = request({ExportId, ExportSurname, ExportEmail, ExportKey1, ExportControlKey1, ExportKey2,
                               ExportControlKey2});
    EXPECT_EQ(lines(text(r, QLatin1Char('\t'))),
              (QStringList{"1700000001001\tИванов\tiv@x.ru\t9223372036854775813\t77\t65537\t",
                           "1700000001002\tЁлкин\t\t\t\t\t",
                           "1700000001004\tПетров\t\t300\t0\t\t"}.join(QLatin1Char('|'))));
    // Without conditions (every person, the keys read without the people) the same people get
    // the same keys.
    ExportRequest everyone = r;
    everyone.conditions = {};
    QStringList theirs;
    for (const QString& line : text(everyone, QLatin1Char('\t')).split(QStringLiteral("\r\n")))
        if (line.startsWith(kIvanov + QLatin1Char('\t')) || line.startsWith(kPetrov + QLatin1Char('\t'))
            || line.startsWith(kYolkin + QLatin1Char('\t')))
            theirs << line;
    EXPECT_EQ(lines(theirs.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), lines(text(r, QLatin1Char('\t'))));
    r.wiegand = true;
    EXPECT_EQ(lines(text(r, QLatin1Char(';'))),
              (QStringList{"1700000001001;Иванов;iv@x.ru;*error*;000-00077;001-00001;", "1700000001002;Ёлкин;;;;;",
                           "1700000001004;Петров;;000-00300;;;"}.join(QLatin1Char('|'))));
    // Only the surname: no delimiter at all.
    EXPECT_EQ(lines(text(request({ExportSurname}), QLatin1Char(','))), (QStringList{"Ёлкин", "Иванов", "Петров"}.join(QLatin1Char('|'))));
    // A value holding the delimiter, a quote or a line break is quoted; others stay as they are.
    main().exec(QStringLiteral("UPDATE fb_usr SET dop1=:d WHERE id=:id"),
                {{QStringLiteral("d"), QStringLiteral("a,\"b\"\nc")}, {QStringLiteral("id"), kPetrov.toLongLong()}});
    EXPECT_EQ(lines(text(request({ExportSurname, ExportDop1, ExportBalance}), QLatin1Char(','))),
              (QStringList{"Ёлкин,100%,0", "Иванов,A,10", "Петров,\"a,\"\"b\"\"\nc\",-5"}.join(QLatin1Char('|'))));
    EXPECT_EQ(lines(text(request({ExportSurname, ExportDop1}), QLatin1Char(';'))),
              (QStringList{"Ёлкин;100%", "Иванов;A", "Петров;\"a,\"\"b\"\"\nc\""}.join(QLatin1Char('|'))));
    main().exec(QStringLiteral("UPDATE fb_usr SET dop1=NULL WHERE id=:id"), {{QStringLiteral("id"), kPetrov.toLongLong()}});
}

// Export and then import of the same people give back the same values, whatever the values hold
// (quotes, the delimiter, line breaks, tabs, Ё, 20-digit numbers, leading zeros), with each
// delimiter the operator may choose.
TEST_F(PeopleFiles, ExportThenImportGivesBackTheSameValues)
{
    const QString columns = QStringLiteral("tabnum,lname,fname,sname,dolz,podr,dop1,dop2,dop3,dop4,dist_des,balance");
    const QVector<QStringList> hostile = {
        {"000123", "О\"Брайен, мл.", "Ёж;ик", "a\tb", "ООО \"Ромашка\", цех 5; смена 2", "строка 1\nстрока 2",
         "12345678901234567890", "\"", "a|b", "-0.5"},
        {"0", "Ёлкина", "\"\"", "x\r\ny", "'одинарные'", ",", ";", "a\tb\tc", "|", "1234567.89"},
        // Blanks at the ends, values of blanks only, empty texts and missing values (<NULL>), no
        // balance, and a balance a plain number text would write with an exponent.
        {"  7 ", "  Пробелов ", "   ", "<NULL>", " в начале", "в конце ", "\t", "", "  ", "<NULL>"},
        {"8", "Большой", "<NULL>", "", "", "<NULL>", "x", "y", "<NULL>", "1e15"},
    };
    auto v = [](const QString& text) { return text == QLatin1String("<NULL>") ? QVariant() : QVariant(text); };
    auto insertHostile = [&] {
        for (int i = 0; i < hostile.size(); ++i) {
            const QStringList& h = hostile[i];
            main().exec(QStringLiteral("INSERT INTO fb_usr (id,tabnum,lname,fname,sname,dolz,podr,dop1,dop2,dop3,dop4,dist_des,"
                                       "balance,guest) VALUES (:id,:t,:l,:f,:s,:dolz,:podr,:d1,:d2,:d3,:d4,:m,:b,0)"),
                        {{"id", qint64(1750000000000 + i)}, {"t", v(h[0])}, {"l", v(h[1])}, {"f", v(h[2])}, {"s", v(h[3])},
                         {"dolz", kFitter.toLongLong()}, {"podr", kCeh.toLongLong()}, {"d1", v(h[4])}, {"d2", v(h[5])},
                         {"d3", v(h[6])}, {"d4", v(h[7])}, {"m", v(h[8])},
                         {"b", h[9] == QLatin1String("<NULL>") ? QVariant() : QVariant(h[9].toDouble())}});
        }
    };
    auto stored = [&](const QString& where) {
        return main().query(QStringLiteral("SELECT %1 FROM fb_usr WHERE %2 ORDER BY tabnum").arg(columns, where)).rows;
    };
    const QString original = QStringLiteral("id BETWEEN 1750000000000 AND 1750000000099");
    const QString imported = QStringLiteral("id BETWEEN 1760000000000 AND 1760000000099");
    for (const QChar delimiter : {QChar(u'\t'), QChar(u','), QChar(u';'), QChar(u'|')}) {
        SCOPED_TRACE(std::string("delimiter ") + char(delimiter.unicode()));
        main().exec(QStringLiteral("DELETE FROM fb_usr WHERE ") + original);
        main().exec(QStringLiteral("DELETE FROM fb_usr WHERE ") + imported);
        insertHostile();
        const auto before = stored(original);
        ExportRequest r;
        r.fields = {ExportTabNumber, ExportSurname, ExportFirstName, ExportPatronymic, ExportPosition, ExportDepartment,
                    ExportDop1, ExportDop2, ExportDop3, ExportDop4, ExportMailing, ExportBalance};
        r.conditions.where = QStringLiteral("WHERE a.id BETWEEN 1750000000000 AND 1750000000099");
        r.photoFolder = m_dir.path();
        const QString file = m_dir.filePath(QStringLiteral("roundtrip.txt"));
        QString error;
        ASSERT_EQ(ExportPeopleToText(main(), image(), r, delimiter, file, {}, &error).rows, int(hostile.size())) << error.toStdString();
        // The originals go, so that their tab numbers are free again.
        main().exec(QStringLiteral("DELETE FROM fb_usr WHERE ") + original);

        using T = ImportTarget;
        ImportRequest in;
        in.records = ReadImportRecords(ReadImportText(readAll(file)).text, delimiter);
        in.mapping = {T::TabNumber, T::Surname, T::FirstName, T::Patronymic, T::PositionByName, T::DepartmentByName,
                      T::Dop1, T::Dop2, T::Dop3, T::Dop4, T::MailingAddresses, T::Balance};
        qint64 next = 1760000000000;
        in.newId = [&next] { return next++; };
        const ImportResult result = RunPeopleImport(main(), image(), in);
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.added, int(hostile.size())) << result.log.join(QLatin1Char('\n')).toStdString();
        const auto after = stored(imported);
        EXPECT_EQ(after, before);
        // Missing stays missing, empty stays empty.
        for (const auto& rows : {before, after}) {
            ASSERT_EQ(rows.size(), 4);
            EXPECT_TRUE(rows[0].value(11).isNull()) << "no balance";
            EXPECT_TRUE(rows[0].value(3).isNull());
            EXPECT_EQ(rows[0].value(9).toString(), QStringLiteral(""));
            EXPECT_FALSE(rows[0].value(9).isNull());
        }
    }
    main().exec(QStringLiteral("DELETE FROM fb_usr WHERE ") + imported);
}

// The balance is written as the import reads it back: in hundredths as balances are kept (the
// import rounds the same way), never with an exponent the import would refuse.
TEST(PeopleExportBalance, WrittenAsTheImportReadsIt)
{
    struct Case {
        double stored;
        const char* written;
    };
    const Case cases[] = {{0, "0"}, {-0.5, "-0,5"}, {12.5, "12,5"}, {1234567.89, "1234567,89"}, {0.125, "0,12"},
                          {0.135, "0,14"}, {1e15, "1000000000000000"}, {-1e15, "-1000000000000000"},
                          {1e20, "100000000000000000000"}, {0.01, "0,01"}, {0.001, "0"}};
    for (const Case& c : cases) {
        const QString text = BalanceExportText(c.stored);
        EXPECT_EQ(text, QString::fromUtf8(c.written)) << c.stored;
        EXPECT_FALSE(text.contains(QLatin1Char('e'))) << c.stored;
        const auto back = DecimalTextHalfEven(text);
        ASSERT_TRUE(back.has_value()) << c.written;
        EXPECT_EQ(BalanceExportText(*back), text) << "the import keeps what was written";
    }
}

// The demo's people exported, wiped and imported again: the same rows, names of positions and
// departments included.
TEST(PeopleExportDemo, ExportWipeImportGivesBackTheSameRows)
{
    testsupport::TestDatabases dbs(true);
    vessar::db::Session main, image;
    main.open(dbs.mainParams());
    image.open(dbs.imageParams());
    auto rowsOf = [&](bool guests) {
        return main.query(QStringLiteral(
                   "SELECT a.tabnum,a.lname,a.fname,a.sname,b.name,c.name,a.dop1,a.dop2,a.dop3,a.dop4,a.dist_des,a.balance "
                   "FROM fb_usr a left join fb_dol b on (a.dolz=b.id) left join fb_pod c on (a.podr=c.id) "
                   "WHERE COALESCE(a.guest,0)=:g ORDER BY a.tabnum,a.lname,a.fname,a.sname,a.dop1"),
                          {{QStringLiteral("g"), guests ? 1 : 0}})
            .rows;
    };
    const auto employeesBefore = rowsOf(false);
    const auto guestsBefore = rowsOf(true);
    ASSERT_GE(employeesBefore.size() + guestsBefore.size(), 300);
    QTemporaryDir dir;
    using T = ImportTarget;
    QVector<ImportRequest> requests;
    for (const bool guests : {false, true}) {
        ExportRequest r;
        r.fields = {ExportTabNumber, ExportSurname, ExportFirstName, ExportPatronymic, ExportPosition, ExportDepartment,
                    ExportDop1, ExportDop2, ExportDop3, ExportDop4, ExportMailing, ExportBalance};
        r.conditions.where = guests ? QStringLiteral("WHERE COALESCE(a.guest,0)=1") : QStringLiteral("WHERE COALESCE(a.guest,0)<>1");
        r.photoFolder = dir.path();
        const QString file = dir.filePath(guests ? QStringLiteral("guests.txt") : QStringLiteral("employees.txt"));
        QString error;
        ExportPeopleToText(main, image, r, QLatin1Char(';'), file, {}, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ImportRequest in;
        in.records = ReadImportRecords(ReadImportText(readAll(file)).text, QLatin1Char(';'));
        in.mapping = {T::TabNumber, T::Surname, T::FirstName, T::Patronymic, T::PositionByName, T::DepartmentByName,
                      T::Dop1, T::Dop2, T::Dop3, T::Dop4, T::MailingAddresses, T::Balance};
        in.guests = guests;
        in.departmentPolicy = DepartmentPolicy::WithoutDepartment;
        in.positionPolicy = PositionPolicy::WithoutPosition;
        requests << in;
    }
    main.exec(QStringLiteral("DELETE FROM fb_usr"));
    qint64 next = 1990000000000;
    for (ImportRequest& in : requests) {
        in.newId = [&next] { return next++; };
        const ImportResult result = RunPeopleImport(main, image, in);
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.added, int(in.records.size())) << result.log.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(rowsOf(false), employeesBefore);
    EXPECT_EQ(rowsOf(true), guestsBefore);
}

TEST_F(PeopleFiles, PhotosBesideTheTextAndNoHalfFile)
{
    image().exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (:u, :p)"),
                 {{QStringLiteral("u"), kIvanov.toLongLong()}, {QStringLiteral("p"), jpegOf(Qt::red)}});
    image().exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (:u, :p)"),
                 {{QStringLiteral("u"), kPetrov.toLongLong()}, {QStringLiteral("p"), QByteArray("garbage")}});
    ExportSummary s;
    QStringList l = text(request({ExportSurname, ExportPhoto}), QLatin1Char(';'), &s).split(QStringLiteral("\r\n"));
    l.sort();
    // The unreadable photo is not named and is counted in the box.
    EXPECT_EQ(l, (QStringList{"", "Ёлкин;", "Иванов;1700000001001.jpg", "Петров;"}));
    EXPECT_EQ(readAll(m_dir.filePath(kIvanov + ".jpg")), jpegOf(Qt::red));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(kPetrov + ".jpg")));
    EXPECT_EQ(s.rows, 3);
    EXPECT_EQ(s.photosNotWritten, 1);
    EXPECT_TRUE(ExportSummaryText(s, 75).endsWith(QStringLiteral("Время выполнения: 1 мин. 15 сек.\nНе удалось записать фотографий: 1")));

    // A failed export leaves the old file as it was and no temporary file.
    const QString file = m_dir.filePath(QStringLiteral("keep.txt"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ExportRequest bad = request({ExportSurname});
    bad.conditions.where = QStringLiteral("WHERE a.nosuchcolumn=1");
    QString error;
    ExportPeopleToText(main(), image(), bad, QLatin1Char(';'), file, {}, &error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(file), QByteArray("old"));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("keep*")}, QDir::Files), QStringList{"keep.txt"});
}

TEST_F(PeopleFiles, WorkbookAndWordTableReadBack)
{
    QVector<QStringList> rows = {ExportFieldCaptions({"P1", "P2", "P3", "P4"}).mid(0, 3)};
    CollectExportRows(main(), image(), request({ExportId, ExportTabNumber, ExportSurname}), {},
                      [&](const QStringList& v) { rows << v; });
    std::sort(rows.begin() + 1, rows.end());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1], (QStringList{"1700000001001", "001", "Иванов"}));

    const QString rtf = m_dir.filePath(QStringLiteral("people.doc"));
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RtfTable(rows));
    f.close();
    // Its HTML form keeps every letter (the text form shows the fallback "?" instead).
    const testsupport::ChildRun unrtf = testsupport::RunChild(QStringLiteral("unrtf"), {QStringLiteral("--html"), rtf});
    ASSERT_EQ(unrtf.exitCode, 0) << unrtf.errors.toStdString();
    QTextDocument html;
    html.setHtml(QString::fromUtf8(unrtf.output));
    const QString shown = html.toPlainText();
    for (const QStringList& row : rows)
        for (const QString& cell : row)
            EXPECT_TRUE(shown.contains(cell)) << cell.toStdString() << "\n" << shown.toStdString();

    // The workbook read back: the sheet's cells by their references.
    const QString xlsx = m_dir.filePath(QStringLiteral("people.xlsx"));
    QString error;
    ASSERT_TRUE(vessar::ui::ExportRowsToXlsx(rows, xlsx, &error)) << error.toStdString();
    const testsupport::ChildRun unzip = testsupport::RunChild(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_EQ(unzip.exitCode, 0) << unzip.errors.toStdString();
    QXmlStreamReader xml(unzip.output);
    QMap<QString, QString> cells;
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c"))
            ref = xml.attributes().value(QLatin1String("r")).toString();
        else if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            cells[ref] = xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError());
    QMap<QString, QString> expected;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            expected[QChar(u'A' + c) + QString::number(r + 1)] = rows[r][c];
    EXPECT_EQ(cells, expected);
}

// The workbook keeps key and tab numbers as text (every digit, leading zeros) but writes the typed
// columns as a spreadsheet sums and sorts them: amounts as numbers, dates and times as dates. A
// cell that is no number or date stays text. Read back from the sheet's XML.
TEST_F(PeopleFiles, WorkbookWritesAmountsAsNumbersAndDatesAsDates)
{
    const QVector<QStringList> rows = {
        {"Ключ", "Табельный №", "Баланс", "Выдан", "Время"},
        {"00012345678901234567", "007", "-0,5", "17.05.2024", "17.05.2024 13:45:10"},
        {"18446744073709551615", "0042", "1234.56", "", "не дата"},
        {"1", "1", "abc", "31.02.2024", "01.01.2000 00:00:00"},
    };
    const QString xlsx = m_dir.filePath(QStringLiteral("typed.xlsx"));
    QString error;
    ASSERT_TRUE(vessar::ui::ExportRowsToXlsx(
        rows, xlsx, &error, {},
        {{2, vessar::ui::CellKind::Number}, {3, vessar::ui::CellKind::Date}, {4, vessar::ui::CellKind::Date}}))
        << error.toStdString();
    auto part = [&](const char* name) {
        const testsupport::ChildRun unzip = testsupport::RunChild(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QLatin1String(name)});
        EXPECT_EQ(unzip.exitCode, 0) << unzip.errors.toStdString();
        return unzip.output;
    };
    struct Cell {
        QString type, style, value, text;
    };
    QMap<QString, Cell> cells;
    QXmlStreamReader xml(part("xl/worksheets/sheet1.xml"));
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            cells[ref].type = xml.attributes().value(QLatin1String("t")).toString();
            cells[ref].style = xml.attributes().value(QLatin1String("s")).toString();
        } else if (xml.name() == QLatin1String("v")) {
            cells[ref].value = xml.readElementText();
        } else if (xml.name() == QLatin1String("t")) {
            cells[ref].text = xml.readElementText();
        }
    }
    ASSERT_FALSE(xml.hasError());
    // Text: key and tab numbers digit for digit, and what does not read as its kind.
    for (const auto& [r, text] : {std::pair{"A2", "00012345678901234567"}, std::pair{"B2", "007"},
                                  std::pair{"A3", "18446744073709551615"}, std::pair{"B3", "0042"},
                                  std::pair{"C4", "abc"}, std::pair{"D4", "31.02.2024"}, std::pair{"E3", "не дата"}}) {
        EXPECT_EQ(cells[r].text, QString::fromUtf8(text)) << r;
        EXPECT_TRUE(cells[r].value.isEmpty()) << r;
    }
    // Numbers and dates: a value without a text type; dates as days since 30.12.1899 with a date format.
    EXPECT_TRUE(cells["C2"].type.isEmpty());
    EXPECT_DOUBLE_EQ(cells["C2"].value.toDouble(), -0.5);
    EXPECT_DOUBLE_EQ(cells["C3"].value.toDouble(), 1234.56);
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(2024, 5, 17)));
    EXPECT_DOUBLE_EQ(cells["D2"].value.toDouble(), day);
    EXPECT_NEAR(cells["E2"].value.toDouble(), day + (13 * 3600 + 45 * 60 + 10) / 86400.0, 1e-9);
    EXPECT_DOUBLE_EQ(cells["E4"].value.toDouble(), double(QDate(1899, 12, 30).daysTo(QDate(2000, 1, 1))));
    EXPECT_FALSE(cells.contains("D3")); // an empty cell is left out
    EXPECT_FALSE(cells["D2"].style.isEmpty());
    EXPECT_FALSE(cells["E2"].style.isEmpty());
    EXPECT_NE(cells["D2"].style, cells["E2"].style);
    const QByteArray styles = part("xl/styles.xml");
    EXPECT_TRUE(styles.contains("formatCode=\"dd.mm.yyyy\"")) << styles.constData();
    EXPECT_TRUE(styles.contains("formatCode=\"dd.mm.yyyy hh:mm:ss\"")) << styles.constData();
}

TEST_F(PeopleFiles, PhotoImportRulesReplaceAndAmbiguity)
{
    QTemporaryDir folder;
    auto put = [&](const QString& name, QImage img) { ASSERT_TRUE(img.save(folder.filePath(name), "JPG")); };
    QImage wide(640, 480, QImage::Format_RGB32);
    wide.fill(Qt::green);
    put(kIvanov + ".jpg", wide);
    put(kPetrov + ".jpg", wide);
    put(QStringLiteral("1234.jpg"), wide); // an id nobody has
    put(QStringLiteral("иванов.jpg"), wide); // Иванов and Иванова are different surnames
    put(QStringLiteral("Петров  Иван.jpg"), wide);
    put(QStringLiteral("Петров Иван Сергеевич.jpg"), wide);
    put(QStringLiteral("0%.jpg"), wide);

    EXPECT_EQ(PhotoMatchKey(QStringLiteral("/x/ Петров   Иван .jpg")), QStringLiteral("Петров Иван"));
    main().exec(QStringLiteral("UPDATE fb_usr SET pht=1 WHERE id=:id"), {{QStringLiteral("id"), kPetrov.toLongLong()}});
    image().exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (:u, :p)"),
                 {{QStringLiteral("u"), kPetrov.toLongLong()}, {QStringLiteral("p"), jpegOf(Qt::blue)}});
    auto runImport = [&](PhotoImportTarget target, PhotoMatchRule rule, bool replace) {
        PhotoImportRequest r;
        r.folder = folder.path();
        r.files = PhotoFolderFiles(folder.path());
        r.target = target;
        r.rule = rule;
        r.replace = replace;
        return RunPhotoImport(main(), image(), r);
    };
    auto photoOf = [&](const QString& id) {
        QImage img;
        img.loadFromData(image().scalar(QStringLiteral("SELECT photo FROM uph WHERE userid=:u"), {{QStringLiteral("u"), id.toLongLong()}}).toByteArray());
        return img;
    };
    // Ids, not replacing: Иванов gets his photo cut to 3 : 4, Петров keeps his.
    PhotoImportResult r = runImport(PhotoImportTarget::Photo, PhotoMatchRule::Id, false);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(photoOf(kIvanov).size(), QSize(480, 640));
    EXPECT_EQ(photoOf(kPetrov).size(), QSize(30, 40));
    EXPECT_EQ(main().scalar(QStringLiteral("SELECT pht FROM fb_usr WHERE id=:id"), {{QStringLiteral("id"), kIvanov.toLongLong()}}).toInt(), 1);
    // Replacing.
    r = runImport(PhotoImportTarget::Photo, PhotoMatchRule::Id, true);
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(photoOf(kPetrov).size(), QSize(480, 640));
    // Surname and first name: two spaces like one, three parts match nobody; "%" is no wildcard.
    image().exec(QStringLiteral("DELETE FROM uph"));
    main().exec(QStringLiteral("UPDATE fb_usr SET pht=0"));
    r = runImport(PhotoImportTarget::Photo, PhotoMatchRule::SurnameName, true);
    EXPECT_EQ(r.stored, 1);
    EXPECT_FALSE(photoOf(kPetrov).isNull());
    r = runImport(PhotoImportTarget::Photo, PhotoMatchRule::Surname, true);
    EXPECT_EQ(r.stored, 1); // lower-case "иванов" matches Иванов alone, not Иванова
    EXPECT_FALSE(photoOf(kIvanov).isNull());
    EXPECT_TRUE(photoOf(kIvanova).isNull());
    // Two people with one surname: neither gets the photo, the file is listed.
    main().exec(QStringLiteral("UPDATE fb_usr SET lname='Иванов' WHERE id=:id"), {{QStringLiteral("id"), kIvanova.toLongLong()}});
    image().exec(QStringLiteral("DELETE FROM uph"));
    main().exec(QStringLiteral("UPDATE fb_usr SET pht=0"));
    r = runImport(PhotoImportTarget::Photo, PhotoMatchRule::Surname, true);
    EXPECT_EQ(r.ambiguous, QStringList{"иванов.jpg"});
    EXPECT_EQ(r.stored, 0);
    main().exec(QStringLiteral("UPDATE fb_usr SET lname='Иванова' WHERE id=:id"), {{QStringLiteral("id"), kIvanova.toLongLong()}});

    // Documents are stored uncut, once per person, and only for people who exist.
    image().exec(QStringLiteral("INSERT INTO udc (userid, docs) VALUES (:u, :p)"),
                 {{QStringLiteral("u"), kPetrov.toLongLong()}, {QStringLiteral("p"), jpegOf(Qt::blue)}});
    r = runImport(PhotoImportTarget::Document, PhotoMatchRule::Id, false);
    EXPECT_EQ(r.stored, 1);
    auto doc = [&](const QString& id) {
        const auto rows = image().query(QStringLiteral("SELECT docs FROM udc WHERE userid=:u"), {{QStringLiteral("u"), id.toLongLong()}});
        QImage img;
        if (rows.size() == 1)
            img.loadFromData(rows.value(0, 0).toByteArray());
        return std::make_pair(rows.size(), img.size());
    };
    EXPECT_EQ(doc(kIvanov), std::make_pair(1, QSize(640, 480)));
    EXPECT_EQ(doc(kPetrov), std::make_pair(1, QSize(30, 40)));
    EXPECT_EQ(doc(QStringLiteral("1234")).first, 0);
    r = runImport(PhotoImportTarget::Document, PhotoMatchRule::Id, true);
    EXPECT_EQ(doc(kPetrov), std::make_pair(1, QSize(640, 480)));
    r = runImport(PhotoImportTarget::DahuaFace, PhotoMatchRule::Id, true);
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(image().scalar(QStringLiteral("SELECT COUNT(*) FROM dahua_faces")).toInt(), 2);
}

// A photo stored by the import keeps flag and picture in agreement: a flag whose picture is missing
// gets the picture (not a replacement of nothing counted as stored), and a person deleted meanwhile
// leaves no picture behind.
TEST_F(PeopleFiles, PhotoImportStoresOnlyWhatItsFlagNames)
{
    auto pictures = [&](qint64 id) {
        return image().scalar(QStringLiteral("SELECT COUNT(*) FROM uph WHERE userid=:u"), {{QStringLiteral("u"), id}}).toInt();
    };
    const qint64 petrov = kPetrov.toLongLong();
    main().exec(QStringLiteral("UPDATE fb_usr SET pht=1 WHERE id=:id"), {{QStringLiteral("id"), petrov}});
    EXPECT_TRUE(StorePhotoOfImport(main(), image(), PhotoOwner{petrov, 1}, jpegOf(Qt::green)));
    EXPECT_EQ(pictures(petrov), 1);
    EXPECT_EQ(image().scalar(QStringLiteral("SELECT photo FROM uph WHERE userid=:u"), {{QStringLiteral("u"), petrov}}).toByteArray(),
              jpegOf(Qt::green));

    const qint64 gone = 1700000009999;
    EXPECT_FALSE(StorePhotoOfImport(main(), image(), PhotoOwner{gone, 0}, jpegOf(Qt::green)));
    EXPECT_FALSE(StorePhotoOfImport(main(), image(), PhotoOwner{gone, 1}, jpegOf(Qt::green)));
    EXPECT_EQ(pictures(gone), 0);
}

TEST_F(PeopleFiles, ExportOfAllPhotos)
{
    EXPECT_EQ(PhotoExportFileName(QStringLiteral("15"), QStringLiteral("Ёлкин"), 42), QStringLiteral("15_yolkin_42.jpg"));
    EXPECT_EQ(PhotoExportFileName(QStringLiteral("../a/b"), QStringLiteral("X"), 1), QStringLiteral("__a_b_x_1.jpg"));
    for (const QString& id : {QStringLiteral("0"), kYolkin, QStringLiteral("555")})
        image().exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (:u, :p)"),
                     {{QStringLiteral("u"), id.toLongLong()}, {QStringLiteral("p"), jpegOf(Qt::red)}});
    QTemporaryDir out;
    const PhotoExportResult r = ExportAllPhotos(main(), image(), out.path());
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"002_yolkin_" + kYolkin + ".jpg"});
}

} // namespace
