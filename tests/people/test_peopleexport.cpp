// Writing people into files on the small register: the text file byte for byte (delimiters, key
// numbers unsigned and in the facility-card form, quoting, photos beside it), no half file after
// a failure, the Excel workbook read back from its sheet and the Word table with an RTF
// reader; the photo import's match rules and the export of all photos.
#include "peoplefixture.h"
#include "picturefixture.h"
#include "people/peopleexport.h"
#include "people/photoimport.h"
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
            // Петров: two keys of access 1, the later one in dn order wins; no access 2.
            "INSERT INTO fb_key (id, guid, cid, dn) VALUES (16777216, 1700000001004, 0, NULL)",
            "INSERT INTO fb_key (id, guid, cid, dn) VALUES (300, 1700000001004, 0, 1)",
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
    r.wiegand = true;
    EXPECT_EQ(lines(text(r, QLatin1Char(';'))),
              (QStringList{"1700000001001;Иванов;iv@x.ru;*error*;000-00077;001-00001;", "1700000001002;Ёлкин;;;;;",
                           "1700000001004;Петров;;000-00300;;;"}.join(QLatin1Char('|'))));
    // Only the surname: no delimiter at all.
    EXPECT_EQ(lines(text(request({ExportSurname}), QLatin1Char(','))), (QStringList{"Ёлкин", "Иванов", "Петров"}.join(QLatin1Char('|'))));
    // A value holding the delimiter or a line break is quoted; others stay as they are.
    main().exec(QStringLiteral("UPDATE fb_usr SET dop1=:d WHERE id=:id"),
                {{QStringLiteral("d"), QStringLiteral("a,\"b\"\nc")}, {QStringLiteral("id"), kPetrov.toLongLong()}});
    EXPECT_EQ(lines(text(request({ExportSurname, ExportDop1, ExportBalance}), QLatin1Char(','))),
              (QStringList{"Ёлкин,100%,0", "Иванов,A,10", "Петров,\"a,\"\"b\"\"\nc\",-5"}.join(QLatin1Char('|'))));
    EXPECT_EQ(lines(text(request({ExportSurname, ExportDop1}), QLatin1Char(';'))),
              (QStringList{"Ёлкин;100%", "Иванов;A", "Петров;\"a,\"\"b\"\"\nc\""}.join(QLatin1Char('|'))));
    main().exec(QStringLiteral("UPDATE fb_usr SET dop1=NULL WHERE id=:id"), {{QStringLiteral("id"), kPetrov.toLongLong()}});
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
