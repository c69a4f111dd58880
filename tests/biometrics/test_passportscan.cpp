// The scan windows on the stand-in kits: a picture file and a scanner recognised in each window
// into the seven texts and both pictures, every kit failure leaving "ОК" disabled, "ОК" into the
// card with each tick combination and the card's save, the settings written only by "ОК", and a
// missing provider library.
#include "passportfixture.h"
#include "people/photoframing.h"
#include "people/ui/photoframingdialog.h"
#include "platform/dialogs/messages.h"
#include "session/settings.h"
#include "support/linkfixture.h"
#include "support/liveprobe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace passporttest;
using namespace vessar::biometrics;
using vessar::db::Params;
using vessar::people::PersonCardView;
using vessar::session::SettingKey;
using vessar::session::Settings;
using vessar::ui::MessageScript;

namespace {

// Bytes that cannot be decoded give a null image of size 0 x 0, so a missing or broken picture
// shows up as a failed size comparison in the caller.
QImage decoded(const QByteArray& bytes)
{
    QImage img;
    img.loadFromData(bytes);
    return img;
}

// The tests take the operator's route: the card's button makes the window, the runner hands that
// window to the test's step, and the card is checked after the step returns. The database helpers
// read the same person, kIvanov, whose card the tests open.
class PassportScan : public PassportSuite {
protected:
    // Opens the kit's window from the card button and runs `step` in it.
    void withWindow(PersonCardView* card, PassportKitKind kind, const std::function<void(PassportScanWindow&)>& step)
    {
        // Without this flag a button that opened no window would skip the whole step, and its
        // expectations would never run while the test still passed.
        bool ran = false;
        // The runner refers to locals of this call, so it has to be replaced before a kit button
        // is pressed again. Each call of withWindow does that, and the missing-library test sets
        // its own runner.
        SetPassportScanRunner([&](PassportScanWindow& w) {
            ran = true;
            step(w);
        });
        auto* button = card->surname->window()->findChild<QToolButton*>(
            kind == PassportKitKind::Reader ? QStringLiteral("AbbyyButton") : QStringLiteral("PassVisButton"));
        // A fatal assertion in a helper returns from the helper alone; the test that called it
        // goes on with its next line.
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(ran);
    }
    static void choose(QComboBox* box, const QString& text)
    {
        // The entry has to match the whole text, case included; otherwise findText gives -1. The
        // check then stops before setCurrentIndex(-1) could clear the selection.
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    QString fbUsr(const char* column)
    {
        // A column name cannot be a bound parameter, so it is put into the statement's text, while
        // the person's id is bound. Pass literal column names from the test here.
        return main().scalar(QStringLiteral("SELECT %1 FROM fb_usr WHERE id=:id").arg(QLatin1String(column)),
                             Params{{QStringLiteral("id"), peopletest::kIvanov}}).toString();
    }
    QByteArray imageOf(const char* table, const char* column)
    {
        // Reads from the image database, where both picture tables are keyed by userid. A person
        // without a row gives empty bytes, which decoded turns into a null image.
        return image().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE userid=:u").arg(QLatin1String(column), QLatin1String(table)),
                              Params{{QStringLiteral("u"), peopletest::kIvanov}}).toByteArray();
    }
};

TEST_F(PassportScan, ReaderRecognisesAFileAndOkFillsTheCardAndItsSave)
{
    MessageScript script;
    // Has to be set before the window opens, since the remembered scanner is looked up when the
    // list is filled. A name missing from the list must fall back to the first entry.
    Settings::setText(SettingKey::AbbyyScanner, QStringLiteral("Снятый с учёта сканер")); // no longer offered
    PersonCardView* card = openCard(peopletest::kIvanov);
    ASSERT_NE(card, nullptr);
    auto* abbyy = card->surname->window()->findChild<QToolButton*>(QStringLiteral("AbbyyButton"));
    ASSERT_NE(abbyy, nullptr);
    EXPECT_EQ(abbyy->toolTip(), QStringLiteral("Abbyy PassportReader"));
    const QString file = passportFile();

    withWindow(card, PassportKitKind::Reader, [&](PassportScanWindow& w) {
        EXPECT_EQ(w.objectName(), QStringLiteral("TForm56"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("ABBYY PassportReader"));
        // The reader's list keeps a scanner without a name as an empty entry, unlike the vision
        // window, and the disk entry stands last.
        EXPECT_EQ(items(w.scanners), (QStringList{QStringLiteral("Сканер документов (симулятор)"), QString(),
                                                  QStringLiteral("Загрузить изображение с диска")}));
        EXPECT_EQ(w.scanners->currentIndex(), 0); // the remembered scanner is gone
        EXPECT_EQ(w.textLabels[3]->text(), QStringLiteral("Место рождения"));
        EXPECT_EQ(items(w.templates).first(), QStringLiteral("Водительское удостоверение [DRIVER_LICENSE]")); // by name
        EXPECT_FALSE(w.okButton->isEnabled());
        EXPECT_FALSE(w.portraitBox->isEnabled());
        choose(w.scanners, QStringLiteral("Загрузить изображение с диска"));
        choose(w.templates, QStringLiteral("Паспорт гражданина [RUS_PASSPORT]"));
        // The answer to the file dialog has to be queued before the scan starts, because the
        // dialog opens inside onScanAndRecognize.
        script.file(file);
        w.onScanAndRecognize();
        EXPECT_EQ(w.texts[0]->text(), QStringLiteral("Солнцева"));
        EXPECT_EQ(w.texts[1]->text(), QStringLiteral("Дарина"));
        EXPECT_EQ(w.texts[2]->text(), QStringLiteral("Игоревна"));
        EXPECT_EQ(w.texts[3]->text(), QStringLiteral("гор. Заречный Северной обл."));
        EXPECT_EQ(w.texts[4]->text(), QStringLiteral("99 07 123456"));
        EXPECT_EQ(w.texts[5]->text(), QStringLiteral("Отделом выдачи документов гор. Заречный"));
        // The longer identifier wins; a field without recognised text still replaces its id.
        EXPECT_EQ(w.texts[6]->text(), QStringLiteral("Солнцева / Дарина Солнцева / 02.09.2015"));
        // The whole page and the portrait cut from it are held apart, each with its own tick, so
        // that either can go to the card without the other.
        EXPECT_EQ(w.documentPicture().size(), QSize(1000, 760));
        EXPECT_EQ(w.portrait().size(), QSize(300, 400));
        EXPECT_TRUE(w.portraitBox->isEnabled());
        EXPECT_TRUE(w.savePhoto->isChecked());
        EXPECT_TRUE(w.saveDocument->isChecked());
        EXPECT_TRUE(w.okButton->isEnabled());
        EXPECT_FALSE(w.documentView->pixmap().isNull());
        EXPECT_EQ(Settings::text(SettingKey::AbbyyTemplate), QStringLiteral("snone")); // only "ОК" writes
        w.onTransfer();
    });
    // The transfer fills the open card and its page marks; the database still holds the old values
    // until the card's own save button is pressed below.
    EXPECT_EQ(card->surname->text(), QStringLiteral("Солнцева"));
    // The fifth text, the document's number, goes to the card's second property. The tick test
    // relies on the same pair when it clears texts[4].
    EXPECT_EQ(card->props[1]->text(), QStringLiteral("99 07 123456"));
    EXPECT_EQ(card->ownPhoto->text(), QStringLiteral("1"));
    EXPECT_TRUE(card->marks[PersonCardView::PagePhoto]->isChecked());
    EXPECT_TRUE(card->marks[PersonCardView::PageDocument]->isChecked());
    EXPECT_TRUE(card->photoDelete->isEnabled());
    // Both choices are remembered by "ОК", but in different forms: the scanner by its displayed
    // text, the template by the code in the brackets without its name.
    EXPECT_EQ(Settings::text(SettingKey::AbbyyScanner), QStringLiteral("Загрузить изображение с диска"));
    EXPECT_EQ(Settings::text(SettingKey::AbbyyTemplate), QStringLiteral("RUS_PASSPORT"));

    panel->cardHost().saveButton->click();
    EXPECT_EQ(fbUsr("lname"), QStringLiteral("Солнцева"));
    EXPECT_EQ(fbUsr("fname"), QStringLiteral("Дарина"));
    // The birthplace, the fourth text, is stored in an additional field of the person and not in a
    // column named after it.
    EXPECT_EQ(fbUsr("dop1"), QStringLiteral("гор. Заречный Северной обл."));
    // The 300 x 400 portrait is brought to the photo frame of 400 x 534 on its way to the card,
    // while the document picture below keeps its size of 1000 x 760.
    EXPECT_EQ(decoded(imageOf("uph", "photo")).size(), QSize(400, 534));
    EXPECT_EQ(decoded(imageOf("udc", "docs")).size(), QSize(1000, 760));

    // The next showing starts empty with the remembered choices.
    withWindow(card, PassportKitKind::Reader, [&](PassportScanWindow& w) {
        EXPECT_EQ(w.scanners->currentText(), QStringLiteral("Загрузить изображение с диска"));
        EXPECT_EQ(w.templates->currentText(), QStringLiteral("Паспорт гражданина [RUS_PASSPORT]"));
        EXPECT_TRUE(w.texts[0]->text().isEmpty());
        EXPECT_FALSE(w.okButton->isEnabled());
    });
}

TEST_F(PassportScan, VisionRecognisesAScanAndAFile)
{
    MessageScript script;
    PersonCardView* card = openCard(peopletest::kIvanov);
    withWindow(card, PassportKitKind::Vision, [&](PassportScanWindow& w) {
        EXPECT_EQ(w.objectName(), QStringLiteral("TForm67"));
        // The scanner without a name is not offered.
        EXPECT_EQ(items(w.scanners),
                  (QStringList{QStringLiteral("Сканер документов (симулятор)"), QStringLiteral("Загрузить изображение с диска")}));
        choose(w.templates, QStringLiteral("Внутренний паспорт РФ"));
        // Entry 0 is the simulated scanner, so no file dialog opens and no answer has to be
        // queued; this is why the script must have no records after the scan.
        w.scanners->setCurrentIndex(0);
        w.onScanAndRecognize();
        EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
        EXPECT_EQ(w.texts[0]->text(), QStringLiteral("Солнцева"));
        EXPECT_EQ(w.texts[3]->text(), QStringLiteral("гор. Заречный Северной обл."));
        EXPECT_EQ(w.texts[4]->text(), QStringLiteral("99 07 123456")); // markers case-blind
        // The unknown marker goes after the flattening, so the blanks before it stay.
        EXPECT_EQ(w.texts[5]->text(), QStringLiteral("Отделом выдачи документов гор. Заречный  "));
        EXPECT_EQ(w.texts[6]->text(), QStringLiteral("Д.р. 14.03.1991"));
        EXPECT_EQ(w.documentPicture().size(), QSize(1000, 760));
        EXPECT_EQ(w.portrait().size(), QSize(300, 400));
        EXPECT_TRUE(w.okButton->isEnabled());

        // A picture file; a later "FirstNameRu" overrides "FirstName".
        passportsim::InventedDocument doc = passportsim::DemoDocument();
        // The order matters: the field is appended behind those of the demo document, whose first
        // name came out as "Дарина" in the scan above, so the later value "Дарья" has to win.
        doc.fields.push_back({QStringLiteral("FirstNameRu"), QStringLiteral("Дарья")});
        script.file(passportFile(doc, QStringLiteral("other.png")));
        choose(w.scanners, QStringLiteral("Загрузить изображение с диска"));
        // The second recognition runs in the same window, so it also shows that new texts replace
        // those of the scan before.
        w.onScanAndRecognize();
        EXPECT_EQ(w.texts[1]->text(), QStringLiteral("Дарья"));
        EXPECT_TRUE(w.okButton->isEnabled());
    });
}

TEST_F(PassportScan, KitFailuresLeaveOkDisabled)
{
    passportsim::InventedDocument tinyPortrait = passportsim::DemoDocument();
    // 90 bytes lie below the limit of 100, so the kit delivers a portrait that the window must
    // treat as none.
    tinyPortrait.portraitBytes = 90;
    // The file is written before the kits are configured, because the third scanner's entry
    // carries its path.
    const QString tinyFile = passportFile(tinyPortrait, QStringLiteral("tiny.png"));
    // The three scanners fail at different stages: the first does not open, the second opens but
    // ends the scan with a code and a message, and the third scans normally and delivers the
    // document with the tiny portrait.
    configureKits(QJsonObject{
        {QStringLiteral("scanners"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("A")}, {QStringLiteral("name"), QStringLiteral("Не открывается")},
                                {QStringLiteral("openError"), true}},
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("B")}, {QStringLiteral("name"), QStringLiteral("Замятый")},
                                {QStringLiteral("scanStatus"), QStringLiteral("E42")},
                                {QStringLiteral("scanMessage"), QStringLiteral("Замятие бумаги")}},
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("C")}, {QStringLiteral("name"), QStringLiteral("Мелкое фото")},
                                {QStringLiteral("document"), tinyFile}}}}});
    // Adds a template that the window offers but recognition cannot use. Its case below runs on
    // the jammed scanner and still expects the template's message, so the template has to be
    // checked before the scan begins.
    main().exec(QStringLiteral("INSERT INTO passvis_tmpls (tmpl_id,tmpl_name,svph,svim) VALUES ('Other','Прочий документ',0,0)"));
    MessageScript script;
    PersonCardView* card = openCard(peopletest::kIvanov);

    struct Case {
        QString scanner, tmpl, file, message;
    };
    // Each case names the last message expected. An empty file means that no answer is queued for
    // the dialog, which then counts as cancelled; for scanner cases it is simply unused.
    const Case vision[] = {
        {QStringLiteral("Не открывается"), QStringLiteral("Внутренний паспорт РФ"), {}, QStringLiteral("Не удалось открыть сканер")},
        {QStringLiteral("Замятый"), QStringLiteral("Внутренний паспорт РФ"), {},
         QStringLiteral("Сканирование не удалось. Код: E42, сообщение: Замятие бумаги")},
        {QStringLiteral("Замятый"), QStringLiteral("Прочий документ"), {}, QStringLiteral("Не удалось получить шаблон")},
        // The file dialog cancelled: the dialog was the last thing shown.
        {QStringLiteral("Загрузить изображение с диска"), QStringLiteral("Внутренний паспорт РФ"), {}, QStringLiteral("Загрузить изображение с диска")},
        {QStringLiteral("Загрузить изображение с диска"), QStringLiteral("Внутренний паспорт РФ"),
         files.filePath(QStringLiteral("missing.png")), QStringLiteral("Не удалось загрузить изображение: ") + files.filePath(QStringLiteral("missing.png"))},
    };
    withWindow(card, PassportKitKind::Vision, [&](PassportScanWindow& w) {
        for (const Case& c : vision) {
            // Drops the messages of the case before, so that lastText cannot be satisfied by an
            // old one.
            script.clear();
            choose(w.scanners, c.scanner);
            choose(w.templates, c.tmpl);
            if (!c.file.isEmpty())
                script.file(c.file);
            w.onScanAndRecognize();
            EXPECT_FALSE(w.okButton->isEnabled()) << c.scanner.toStdString();
            EXPECT_EQ(script.lastText(), c.message) << c.scanner.toStdString();
            // A failed attempt must leave the texts empty as well as the button off, since all the
            // cases run one after another in the same window.
            EXPECT_TRUE(w.texts[0]->text().isEmpty());
        }
        // A portrait of at most 100 bytes is no portrait: the box and its tick stay off.
        choose(w.scanners, QStringLiteral("Мелкое фото"));
        choose(w.templates, QStringLiteral("Внутренний паспорт РФ"));
        w.onScanAndRecognize();
        // A missing portrait does not block the transfer: the texts and the document picture are
        // enough to enable "ОК".
        EXPECT_TRUE(w.okButton->isEnabled());
        EXPECT_TRUE(w.portrait().isNull());
        EXPECT_FALSE(w.portraitBox->isEnabled());
        EXPECT_FALSE(w.savePhoto->isChecked()); // the mapping says 1, but there is nothing to save
        // An insurance certificate never yields a portrait.
        choose(w.templates, QStringLiteral("СНИЛС"));
        script.file(passportFile());
        choose(w.scanners, QStringLiteral("Загрузить изображение с диска"));
        w.onScanAndRecognize();
        EXPECT_TRUE(w.portrait().isNull());
        // What a text slot holds depends on the template: under the passport the fourth one was
        // the birthplace, here it takes a number.
        EXPECT_EQ(w.texts[3]->text(), QStringLiteral("123456"));
    });

    // ABBYY: a scan failing with a code, a cancelled dialog, then an empty template list.
    withWindow(card, PassportKitKind::Reader, [&](PassportScanWindow& w) {
        script.clear();
        choose(w.scanners, QStringLiteral("Замятый"));
        w.onScanAndRecognize();
        EXPECT_EQ(script.lastText(), QStringLiteral("Сканирование не удалось. Код: E42, сообщение: Замятие бумаги"));
        EXPECT_FALSE(w.okButton->isEnabled());
        script.clear();
        choose(w.scanners, QStringLiteral("Загрузить изображение с диска"));
        w.onScanAndRecognize();
        // Cancelling the file dialog is the operator's choice and not a failure, so no error may
        // be shown, although the button stays off.
        EXPECT_TRUE(script.texts().filter(QStringLiteral("Ошиб")).isEmpty());
        EXPECT_FALSE(w.okButton->isEnabled());
    });
    // The card stays open while the templates are deleted. The window reads its list again at the
    // next showing, so the list comes up empty and the scan stops for want of a template.
    main().exec(QStringLiteral("DELETE FROM abbyy_tmpls"));
    withWindow(card, PassportKitKind::Reader, [&](PassportScanWindow& w) {
        w.onScanAndRecognize();
        EXPECT_EQ(script.lastText(), QStringLiteral("Не выбран шаблон"));
        EXPECT_FALSE(w.okButton->isEnabled());
    });
    // Closing without "ОК" remembers nothing.
    EXPECT_EQ(Settings::text(SettingKey::PassVisScanner), QStringLiteral("snone"));
    // Both kits have been used and closed by now without a transfer, so both settings must still
    // read as never set.
    EXPECT_EQ(Settings::text(SettingKey::AbbyyScanner), QStringLiteral("snone"));
}

TEST_F(PassportScan, ReaderEngineFailureAndMissingProvider)
{
    MessageScript script;
    PersonCardView* card = openCard(peopletest::kIvanov);
    // No library: the button says so and no window is made; the next press tries again.
    SetPassportLibraryPath(PassportKitKind::Reader, files.filePath(QStringLiteral("nolib.so")));
    bool shown = false;
    // withWindow cannot be used here, because it fails when no window appears. This runner just
    // records whether one did, and it serves for both buttons.
    SetPassportScanRunner([&](PassportScanWindow&) { shown = true; });
    card->surname->window()->findChild<QToolButton*>(QStringLiteral("AbbyyButton"))->click();
    EXPECT_FALSE(shown);
    EXPECT_EQ(script.lastText(), QStringLiteral("ОШИБКА: Библиотека для работы с ABBYY PassportReader не установлена"));
    // A PassportVision service that does not start counts as a missing library.
    configureKits(QJsonObject{{QStringLiteral("serviceError"), QStringLiteral("нет лицензии")},
                              {QStringLiteral("engineError"), QStringLiteral("движок не найден")}});
    // The configuration carries two errors, but this button meets the service error alone; the
    // engine error waits for the reader's window below.
    card->surname->window()->findChild<QToolButton*>(QStringLiteral("PassVisButton"))->click();
    EXPECT_FALSE(shown);
    EXPECT_EQ(script.lastText(), QStringLiteral("ОШИБКА: Библиотека для работы с PassportVision не установлена"));

    // The ABBYY engine failing to start: its message, a window without scanners or disk entry.
    SetPassportLibraryPath(PassportKitKind::Reader, QStringLiteral(PASSPORTSIM_LIBRARY));
    // The reader's real library path is back, so this press gets as far as the engine. Its error
    // must be reported without keeping the window from opening.
    withWindow(card, PassportKitKind::Reader, [&](PassportScanWindow& w) {
        EXPECT_TRUE(script.contains(QStringLiteral("EEngineStart ERROR : движок не найден")));
        EXPECT_EQ(w.scanners->count(), 0);
        // Without the engine the label keeps a placeholder, where a working kit shows "Место
        // рождения".
        EXPECT_EQ(w.textLabels[3]->text(), QStringLiteral("Поле1"));
        // With no scanner to choose, pressing scan must do no harm: the call returns and "ОК"
        // stays disabled.
        w.onScanAndRecognize();
        EXPECT_FALSE(w.okButton->isEnabled());
    });
}

TEST_F(PassportScan, OkByTickCombinations)
{
    MessageScript script;
    // Doubles the photo frame for this test: 400 x 534 becomes 800 x 1068, the size expected after
    // the transfer below.
    vessar::session::state().setPhotoSizeFactor(2);
    PersonCardView* card = openCard(peopletest::kIvanov);
    const QString file = passportFile();
    // Brings a newly opened window to a finished recognition. Each showing starts empty, so every
    // step below has to run it again, and the file answer is queued anew each time.
    auto recognise = [&](PassportScanWindow& w) {
        choose(w.scanners, QStringLiteral("Загрузить изображение с диска"));
        choose(w.templates, QStringLiteral("Паспорт гражданина [RUS_PASSPORT]"));
        script.file(file);
        w.onScanAndRecognize();
        ASSERT_TRUE(w.okButton->isEnabled());
    };
    // Taken once before the first transfer. The document bytes serve as the reference for two
    // steps, since neither of them may touch the document.
    const QByteArray photoBefore = card->photoBytes();
    const QByteArray documentBefore = card->documentBytes();

    // Neither tick: the seven texts only.
    withWindow(card, PassportKitKind::Reader, [&](PassportScanWindow& w) {
        recognise(w);
        w.savePhoto->setChecked(false);
        w.saveDocument->setChecked(false);
        w.texts[4]->clear(); // an empty text empties the card's property too
        w.onTransfer();
    });
    EXPECT_EQ(card->patronymic->text(), QStringLiteral("Игоревна"));
    EXPECT_TRUE(card->props[1]->text().isEmpty());
    EXPECT_EQ(card->photoBytes(), photoBefore);
    EXPECT_EQ(card->documentBytes(), documentBefore);
    EXPECT_FALSE(card->marks[PersonCardView::PagePhoto]->isChecked());

    // The photo only, processed in the framing window: the whole framing at 800 x 1068.
    withWindow(card, PassportKitKind::Reader, [&](PassportScanWindow& w) {
        recognise(w);
        w.saveDocument->setChecked(false);
        // Stands in for running the framing dialog: it applies the framing at once, as an operator
        // who accepts the proposed frame would.
        w.runFraming = [](vessar::people::PhotoFramingDialog& d) {
            EXPECT_EQ(d.target, vessar::people::FramingTarget::AbbyyPassport);
            d.onApply();
        };
        // The processed portrait has to exist before the transfer, which then takes it in place of
        // the one from the kit.
        w.onProcessPortrait();
        EXPECT_TRUE(w.portraitProcessed());
        w.onTransfer();
    });
    EXPECT_EQ(decoded(card->photoBytes()).size(), QSize(800, 1068));
    EXPECT_EQ(card->documentBytes(), documentBefore);

    // The document only, from the ticks the mapping gave.
    withWindow(card, PassportKitKind::Reader, [&](PassportScanWindow& w) {
        recognise(w);
        w.savePhoto->setChecked(false);
        w.onTransfer();
    });
    // The size factor of 2 affects the photo alone; the document still arrives at 1000 x 760.
    EXPECT_EQ(decoded(card->documentBytes()).size(), QSize(1000, 760));
    EXPECT_TRUE(card->marks[PersonCardView::PageDocument]->isChecked());
}

} // namespace

// A kit that takes 3 s per recognition: the window keeps turning meanwhile (a live frame sent
// during the scan is handled before it ends) and the texts and the messages are those of a quick
// kit, in each window.
TEST_F(PassportScan, ASlowKitLeavesTheWindowTurning)
{
    // The simulated server has to be running and logged in before the probe opens, because the
    // probe needs that link to send its live frame.
    auto sim = linktest::startLoggedIn();
    testsupport::LiveProbe probe(*sim);
    ASSERT_TRUE(probe.open());
    QJsonObject config;
    // Three seconds per recognition leave ample time for a frame sent at the start to arrive while
    // the kit is still working.
    config.insert(QStringLiteral("recognizeMs"), 3000);
    configureKits(config);
    MessageScript script;
    PersonCardView* card = openCard(peopletest::kIvanov);
    for (PassportKitKind kind : {PassportKitKind::Reader, PassportKitKind::Vision}) {
        // The loop body is shared, so this names the kit in any failure message.
        SCOPED_TRACE(kind == PassportKitKind::Reader ? "reader" : "vision");
        withWindow(card, kind, [&](PassportScanWindow& w) {
            choose(w.templates, kind == PassportKitKind::Reader ? QStringLiteral("Паспорт гражданина [RUS_PASSPORT]")
                                                                : QStringLiteral("Внутренний паспорт РФ"));
            // The scanner entry avoids the file dialog, so the probe measures the kit's work and
            // not a wait for an answer.
            w.scanners->setCurrentIndex(0);
            const auto live = probe.run(QStringLiteral("passport scan with a 3 s kit"), testsupport::LiveProbe::atOnce(),
                                        [&] { w.onScanAndRecognize(); });
            // The frame has to be handled before onScanAndRecognize returns. If recognition
            // blocked the event loop, the frame would wait until afterwards and no ticks would be
            // counted.
            EXPECT_TRUE(live.frameHandledDuring);
            EXPECT_GT(live.ticksDuring, 0);
            // Events handled in the middle of the scan must not disturb its result: the values
            // below are those of a quick kit, with no message shown.
            EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
            EXPECT_EQ(w.texts[0]->text(), QStringLiteral("Солнцева"));
            EXPECT_EQ(w.texts[1]->text(), QStringLiteral("Дарина"));
            EXPECT_EQ(w.portrait().size(), QSize(300, 400));
            EXPECT_TRUE(w.okButton->isEnabled());
        });
        PassportScanWindow::releaseAll();
    }
    linktest::resetLink();
}
