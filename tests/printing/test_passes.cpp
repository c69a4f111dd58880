// Pass printing: the variables of a pass, the keys read once, the barcodes, the three built-in
// layouts and their photos, templates that fail, department colours, the preview debounce and
// the stored [badge] settings.
#include "platform/dialogs/messages.h"
#include "platform/report/reportexport.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "printing/passprinting.h"
#include "printing/ui/colorselector.h"
#include "printing/ui/passprintdialog.h"
#include "printing/ui/passprintpage.h"
#include "printingfixture.h"
#include "session/settings.h"

#include "support/childprogram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

using namespace vessar::printing;
using namespace vessar::report;
using vessar::session::SettingKey;
using vessar::session::Settings;

namespace {

// Adds keys, one-person builds and template files to the suite. googletest makes a new fixture
// object for each test, so m_templates begins as an empty folder and only the three built-in
// layouts are listed until a test writes a file.
class Passes : public PrintingSuite {
protected:
    // dn sorts the keys: in the tests below null and 1 make a key the first one, 2 the second.
    // expt counts minutes from midnight, so 570 is 09:30, and -1 leaves the time out.
    static void addKey(qint64 id, qint64 person, const QVariant& dn, const QDate& expd, int expt) {
        main().exec(QStringLiteral("insert into fb_key (id,guid,dn,expd,expt) values (:id,:g,:dn,:d,:t)"),
                    {{"id", id}, {"g", person}, {"dn", dn}, {"d", expd}, {"t", expt}});
    }
    static PassPerson ivanov() { return samplePerson(); }
    // photoOf keeps its own copy of the bytes but only the address of the counter, so the int
    // passed as photoReads must live as long as the build is used.
    static PassBuild oneBuild(int layout, const QByteArray& photo, int* photoReads = nullptr) {
        PassBuild b;
        b.layout = layout;
        PassVariables v;
        v.person = ivanov();
        b.people = {v};
        b.colorOf = [](const PassVariables&) { return QColor(Qt::green); };
        b.photoOf = [photo, photoReads](qint64) {
            if (photoReads) ++*photoReads;
            return photo;
        };
        return b;
    }
    QTemporaryDir m_templates;
    QString writeTemplate(const QString& name, const QByteArray& data) {
        QFile f(m_templates.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    }
};

// Gives the first object of that name on the page, or null when it was not placed there. Tests use
// the null to show that a band or picture was hidden.
const PlacedObject* placed(const PreparedReport& r, int page, const char* name) {
    const auto found = r.objectsNamed(page, QString::fromLatin1(name));
    return found.empty() ? nullptr : found.front();
}

} // namespace

TEST_F(Passes, VariablesAnswerFromOneKeyReadOnce) {
    // Key 4294967297 competes with 4294967296 below for first place; the lower number wins, though
    // it is inserted later and has a null dn.
    addKey(0x100000001LL, 1001, 1, QDate(2025, 6, 30), 570);
    // 1 January 1900 stands for no expiry date: keyexpd2 comes out empty, and so does keyexpt2 in
    // spite of the 600 minutes.
    addKey(123, 1001, 2, QDate(1900, 1, 1), 600);
    addKey(0x100000000LL, 1001, QVariant(), QDate(2026, 1, 2), -1); // the lowest of the first kind
    // 1900 - 1440 is 460 minutes, 7 * 60 + 40, which is expected as 07:40 further down.
    addKey(55, 2002, QVariant(), QDate(2024, 3, 4), 1900 - 1440);
    PassVariables v;
    v.person = ivanov();
    v.person.carNumber = QStringLiteral("А123ВС");
    v.keys = ReadPassKeys(main(), 1001, true);
    v.company = QStringLiteral("ООО Ромашка");
    v.phone = QStringLiteral("(495) 000-00-00");
    v.extraLine = 4;
    const std::pair<const char*, const char*> table[] = {
        {"phone", "(495) 000-00-00"}, {"companyname", "ООО Ромашка"}, {"Tabun", "T-7"},
        {"fio", "Иванов Иван Иванович"}, {"LNAME", "Иванов"}, {"fname", "Иван"}, {"sname", "Иванович"},
        {"dolj", "Инженер"}, {"podr", "Отдел"}, {"sv1", "с1"}, {"SV4", "с4"}, {"doppole", "с2"},
        {"carnum", "А123ВС"},
        {"key", "4294967296"}, {"keydec", "4294967296"}, {"keyhex", "0000000100000000"},
        {"keyexpd", "02.01.2026"}, {"keyexpt", ""},
        {"key2", "123"}, {"keyhex2", "000000000000007B"}, {"keyexpd2", ""}, {"keyexpt2", ""},
    };
    for (const auto& [name, expected] : table) EXPECT_EQ(v.value(QString::fromUtf8(name)).toString(), QString::fromUtf8(expected)) << name;
    EXPECT_FALSE(v.value(QStringLiteral("unknown")).isValid());

    // The key above 2^32 with a time: all 16 digits, "09:30".
    main().exec(QStringLiteral("delete from fb_key where id=4294967296"));
    // The variables answer from v.keys and not from the database, so the deletion shows only after
    // the keys are read again. Now 4294967297 is the first key.
    v.keys = ReadPassKeys(main(), 1001, true);
    EXPECT_EQ(v.value(QStringLiteral("keyhex")).toString(), QStringLiteral("0000000100000001"));
    EXPECT_EQ(v.value(QStringLiteral("keyexpd")).toString(), QStringLiteral("30.06.2025"));
    EXPECT_EQ(v.value(QStringLiteral("keyexpt")).toString(), QStringLiteral("09:30"));
    // The pass window knows one key and no vehicle.
    v.cardPage = false;
    v.keys = ReadPassKeys(main(), 2002, false);
    EXPECT_EQ(v.value(QStringLiteral("key")).toString(), QStringLiteral("55"));
    EXPECT_EQ(v.value(QStringLiteral("keyexpt")).toString(), QStringLiteral("07:40"));
    EXPECT_FALSE(v.value(QStringLiteral("key2")).isValid());
    // carNumber is still filled from the start of the test, so it is the cleared cardPage flag
    // that takes the variable away.
    EXPECT_FALSE(v.value(QStringLiteral("carnum")).isValid());
    // No key at all.
    v.keys = ReadPassKeys(main(), 3003, true);
    EXPECT_EQ(v.value(QStringLiteral("key")).toString(), QString());
    // Without a key the variable is empty, yet the bar codes fall back to zero: here a leading 1
    // and the number padded to twelve digits, thirteen in all.
    EXPECT_EQ(BarcodeKeyPlusText(v.keys.first), QStringLiteral("1000000000000"));
    EXPECT_EQ(BarcodeKeyText(v.keys.first), QStringLiteral("0"));
}

TEST_F(Passes, DoppoleFollowsTheExtraLineChoice) {
    PassVariables v;
    v.person = ivanov();
    // The index is the extraLine value: 0 prints nothing, 1 the position, 2 the department, and 3
    // to 6 take props[0] to props[3].
    const char* expected[] = {"", "Инженер", "Отдел", "с1", "с2", "с3", "с4"};
    for (int i = 0; i < 7; ++i) {
        v.extraLine = i;
        EXPECT_EQ(v.value(QStringLiteral("doppole")).toString(), QString::fromUtf8(expected[i])) << i;
    }
}

TEST_F(Passes, BuiltInLayoutsPlaceThePhotoTheirWay) {
    const QByteArray photo = jpeg(markedPhoto());
    const QStringList names = PassLayoutNames(m_templates.path());
    ASSERT_EQ(names.size(), 3);
    {
        SCOPED_TRACE("layout 0: turned clockwise");
        auto rep = PreparePasses(m_templates.path(), names, oneBuild(TwoSided, photo));
        ASSERT_TRUE(rep);
        ASSERT_EQ(rep->pageCount(), 1);
        const auto* pic = placed(*rep, 0, "Picture1");
        ASSERT_TRUE(pic);
        const QImage img = static_cast<const Picture&>(*pic->object).image;
        // A clockwise quarter turn takes pixel (x, y) of the 60 by 80 photo to (79 - y, x). So
        // (70, 10) came from (10, 9) in the red quarter and (10, 10) from (10, 69) in the blue
        // part.
        ASSERT_EQ(img.size(), QSize(80, 60));
        EXPECT_GT(img.pixelColor(70, 10).red(), 200) << "the red top left corner is now top right";
        EXPECT_GT(img.pixelColor(10, 10).blue(), 200);
        EXPECT_EQ(static_cast<const Shape&>(*placed(*rep, 0, "Shape1")->object).fill, QColor(Qt::green));
        EXPECT_EQ(static_cast<const Shape&>(*placed(*rep, 0, "Shape2")->object).fill, QColor(Qt::green));
        EXPECT_TRUE(rep->pageTexts(0).contains(QStringLiteral("# T-7")));
        EXPECT_TRUE(rep->pageTexts(0).contains(QStringLiteral("Иванов")));
    }
    {
        SCOPED_TRACE("layout 1: upright");
        auto rep = PreparePasses(m_templates.path(), names, oneBuild(OneSidedWithPhoto, photo));
        ASSERT_TRUE(rep);
        const auto* pic = placed(*rep, 0, "Picture2");
        ASSERT_TRUE(pic);
        const QImage img = static_cast<const Picture&>(*pic->object).image;
        ASSERT_EQ(img.size(), QSize(60, 80));
        EXPECT_GT(img.pixelColor(10, 10).red(), 200);
        EXPECT_EQ(placed(*rep, 0, "Memo17"), nullptr) << "the band of layout 2 is not shown";
    }
    {
        SCOPED_TRACE("layout 2: no photo read");
        int reads = 0;
        auto rep = PreparePasses(m_templates.path(), names, oneBuild(OneSidedWithoutPhoto, photo, &reads));
        ASSERT_TRUE(rep);
        EXPECT_EQ(reads, 0);
        EXPECT_TRUE(rep->pageTexts(0).contains(QStringLiteral("Иванов")));
        EXPECT_EQ(static_cast<const Shape&>(*placed(*rep, 0, "Shape4")->object).fill, QColor(Qt::green));
    }
    {
        SCOPED_TRACE("no photo: the picture is hidden");
        auto rep = PreparePasses(m_templates.path(), names, oneBuild(OneSidedWithPhoto, QByteArray()));
        ASSERT_TRUE(rep);
        EXPECT_EQ(placed(*rep, 0, "Picture2"), nullptr);
    }
}

TEST_F(Passes, AnUnreadablePhotoNeverPrintsThePreviousPersonsPhoto) {
    vessar::ui::MessageScript script;
    PassBuild b = oneBuild(OneSidedWithPhoto, {});
    PassVariables second = b.people[0];
    second.person.id = 2;
    second.person.lname = QStringLiteral("Петров");
    b.people.push_back(second);
    // Both copies carry id 2, while photoOf below goes by the number of the call and spoils the
    // second one, for Петров. A build that kept photos by id would give the third person the
    // broken bytes again and fail the last picture check.
    b.people.push_back(second);
    b.people.back().person.lname = QStringLiteral("Сидоров");
    const QByteArray good = jpeg(markedPhoto());
    int call = 0;
    b.photoOf = [&](qint64) { return ++call == 2 ? QByteArray("not a picture") : good; };
    auto rep = PreparePasses(m_templates.path(), PassLayoutNames(m_templates.path()), b);
    ASSERT_TRUE(rep);
    ASSERT_EQ(rep->pageCount(), 3);
    EXPECT_NE(placed(*rep, 0, "Picture2"), nullptr);
    EXPECT_EQ(placed(*rep, 1, "Picture2"), nullptr) << "the broken photo is hidden";
    EXPECT_NE(placed(*rep, 2, "Picture2"), nullptr);
    ASSERT_EQ(script.records().size(), 1u) << "told once, after the build";
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("Петров")));
}

TEST_F(Passes, TemplatesThatCannotPrintAreRefusedWithTheirPath) {
    vessar::ui::MessageScript script;
    writeTemplate(QStringLiteral("broken.fr3"), "<TfrxReport><TfrxReportPage");
    writeTemplate(QStringLiteral("nodata.fr3"),
                  R"(<TfrxReport><TfrxReportPage Name="Page1"><TfrxMasterData Name="MasterData7" Height="40">
                     <TfrxMemoView Name="Memo1" Width="100" Height="20" Text="[lname]"/></TfrxMasterData></TfrxReportPage></TfrxReport>)");
    // Written only so that it gets listed, and removed right after: a template that vanishes
    // between listing and printing.
    const QString gone = writeTemplate(QStringLiteral("gone.fr3"), "<TfrxReport/>");
    const QStringList names = PassLayoutNames(m_templates.path());
    // The files follow the built-in layouts in name order, and the numbers 3, 4 and 5 passed below
    // rely on it.
    ASSERT_EQ(names.mid(3), (QStringList{"broken.fr3", "gone.fr3", "nodata.fr3"}));
    QFile::remove(gone);

    EXPECT_FALSE(PreparePasses(m_templates.path(), names, oneBuild(3, {})));
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удалось загрузить файл ") + m_templates.filePath(QStringLiteral("broken.fr3")));
    EXPECT_FALSE(PreparePasses(m_templates.path(), names, oneBuild(4, {})));
    EXPECT_TRUE(script.lastText().contains(gone)) << script.lastText().toStdString();
    // A missing MasterData1 band is not a load failure: the call returns a report with nothing on
    // its page, where the two cases above return null.
    auto empty = PreparePasses(m_templates.path(), names, oneBuild(5, {}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->pageTexts(0).isEmpty()) << "without MasterData1 the report stays empty";
}

TEST_F(Passes, TemplateBarcodesCarryTheKeys) {
    addKey(123, 1001, 1, QDate(1900, 1, 1), -1);
    writeTemplate(QStringLiteral("codes.fr3"),
                  R"(<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="86" PaperHeight="54" LeftMargin="0" TopMargin="0" RightMargin="0" BottomMargin="0">
                     <TfrxMasterData Name="MasterData1" Height="200">
                     <TfrxShapeView Name="Shape1" Width="320" Height="200"/>
                     <TfrxBarCodeView Name="BarCodeKeyPlus" Left="20" Top="20" Width="260" Height="150" BarType="bcCodeEAN13" Text="0"/>
                     </TfrxMasterData></TfrxReportPage></TfrxReport>)");
    PassBuild b = oneBuild(3, {});
    b.barcodes = true;
    b.people[0].keys = ReadPassKeys(main(), 1001, true);
    // Replaces the green of oneBuild with white, as Shape1 covers the area behind the bars and the
    // scanner needs contrast.
    b.colorOf = [](const PassVariables&) { return QColor(Qt::white); };
    auto rep = PreparePasses(m_templates.path(), PassLayoutNames(m_templates.path()), b);
    ASSERT_TRUE(rep);
    const auto* code = placed(*rep, 0, "BarCodeKeyPlus");
    ASSERT_TRUE(code);
    EXPECT_EQ(static_cast<const Barcode&>(*code->object).text, QStringLiteral("1000000000123"));
    const QString png = m_templates.filePath(QStringLiteral("code.png"));
    ASSERT_TRUE(RenderPageImage(*rep, 0, 300).save(png));
    // zbarimg has to be installed where the tests run. With --raw it prints the bare digits
    // without the symbology name, and trimmed() later drops the line end.
    const testsupport::ChildRun zbar = testsupport::RunChild(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    ASSERT_NE(zbar.exitCode, -1) << zbar.errors.toStdString();
    // The thirteenth digit of "1" + twelve digits is no check digit: the first twelve are encoded.
    EXPECT_EQ(QString::fromLatin1(zbar.output).trimmed(), QStringLiteral("1000000000122"));
}

TEST_F(Passes, PassWindowColoursByDepartmentOnlyWhenAsked) {
    vessar::ui::MessageScript script;
    // The settings come before LoadDepartmentColors and the dialogs, which depend on them: the
    // first entry of the colour list is taken from BadgeColor, and layout 1 is the one that
    // carries Shape3.
    Settings::setText(SettingKey::BadgeLayout, QStringLiteral("1"));
    Settings::setText(SettingKey::BadgeColor, QStringLiteral("clYellow"));
    main().exec(QStringLiteral("insert into fb_pod (id,parent,name,color) values (5,1001,'Отдел','clRed')"));
    const DepartmentColors colors = LoadDepartmentColors(main());
    ASSERT_GE(colors.size(), 3u);
    EXPECT_EQ(colors[0].color, QColor(Qt::yellow)) << "people without a department take [badge] color";
    PassPerson inDept = ivanov(), noDept = ivanov();
    noDept.departmentId = QStringLiteral("0");
    struct Case {
        PassSource source;
        bool byDepartment;
        QColor inDept, noDept;
    };
    // Department colours need both the ticked box and a source that supports them. PeopleTable
    // ignores the box, so even the person of department 5 stays yellow; without the box Picker
    // gives yellow to both.
    const Case cases[] = {
        {PassSource::Picker, true, QColor(Qt::red), QColor(Qt::yellow)},
        {PassSource::MassOperation, true, QColor(Qt::red), QColor(Qt::yellow)},
        {PassSource::Picker, false, QColor(Qt::yellow), QColor(Qt::yellow)},
        {PassSource::PeopleTable, true, QColor(Qt::yellow), QColor(Qt::yellow)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.source) * 10 + c.byDepartment);
        PassPrintDialog w(nullptr, m_templates.path());
        w.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(c.byDepartment);
        w.setPeople(c.source, {inDept, noDept}, colors);
        auto* preview = w.onPrint();
        ASSERT_TRUE(preview);
        const auto rep = preview->preview()->report();
        ASSERT_EQ(rep->pageCount(), 2);
        EXPECT_EQ(static_cast<const Shape&>(*placed(*rep, 0, "Shape3")->object).fill, c.inDept);
        EXPECT_EQ(static_cast<const Shape&>(*placed(*rep, 1, "Shape3")->object).fill, c.noDept);
        preview->close();
    }
}

TEST_F(Passes, CardPageFollowsTheInputAfterItIsStillAndStoresBadge) {
    vessar::ui::MessageScript script;
    Settings::setText(SettingKey::BadgeCompany, QStringLiteral("ООО Ромашка"));
    Settings::setText(SettingKey::BadgeLayout, QStringLiteral("2"));
    Settings::setText(SettingKey::BadgeExtraLine, QStringLiteral("9")); // out of range: none
    PassPrintPage page;
    page.templatesDir = m_templates.path();
    QTimer* timer = page.previewTimer();
    const DepartmentColors colors{{QString(), Qt::white}, {QStringLiteral("0"), Qt::white}, {QStringLiteral("5"), Qt::cyan}};
    // Fills the inputs from the settings, picks the colour of the person's department, 5 and so
    // cyan, and starts the timer without building a preview.
    page.loadForPerson(ivanov(), colors);
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("Edit115"))->text(), QStringLiteral("ООО Ромашка"));
    // BadgePhone was not set in this test, so the field shows the default number, which printing
    // later stores like typed text.
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("Edit116"))->text(), QStringLiteral("(000) 000-00-00"));
    // The stored 9 lies outside 0 to 6, so the box falls back to its first entry; onPrint later
    // writes 0 in place of the 9.
    EXPECT_EQ(page.findChild<QComboBox*>(QStringLiteral("ComboBox112"))->currentIndex(), 0);
    EXPECT_EQ(page.findChild<QComboBox*>(QStringLiteral("ComboBox113"))->currentIndex(), 2);
    EXPECT_EQ(page.findChild<ColorSelector*>(QStringLiteral("AdvOfficeColorSelector3"))->color(), QColor(Qt::cyan));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 50) << "the first preview follows at once";
    EXPECT_EQ(page.preview()->pageCount(), 0) << "nothing is built before the timer";

    page.findChild<QLineEdit*>(QStringLiteral("Edit115"))->setText(QStringLiteral("ООО Лютик"));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500) << "typing waits for the input to be still";
    page.findChild<ColorSelector*>(QStringLiteral("AdvOfficeColorSelector3"))->selectColor(Qt::magenta);
    EXPECT_EQ(timer->interval(), 50) << "a colour pick follows quickly";
    // Called directly, so the test needs neither an event loop nor a wait. It stops the timer,
    // builds the preview from the current input and sets the interval back to 500.
    page.onPreviewTimer();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
    ASSERT_EQ(page.preview()->pageCount(), 1);
    EXPECT_TRUE(page.preview()->report()->pageTexts(0).contains(QStringLiteral("ООО Лютик")));

    // A second load for the same selection keeps the operator's input.
    page.loadForPerson(ivanov(), colors);
    // Filling the field again from the settings as set at the start would bring back ООО Ромашка
    // and lose what was typed.
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("Edit115"))->text(), QStringLiteral("ООО Лютик"));

    auto* shown = page.onPrint();
    ASSERT_TRUE(shown);
    shown->close();
    EXPECT_EQ(Settings::text(SettingKey::BadgeCompany), QStringLiteral("ООО Лютик"));
    // The settings hold Qt::magenta, #ff00ff, under its Delphi name clFuchsia. It is the colour
    // picked by hand and not the cyan of the department.
    EXPECT_EQ(Settings::text(SettingKey::BadgeColor), QStringLiteral("clFuchsia"));
    EXPECT_EQ(Settings::text(SettingKey::BadgeExtraLine), QStringLiteral("0"));
    EXPECT_EQ(Settings::text(SettingKey::BadgeLayout), QStringLiteral("2"));
    EXPECT_EQ(Settings::text(SettingKey::BadgePhone), QStringLiteral("(000) 000-00-00"));
    // The pass window starts from what the page stored.
    PassPrintDialog w(nullptr, m_templates.path());
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("ООО Лютик"));
    EXPECT_EQ(w.findChild<ColorSelector*>(QStringLiteral("AdvOfficeColorSelector1"))->color(), QColor(Qt::magenta));
}

TEST_F(Passes, OurSampleTemplatePrintsEverything) {
    vessar::ui::MessageScript script;
    // VESSAR_SOURCE_DIR must be defined by the build as a string literal, because it is joined
    // with the text after it at compile time.
    const QString dir = QStringLiteral(VESSAR_SOURCE_DIR "/templates");
    const QStringList names = PassLayoutNames(dir);
    ASSERT_TRUE(names.contains(QStringLiteral("Пропуск с ключом.fr3")));
    // 1080 minutes are 18 * 60, which gives the 18:00 in the text of the pass below.
    addKey(123, 1001, 1, QDate(2030, 12, 31), 1080);
    // A template is chosen by its place in names. indexOf gives -1 for a name not found, so the
    // ASSERT above has to come first.
    PassBuild b = oneBuild(static_cast<int>(names.indexOf(QStringLiteral("Пропуск с ключом.fr3"))), jpeg(markedPhoto()));
    b.barcodes = true;
    b.people[0].keys = ReadPassKeys(main(), 1001, true);
    b.people[0].company = QStringLiteral("ООО Ромашка");
    auto rep = PreparePasses(dir, names, b);
    ASSERT_TRUE(rep);
    EXPECT_TRUE(script.records().empty()) << "nothing in it goes unprinted";
    const QStringList texts = rep->pageTexts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Иванов Иван Иванович")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ключ 123, до 31.12.2030 18:00")));
    EXPECT_NE(placed(*rep, 0, "Picture1"), nullptr);
}
