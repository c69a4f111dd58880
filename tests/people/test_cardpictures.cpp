// The person card's picture actions and the users section's file buttons as the operator uses
// them: a photo framed from a file and saved with the card, a scan taken into the document page
// (and "ОК" without a scan leaving the document alone), a cleared document removed by the save,
// and the toolbar buttons wired to their windows.
#include "peoplefixture.h"
#include "picturefixture.h"
#include "sanefixture.h"
#include "people/ui/cardpictureactions.h"
#include "people/ui/peoplehooks.h"
#include "people/ui/peopleimportdialog.h"
#include "people/ui/peopletransfers.h"
#include "people/ui/personcardview.h"
#include "people/ui/photoframingdialog.h"
#include "people/ui/scandialog.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/userstablequeries.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vessar::people;
using namespace peopletest;
using vessar::db::Params;
using vessar::ui::MessageScript;

namespace {

// Bytes that are no picture give a null QImage with an empty size, so the size and isNull checks
// fail on them instead of crashing.
QImage decoded(const QByteArray& bytes)
{
    QImage img;
    img.loadFromData(bytes);
    return img;
}

// Runs `step` on the modal window once it is up (the action under test opens it with exec()).
template <typename Window>
void whenModal(std::function<void(Window*)> step)
{
    // The zero timer fires inside the event loop that exec() starts, so whenModal has to be called
    // before the click that opens the window. The step must close the window itself, or exec()
    // does not return and the test hangs.
    QTimer::singleShot(0, [step] {
        auto* w = qobject_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        step(w);
    });
}

// Unlike the suites on shared databases, every test here builds its own pair, filled with the
// register, so saved photos and documents cannot reach the next test.
class CardPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbs = std::make_unique<testsupport::TestDatabases>(false, registerSql());
        testsupport::UseTestSession(*dbs, settings.path());
        vessar::session::OpenMainConnections(dbs->mainParams(), dbs->imageParams());
        auto& ws = vessar::session::state().workstation();
        // Both values are set explicitly, so no test depends on what the session held before. An
        // empty filter leaves every department in view, and TarvelpromMode being off is what the
        // check of the hidden saveAllPhotos button relies on.
        ws.DepartmentFilter.clear();
        ws.TarvelpromMode = false;
        // The seeded document is 50 by 70 pixels. It gives the document test something to keep,
        // replace and delete; no photo is seeded.
        image().exec(QStringLiteral("INSERT INTO udc (userid,docs) VALUES (:u,:p)"),
                     Params{{QStringLiteral("u"), kIvanov}, {QStringLiteral("p"), jpegOf(Qt::green, 50, 70)}});
        UseSaneTestDevice();
    }
    void TearDown() override
    {
        // The order matters: the panel works on the main connections, and these are open on the
        // databases, so each goes before what it uses.
        panel.reset();
        vessar::session::CloseMainConnections();
        dbs.reset();
    }
    vessar::db::Session& image() { return vessar::session::pFIBDatabase2(); }

    // The card and the transfers are registered before the panel is built. The panel is also
    // shown, since isVisible() is false for every child of a hidden window. The card timer's slot
    // is called directly, so the test does not wait for the timer.
    PersonCardView* openCard(const QString& personId)
    {
        RegisterPersonCard();
        RegisterPeopleTransfers();
        panel = std::make_unique<UsersSectionPanel>();
        panel->resize(1400, 900);
        panel->show();
        panel->OpenSection();
        panel->editPanelButton->setChecked(true);
        panel->onEditPanelButton();
        auto* grid = panel->table()->grid();
        grid->SetRow(grid->FindRow(ColId, personId));
        panel->onCardTimer();
        return PersonCardView::of(panel->cardHost());
    }
    QByteArray storedDocument()
    {
        return image().scalar(QStringLiteral("SELECT docs FROM udc WHERE userid=:u"), Params{{QStringLiteral("u"), kIvanov}}).toByteArray();
    }

    QTemporaryDir settings;
    QTemporaryDir files;
    std::unique_ptr<testsupport::TestDatabases> dbs;
    std::unique_ptr<UsersSectionPanel> panel;
};

TEST_F(CardPictures, FramedPhotoGoesIntoTheCardAndItsSave)
{
    MessageScript script;
    PersonCardView* card = openCard(kIvanov);
    ASSERT_NE(card, nullptr);
    // Widgets on a page that is not current are never visible, so without this switch the check of
    // saveAllPhotos would pass for the wrong reason.
    panel->cardHost().pager->setCurrentIndex(PersonCardView::PagePhoto);
    const CardPictureButtons b = cardPictureButtons(card);
    ASSERT_NE(b.loadPhoto, nullptr);
    EXPECT_FALSE(b.saveAllPhotos->isVisible()); // the Tarvelprom edition only
    const QString file = files.filePath(QStringLiteral("face.jpg"));
    // A landscape picture goes in and a portrait of 400 by 534 is expected out, so the size proves
    // that the card holds the framed cut and not the file as it was.
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(file, "JPG"));
    script.file(file);
    whenModal<PhotoFramingDialog>([](PhotoFramingDialog* d) { d->applyButton->click(); });
    b.loadPhoto->click();
    EXPECT_EQ(card->ownPhoto->text(), QStringLiteral("1"));
    EXPECT_TRUE(card->photoDelete->isEnabled());
    EXPECT_TRUE(card->photoSave->isEnabled());
    EXPECT_EQ(decoded(card->photoBytes()).size(), QSize(400, 534));
    panel->cardHost().saveButton->click();
    // Read from the image database rather than from the card, to show that the save button stored
    // the photo.
    const QImage stored = decoded(image().scalar(QStringLiteral("SELECT photo FROM uph WHERE userid=:u"),
                                                 Params{{QStringLiteral("u"), kIvanov}}).toByteArray());
    EXPECT_EQ(stored.size(), QSize(400, 534));

    // "Отменить" in the framing window changes nothing.
    const QByteArray before = card->photoBytes();
    script.file(file);
    whenModal<PhotoFramingDialog>([](PhotoFramingDialog* d) { d->cancelButton->click(); });
    b.loadPhoto->click();
    EXPECT_EQ(card->photoBytes(), before);
}

TEST_F(CardPictures, DocumentPageScanOkWithoutScanAndClear)
{
    MessageScript script;
    PersonCardView* card = openCard(kIvanov);
    ASSERT_NE(card, nullptr);
    panel->cardHost().pager->setCurrentIndex(PersonCardView::PageDocument);
    const CardPictureButtons b = cardPictureButtons(card);
    ASSERT_NE(b.scan, nullptr);
    const QByteArray original = card->documentBytes();
    // With an empty original the next comparison would hold even if the document had been lost.
    ASSERT_FALSE(original.isEmpty());

    // "ОК" right after opening: the document stays.
    whenModal<ScanDialog>([](ScanDialog* d) {
        d->readDevices();
        d->okButton->click();
    });
    b.scan->click();
    EXPECT_EQ(card->documentBytes(), original);

    // A scan taken into the page, saved with the card.
    whenModal<ScanDialog>([](ScanDialog* d) {
        d->readDevices();
        // The width expected after the save is worked out from this resolution.
        d->resolution->setText(QStringLiteral("100"));
        d->onScan();
        d->okButton->click();
    });
    b.scan->click();
    // Stops the test here if the scan changed nothing, as the stored document checked below would
    // then still be the seeded one.
    ASSERT_NE(card->documentBytes(), original);
    // Writes a screenshot only when the variable names a folder; the checks do not use it.
    if (const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        panel->grab().save(QDir(dir).filePath(QStringLiteral("card-page7-document.png")));
    }
    panel->cardHost().saveButton->click();
    EXPECT_FALSE(decoded(storedDocument()).isNull());
    // The test device is set to a scan area 20 mm wide: 20 / 25.4 * 100 is about 78.7 pixels at
    // 100 dpi, with 2 allowed for rounding. The seeded document, 50 wide, would fail.
    EXPECT_NEAR(decoded(storedDocument()).width(), 20 / 25.4 * 100, 2);

    // "Удалить" empties the page; the save removes the stored document.
    b.clearDocument->click();
    EXPECT_TRUE(card->documentBytes().isEmpty());
    panel->cardHost().saveButton->click();
    // The whole row has to go, not only the picture in it.
    EXPECT_TRUE(image().query(QStringLiteral("SELECT * FROM udc WHERE userid=:u"), Params{{QStringLiteral("u"), kIvanov}}).isEmpty());
    // With the page empty, showing, saving and clearing do nothing.
    script.clear();
    b.fullScreen->click();
    b.saveDocument->click();
    b.clearDocument->click();
    EXPECT_EQ(script.records().size(), 0u);
}

TEST_F(CardPictures, ToolbarButtonsOpenTheirWindows)
{
    MessageScript script;
    openCard(kIvanov);
    auto* exportButton = panel->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton18"));
    auto* importButton = panel->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton19"));
    auto* photosButton = panel->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton61"));
    ASSERT_TRUE(exportButton && importButton && photosButton);
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_TRUE(importButton->isEnabled());
    EXPECT_TRUE(photosButton->isEnabled());
    QString opened;
    // Any dialog is accepted here and identified by its object name; reject() lets exec() return.
    // The name is not cleared between the two buttons, but a stale "TForm4" would fail the second
    // check.
    whenModal<QDialog>([&opened](QDialog* d) {
        opened = d->objectName();
        d->reject();
    });
    exportButton->click();
    EXPECT_EQ(opened, QStringLiteral("TForm4"));
    whenModal<QDialog>([&opened](QDialog* d) {
        opened = d->objectName();
        d->reject();
    });
    importButton->click();
    EXPECT_EQ(opened, QStringLiteral("TForm5"));
    // A completed import starts the table afresh: no filter, surname order, the new people listed.
    panel->table()->filters().setPattern(SurnameSlot, QStringLiteral("%Петр%"));
    panel->setFilterOn(true);
    panel->table()->sortList().setText(QStringLiteral("-12"));
    const QString file = files.filePath(QStringLiteral("new.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Аистов\n");
    // Closing flushes the line to disk before the dialog reads the file.
    f.close();
    whenModal<PeopleImportDialog>([file](PeopleImportDialog* d) {
        d->loadFile(file);
        d->setTarget(1, ImportTarget::Surname);
        d->onRun(); // the log question is answered "Нет" by the script's default
    });
    script.answer(vessar::ui::Button::No);
    importButton->click();
    EXPECT_FALSE(panel->table()->filters().on);
    EXPECT_TRUE(panel->table()->filters().pattern(SurnameSlot).isEmpty());
    EXPECT_EQ(panel->table()->sortList().text(), QStringLiteral("12"));
    EXPECT_GE(panel->table()->grid()->FindRow(ColSurname, QStringLiteral("Аистов")), 1);
    // An empty table: the export button does nothing (a window it opened would be closed here).
    panel->table()->clearRows();
    opened.clear();
    // whenModal would report a failure when no window is up, and here that is the expected result,
    // so the timer only closes and records a window if it finds one.
    QTimer::singleShot(0, [&opened] {
        if (auto* w = QApplication::activeModalWidget()) {
            opened = w->objectName();
            w->close();
        }
    });
    ExportPeople(panel.get());
    // With no window opened nothing has run the event loop yet. The pending timer fires here,
    // while the local string it refers to still exists.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
