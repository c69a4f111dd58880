// The person card's "Dahua" tab: photo only (no fingerprints, no photo from a terminal), the photo
// brought to 480 x 640, what the card's save writes for it, and the refusals of "Синхронизировать
// данные".
#include "biometrics/hikvisionterminals.h"
#include "biometrics/terminalfamily.h"
#include "biometrics/ui/dahuapage.h"
#include "people/personcard.h"
#include "people/personterminals.h"
#include "serversim/terminal_behaviour.h"
#include "platform/dialogs/messages.h"
#include "support/qstringprint.h"
#include "test_hikvisionpage_suite.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::ui::MessageScript;

namespace {

const QString kPerson = QStringLiteral("1700000002001");

QByteArray jpegOf(int w, int h) { return serversim::TerminalBehaviour::DemoJpeg(w, h); }

class DahuaCardTabTest : public hikvisiontest::HikvisionSuite {
protected:
    void SetUp() override
    {
        HikvisionSuite::SetUp();
        static const bool registered = [] {
            DahuaCardTab::Register(); // the tab's per-person synchronisation
            return true;
        }();
        (void)registered;
        CreateMissingTerminalTables(TerminalFamily::dahua(), Main(), Image());
        Image().exec(QStringLiteral("DELETE FROM DAHUA_FACES"));
        Image().exec(QStringLiteral("DELETE FROM uph"));
        page = std::make_unique<QWidget>();
        tab = DahuaCardTab::ofPage(page.get());
    }
    void TearDown() override { page.reset(); }
    std::unique_ptr<QWidget> page;
    DahuaCardTab* tab = nullptr;
};

} // namespace

TEST_F(DahuaCardTabTest, PhotoOnlyWithTheFamilysNames)
{
    EXPECT_EQ(page->objectName(), QStringLiteral("AdvOfficePage65"));
    EXPECT_EQ(DahuaCardTab::ofPage(page.get()), tab); // made once per card page
    for (const char* name : {"ImageEnView31", "CheckBox76", "CheckBox78", "AdvGlowButton266", "AdvGlowButton263",
                             "AdvGlowButton264", "AdvGlowButton265", "AdvGlowButton261"})
        EXPECT_NE(page->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    for (const char* name : {"AdvGlowButton249", "fphik1", "Image15", "CheckBox71"})
        EXPECT_EQ(page->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_TRUE(tab->faceChanged->isHidden());
    EXPECT_FALSE(tab->faceAccess->isEnabled()); // nothing to use before a photo
}

TEST_F(DahuaCardTabTest, PhotoEditsAndWhatTheSaveWrites)
{
    MessageScript script;
    vessar::session::state().workstation().ModuleDahua = true;
    Image().exec(QStringLiteral("INSERT INTO DAHUA_FACES (USERID, FACE, ACT) VALUES (:u, :f, 1)"),
                 {{QStringLiteral("u"), kPerson}, {QStringLiteral("f"), jpegOf(480, 640)}});
    tab->load(kPerson);
    EXPECT_FALSE(tab->face().isNull());
    EXPECT_TRUE(tab->faceAccess->isChecked());
    EXPECT_FALSE(tab->faceUnsaved());

    // The main photo: refused while there is none, else brought to 480 x 640 as a change.
    tab->onFaceFromMainPhoto();
    EXPECT_EQ(script.lastText(), QStringLiteral("Основная фотография отсутствует"));
    Image().exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (:u, :p)"),
                 {{QStringLiteral("u"), kPerson}, {QStringLiteral("p"), jpegOf(300, 400)}});
    tab->onFaceFromMainPhoto();
    EXPECT_EQ(tab->face().size(), QSize(480, 640));
    EXPECT_TRUE(tab->faceChanged->isChecked());

    // An unsaved photo: no synchronisation before the save.
    script.clear();
    tab->onSync();
    EXPECT_EQ(script.lastText(), QStringLiteral("Необходимо сохранить изменения перед началом синхронизации"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Внимание"));

    // The save writes the Dahua face, and the person is due for the Dahua queue.
    vessar::people::PersonSave save;
    tab->contributeToSave(save);
    ASSERT_EQ(save.faces.size(), 1);
    EXPECT_EQ(save.faces[0].family, vessar::people::FaceFamily::Dahua);
    EXPECT_FALSE(save.hikvisionFingers);
    EXPECT_TRUE(vessar::people::WriteFace(Image(), kPerson, save.faces[0]));
    tab->load(kPerson);
    EXPECT_EQ(tab->face().size(), QSize(480, 640));
    EXPECT_FALSE(tab->faceUnsaved());

    // Deleting: the box unticked and disabled, Tag 0; a saved tab with nobody on any Dahua
    // controller has nothing to synchronise.
    tab->onDeleteFace();
    EXPECT_FALSE(tab->faceAccess->isEnabled());
    EXPECT_FALSE(tab->faceAccess->isChecked());
    tab->load(kPerson);
    script.clear();
    tab->onSync();
    EXPECT_EQ(script.lastText(), QStringLiteral("Отсутствуют данные для синхронизации"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Синхронизация"));

    // With the module off the button does nothing.
    vessar::session::state().workstation().ModuleDahua = false;
    script.clear();
    tab->onSync();
    EXPECT_TRUE(script.records().empty());
}
