// Capture into the person card's Hikvision tab: the photo and template texts, the pasted
// template's checks, the capture dialogs against the simulated terminals, and the tab's load,
// edits and what the card's save writes from it.
#include "biometrics/hikvisionterminals.h"
#include "biometrics/terminaltaskwait.h"
#include "biometrics/ui/hikvisioncardtab.h"
#include "biometrics/ui/terminalcapturedialog.h"
#include "people/personcard.h"
#include "people/personterminals.h"
#include "platform/dialogs/messages.h"
#include "serversim/terminal_behaviour.h"
#include "support/qstringprint.h"
#include "terminaltestsupport.h"
#include "test_hikvisionpage_suite.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

// Encodes a one-colour picture of the given size in memory. The callers check bytes or dimensions,
// not the colour.
QByteArray jpeg(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0x40, 0x80, 0xC0));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return bytes;
}

} // namespace

// Sends a photo through the simulator's text form and back through DecodePhotoText. The form is
// eight digits, then two hexadecimal digits per photo byte: "00000002FFD9" is the two bytes FF D9.
TEST(TerminalCaptureTexts, PhotoTextKeepsEveryPair)
{
    const QByteArray photo = jpeg(48, 64);
    const QString text = serversim::TerminalBehaviour::PhotoText(photo);
    const auto decoded = DecodePhotoText(text);
    // Asserted rather than expected, because the next check dereferences the optional.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, photo); // the last pair (the JPEG's end marker) included
    EXPECT_EQ(DecodePhotoText(QStringLiteral("00000002FFD9")).value(), QByteArray::fromHex("FFD9"));
    // In order: no text, the eight digits without data, a pair missing its second digit, and a
    // last pair that is not hexadecimal.
    for (const char* bad : {"", "00000002", "00000002FFD", "00000002FFZZ"})
        EXPECT_FALSE(DecodePhotoText(QString::fromLatin1(bad))) << bad;
}

// Checks the length limit, the change to capitals and the removal of blanks. 60 and 61 digits are
// refused and 62 are taken, so 62 is the shortest accepted length tested here.
TEST(TerminalCaptureTexts, PastedTemplates)
{
    const QString hex62 = QString(62, QLatin1Char('a'));
    // The fourth text is 60 digits plus "ZZ", long enough at 62 characters and refused for its
    // content. The last one leaves 4 + 60 = 64 digits once its blanks are gone.
    const struct {
        QString text;
        QString taken; // empty: refused
    } cases[] = {
        {hex62, hex62.toUpper()},
        {QString(60, QLatin1Char('A')), {}},
        {QString(61, QLatin1Char('A')), {}},
        {QString(60, QLatin1Char('A')) + QStringLiteral("ZZ"), {}},
        // Blanks and line breaks of a copied text go; what is left counts.
        {QStringLiteral(" 0102 \r\n") + QString(60, QLatin1Char('F')) + QStringLiteral("\n"),
         QStringLiteral("0102") + QString(60, QLatin1Char('F'))},
    };
    for (const auto& c : cases) {
        const PastedTemplate p = CheckPastedTemplate(c.text);
        EXPECT_EQ(p.hex, c.taken) << c.text.toStdString();
        // Holds the rule that a result carries either digits or a reason: a taken text has an
        // empty refusal, a refused one has empty hex.
        EXPECT_EQ(p.refusal.isEmpty(), !c.taken.isEmpty()) << c.text.toStdString();
    }
    // This text has the accepted length, so the reason given has to be the non-hexadecimal
    // characters and not the size.
    EXPECT_TRUE(CheckPastedTemplate(QString(60, QLatin1Char('A')) + QStringLiteral("ZZ")).refusal.contains(QStringLiteral("шестнадцатеричных")));
}

namespace {

const QString kPerson = QStringLiteral("1700000001001");

// Gives each test a tab on a bare page widget, without the person card around it, and three
// terminals of different kinds to choose from.
class TerminalCapture : public hikvisiontest::HikvisionSuite {
protected:
    void SetUp() override
    {
        HikvisionSuite::SetUp();
        // The tables have to exist before the terminals are inserted below.
        CreateMissingHikvisionTables(Main(), Image());
        // The last value goes into flag1 and decides which capture dialog lists the terminal: 0 is
        // offered for faces and fingers, 1 for fingers and 2 for faces. Each dialog therefore
        // shows two of the three.
        for (auto [name, ip, port, kind] : {std::tuple{"Вход", terminaltest::kIp1, 80, 0}, std::tuple{"Лицо", terminaltest::kIp2, 8000, 2},
                                            std::tuple{"Палец", QStringLiteral("10.0.0.23"), 80, 1}})
            Main().exec(QStringLiteral("INSERT INTO HIKVISION_BIO_DVS (name, ip, port, flag1) VALUES (:n, :i, :p, :k)"),
                        {{QStringLiteral("n"), QString::fromUtf8(name)}, {QStringLiteral("i"), ip}, {QStringLiteral("p"), port},
                         {QStringLiteral("k"), kind}});
        // Without this a stored main photo could make the missing-photo check of
        // FaceFromTheMainPhoto fail.
        Image().exec(QStringLiteral("DELETE FROM uph"));
        page = std::make_unique<QWidget>();
        // The tab is looked up through its page, so the page is created first. The pointer kept
        // here is a plain one that the fixture does not delete.
        tab = HikvisionCardTab::ofPage(page.get());
        // 10 s of the fast clock (2 s), so a capture that never ends is over soon.
        tab->faceDialog()->timeoutMs = 10000;
        tab->fingerDialog()->timeoutMs = 10000;
    }
    void TearDown() override { page.reset(); }
    static void waitFor(TerminalCaptureDialog* d)
    {
        // qWaitFor keeps processing events, so the server's answer can reach the dialog meanwhile.
        // Its 5 s exceed the 2 s in which the shortened capture timeout ends, so a capture without
        // an answer still finishes inside this wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d->wait->isRunning(); }, 5000));
    }
    std::unique_ptr<QWidget> page;
    HikvisionCardTab* tab = nullptr;
};

} // namespace

TEST_F(TerminalCapture, FaceFromATerminal)
{
    terminaltest::SimWithTerminals s;
    MessageScript script;
    tab->load(kPerson);
    int shows = 0;
    // Plays the user's part in place of a shown dialog: it works the dialog's controls and returns
    // its result to the tab. The lambda stays set for later calls and holds references to this
    // test's locals.
    tab->runDialog = [&](QDialog* d) {
        auto* dialog = static_cast<TerminalCaptureDialog*>(d);
        ++shows;
        // Faces come from the terminals that have a camera, by name.
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm80"));
        EXPECT_EQ(dialog->terminalBox->count(), 2);
        EXPECT_EQ(dialog->terminalBox->itemText(0), QStringLiteral("Вход"));
        EXPECT_FALSE(dialog->useButton->isEnabled());
        // The second entry is chosen so that the address check after the dialog proves the request
        // follows the selection.
        dialog->terminalBox->setCurrentIndex(1);
        dialog->onStart();
        waitFor(dialog);
        // The button was off before the start, so it is the arrived photo that enables it.
        EXPECT_TRUE(dialog->useButton->isEnabled());
        EXPECT_EQ(dialog->photo.size(), QSize(480, 640));
        dialog->onUsePhoto();
        return dialog->result();
    };
    tab->onFaceFromTerminal();
    EXPECT_EQ(shows, 1);
    // The last recorded request must name the terminal picked in the box, kIp2.
    EXPECT_EQ(s.sim->requestsOf(QStringLiteral("hikvision")).last().value("ip").toString(), terminaltest::kIp2);
    EXPECT_EQ(tab->face().size(), QSize(480, 640));
    EXPECT_TRUE(tab->faceChanged->isChecked());
    EXPECT_TRUE(tab->faceAccess->isEnabled());
    EXPECT_TRUE(tab->faceUnsaved());

    // A photo text that is no picture leaves the tab as it was.
    const QImage before = tab->face();
    // Four bytes, the JPEG start and end markers with nothing between them. The text itself is
    // well formed, so the refusal has to come from the picture step.
    s.terminals->setScript(QStringLiteral("getface"), serversim::TerminalBehaviour::Script::OkParams,
                           QStringLiteral("00000004FFD8FFD9"));
    tab->runDialog = [&](QDialog* d) {
        auto* dialog = static_cast<TerminalCaptureDialog*>(d);
        dialog->onStart();
        waitFor(dialog);
        EXPECT_EQ(script.lastText(), QStringLiteral("Некорректный размер фотографии"));
        // Off again, although the first capture of this test had enabled it: a photo from an
        // earlier capture does not stay usable.
        EXPECT_FALSE(dialog->useButton->isEnabled());
        dialog->onUsePhoto(); // closes without a photo
        return dialog->result();
    };
    tab->onFaceFromTerminal();
    EXPECT_EQ(tab->face(), before);
}

// Runs one successful capture for finger 7, then four failing ones for finger 2, and last a
// capture that is broken off by closing the dialog.
TEST_F(TerminalCapture, FingerFromATerminalAndItsFailures)
{
    terminaltest::SimWithTerminals s;
    MessageScript script;
    tab->load(kPerson);
    tab->runDialog = [&](QDialog* d) {
        auto* dialog = static_cast<TerminalCaptureDialog*>(d);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm81"));
        EXPECT_EQ(dialog->terminalBox->count(), 2); // the face-only terminal has no reader
        // Fingers count from 1 and the arrows from 0, so finger 7 shows arrows[6]. isVisibleTo
        // asks about visibility relative to the dialog, which works although the dialog itself is
        // not on the screen.
        for (int i = 0; i < 10; ++i) // only the chosen finger's arrow
            EXPECT_EQ(dialog->arrows[i]->isVisibleTo(dialog), i + 1 == dialog->finger) << i;
        dialog->onStart();
        waitFor(dialog);
        // Unlike the face dialog there is no separate step to use the result: what the finished
        // capture left as the result goes back to the tab.
        return dialog->result();
    };
    tab->onFingerClicked(7);
    // The finger number travels to the server as text in param2.
    EXPECT_EQ(s.sim->requestsOf(QStringLiteral("hikvision")).last().value("param2").toString(), QStringLiteral("7"));
    EXPECT_EQ(tab->templateText(7).size(), 1024);
    EXPECT_TRUE(tab->fingersChanged());
    // Slot 6 belongs to finger 7, as the slots count from 0.
    EXPECT_TRUE(tab->fingerSlots[6]->property("taken").toBool());

    // The order of the rows matters, because the loop gives the third one its own answer text by
    // position.
    const struct {
        serversim::TerminalBehaviour::Script script;
        const char* message;
    } failures[] = {
        {serversim::TerminalBehaviour::Script::Failure, "lib_error"},
        {serversim::TerminalBehaviour::Script::OkParams, "Некорректный размер"},
        {serversim::TerminalBehaviour::Script::OkParams, "Некорректный размер"}, // with "XYZ", not hexadecimal
        {serversim::TerminalBehaviour::Script::Never, "Превышен интервал ожидания для запроса"},
    };
    int round = 0;
    for (const auto& f : failures) {
        // The second and third rows expect the same message, so without clearing, the third could
        // pass on the text left by the second.
        script.clear();
        // round is 0, 1, 2, 3 over the rows, so "XYZ" goes with the third one and the others pass
        // no text.
        s.terminals->setScript(QStringLiteral("getfinger"), f.script, round++ == 2 ? QStringLiteral("XYZ") : QString());
        // Uses the runDialog set above, which starts the capture and waits for its end.
        tab->onFingerFromTerminal(2);
        EXPECT_TRUE(script.lastText().contains(QString::fromUtf8(f.message))) << script.lastText().toStdString();
        // Finger 2 had no template before, so a failed capture must not leave one behind.
        EXPECT_TRUE(tab->templateText(2).isEmpty());
    }

    // Closing the dialog during a capture drops the request and ends the busy cursor.
    s.terminals->setScript(QStringLiteral("getfinger"), serversim::TerminalBehaviour::Script::Never);
    // Driven directly and not through runDialog, whose lambda would wait for the capture to end.
    // prepare comes before onStart, and the unanswered request keeps the capture running for the
    // checks.
    TerminalCaptureDialog* d = tab->fingerDialog();
    d->prepare();
    d->onStart();
    EXPECT_TRUE(d->wait->isRunning());
    EXPECT_TRUE(QApplication::overrideCursor());
    d->reject();
    EXPECT_FALSE(d->wait->isRunning());
    // The override cursor belongs to the whole application, so one left behind would outlast the
    // dialog.
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_TRUE(d->panel->isEnabled());
}

// Follows one person through load, paste, copy, delete and save, then loads again to compare the
// tab with the written rows.
TEST_F(TerminalCapture, TabLoadEditsAndWhatTheSaveWrites)
{
    MessageScript script;
    vessar::session::state().workstation().ModuleHikvision = true;
    const QByteArray stored = jpeg(480, 640);
    // The face is stored with ACT 0 and the finger with ACT 1, so a load that mixed up the two
    // access boxes would be noticed.
    Image().exec(QStringLiteral("INSERT INTO HIKVISION_FACES (USERID, FACE, ACT) VALUES (:u, :f, 0)"),
                 {{QStringLiteral("u"), kPerson}, {QStringLiteral("f"), stored}});
    // The two bytes appear in the tab as "0AFF". Four digits would be refused when pasted, but a
    // stored template is shown as it is.
    Image().exec(QStringLiteral("INSERT INTO HIKVISION_FINGERS (USERID, FINGER, FINGERNUM, ACT) VALUES (:u, :f, 3, 1)"),
                 {{QStringLiteral("u"), kPerson}, {QStringLiteral("f"), QByteArray::fromHex("0AFF")}});
    tab->load(kPerson);
    EXPECT_FALSE(tab->face().isNull());
    EXPECT_FALSE(tab->faceAccess->isChecked());
    EXPECT_TRUE(tab->faceAccess->isEnabled());
    EXPECT_EQ(tab->templateText(3), QStringLiteral("0AFF"));
    EXPECT_TRUE(tab->fingerAccess->isChecked());
    // Filling the tab from the database must not count as an edit.
    EXPECT_FALSE(tab->faceUnsaved());

    // Pasting: a refusal says why; a template is taken.
    script.text(QStringLiteral("12 34"));
    tab->onPasteFinger(5);
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Загрузить отпечаток"));
    EXPECT_TRUE(tab->templateText(5).isEmpty());
    EXPECT_FALSE(tab->fingersChanged());
    script.text(QString(64, QLatin1Char('b')));
    tab->onPasteFinger(5);
    EXPECT_EQ(tab->templateText(5), QString(64, QLatin1Char('B')));
    // Copying offers the text; deleting frees the slot.
    script.clear();
    tab->onCopyFinger(5);
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Fingerprint"));
    tab->onDeleteFinger(3);
    EXPECT_TRUE(tab->templateText(3).isEmpty());
    EXPECT_TRUE(tab->fingerAccess->isChecked()); // unchanged

    // The access switch alone is an unsaved face change: no synchronisation before the save.
    tab->faceAccess->setChecked(true);
    script.clear();
    tab->onSync();
    EXPECT_EQ(script.lastText(), QStringLiteral("Необходимо сохранить изменения перед началом синхронизации"));

    // The test does the card's part here: the tab fills the structure, and the write functions
    // then store it.
    vessar::people::PersonSave save;
    tab->contributeToSave(save);
    // The picture was not replaced; the access box alone is enough to put a face entry into the
    // save.
    ASSERT_EQ(save.faces.size(), 1);
    ASSERT_TRUE(save.hikvisionFingers);
    for (const auto& f : save.faces)
        vessar::people::WriteFace(Image(), kPerson, f);
    vessar::people::WriteHikvisionFingers(Image(), kPerson, *save.hikvisionFingers);
    EXPECT_EQ(Image().scalar(QStringLiteral("SELECT ACT FROM HIKVISION_FACES WHERE USERID=:u"), {{QStringLiteral("u"), kPerson}}).toInt(), 1);
    // One row remains because finger 3 is gone and finger 5 is new. Two rows would mean the
    // deletion was lost.
    EXPECT_EQ(Image().scalar(QStringLiteral("SELECT count(*) FROM HIKVISION_FINGERS WHERE USERID=:u"), {{QStringLiteral("u"), kPerson}}).toInt(), 1);

    // Read back, the tab shows what was written.
    tab->load(kPerson);
    EXPECT_TRUE(tab->faceAccess->isChecked());
    EXPECT_EQ(tab->templateText(5), QString(64, QLatin1Char('B')));
    EXPECT_TRUE(tab->templateText(3).isEmpty());

    // Deleting the face: the box unticked and disabled; an empty view gives nothing to delete.
    tab->onDeleteFace();
    EXPECT_TRUE(tab->face().isNull());
    EXPECT_FALSE(tab->faceAccess->isEnabled());
    EXPECT_TRUE(tab->faceChanged->isChecked());
    // Cleared by hand, so that the second delete, with no face left in the view, can be seen not
    // to set the mark again.
    tab->faceChanged->setChecked(false);
    tab->onDeleteFace();
    EXPECT_FALSE(tab->faceChanged->isChecked());
}

TEST_F(TerminalCapture, FaceFromTheMainPhoto)
{
    MessageScript script;
    tab->load(kPerson);
    tab->onFaceFromMainPhoto();
    EXPECT_EQ(script.lastText(), QStringLiteral("Основная фотография отсутствует"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(tab->face().isNull());

    // The row is added after the tab was loaded, so the second call has to look the photo up
    // afresh. Enlarged 1.2 times, 400 x 534 becomes 480 x 640.8, and the tab is expected to hold
    // exactly 480 x 640.
    Image().exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (:u, :p)"),
                 {{QStringLiteral("u"), kPerson}, {QStringLiteral("p"), jpeg(400, 534)}});
    tab->onFaceFromMainPhoto();
    EXPECT_EQ(tab->face().size(), QSize(480, 640));
    EXPECT_TRUE(tab->faceChanged->isChecked());
    EXPECT_TRUE(tab->faceAccess->isEnabled());
}
