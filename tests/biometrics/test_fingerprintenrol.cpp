// Fingerprint enrolment through TForm52 and TForm53 on both paths: a network OV9 reader (its
// temporary user, the finger features, cancel, failure, the template read back) and the USB
// scanner (absent, engine refused, touches, outcome), against the simulated provider.
#include "biometrics/fingerprintenrolment.h"
#include "biometrics/ui/fingerprintdialog.h"
#include "biometrics/ui/fingerprintprogress.h"
#include "biometrics/ui/readermodal.h"
#include "platform/dialogs/messages.h"
#include "test_readersuite.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace vessar::biometrics;
using namespace readertest;
using vessar::ui::MessageScript;

namespace {

// Runs a fingerprint capture from the choice dialog to the template it returns, against a
// simulated reader and USB scanner. Each test scripts the device with Sim, opens a dialog and
// calls onScan; the installed runner then plays the progress window by moving the simulated clock
// and polling. Messages, the dialog's result and the state left on the reader are checked
// afterwards. The fields cancelAfter and cancelByEscape steer the runner, so they must be set
// before the scan they are meant for.
class FingerprintEnrol : public ReaderSuite {
protected:
    void SetUp() override
    {
        OpenReaders({"FB_KEY", "SMARTEC_RDS"});
        AddReader("10.0.0.1");
        // The progress window: the simulated clock moves until the window ends; Cancel on request.
        SetReaderDialogRunner([this](QDialog& d) {
            // Only the progress window is played here; another dialog would end at once with 0,
            // which is QDialog::Rejected.
            auto* p = qobject_cast<FingerprintProgress*>(&d);
            if (!p)
                return 0;
            counts.clear();
            // One pass is one simulated second. The limit of 20 keeps a window that never ends
            // from hanging the test.
            for (int i = 0; i < 20 && p->result() == 0; ++i) {
                // Checked before the clock moves, so with cancelAfter at 1 the window is cancelled
                // on the pass after the counter first reads 1. The default of -1 never cancels.
                if (cancelAfter >= 0 && p->counter() >= cancelAfter) {
                    if (cancelByEscape)
                        QTest::keyClick(p, Qt::Key_Escape);
                    else
                        p->onCancel();
                    break;
                }
                Sim({{"op", "advance"}, {"ms", 1000}});
                p->pollEvents();
                counts << p->counter();
            }
            return p->result();
        });
    }
    void TearDown() override { SetReaderDialogRunner({}); }
    // Replaces the previous dialog and destroys it, so a reference from an earlier call must not
    // be used afterwards. The one reader passed in takes index 0 of the choices and the USB
    // scanner index 1.
    FingerprintDialog& Dialog(int finger = 4)
    {
        dialog = std::make_unique<FingerprintDialog>();
        dialog->prepare(finger, {{11, "OV9", "10.0.0.1", 4370}});
        return *dialog;
    }
    std::unique_ptr<FingerprintDialog> dialog;
    QList<int> counts;
    int cancelAfter = -1;
    bool cancelByEscape = false; // the window closed rather than "Отмена" clicked
};

TEST_F(FingerprintEnrol, ReaderCaptureOnTheThirdFeature)
{
    // Occupies the number an enrolment would take, with no key in fb_key behind it, so the capture
    // has to clear it away and still succeed.
    Sim({{"op", "addUser"}, {"ip", "10.0.0.1"}, {"port", 4370}, {"user", 7777}, {"name", "left over"}});
    Sim({{"op", "enroll"}, {"ip", "10.0.0.1"}, {"port", 4370}, {"features", 3}, {"result", 0}, {"template", "FP-OK"}});
    MessageScript script;
    FingerprintDialog& d = Dialog();
    EXPECT_EQ(d.choices->count(), 2);
    EXPECT_EQ(d.choices->itemText(1), QStringLiteral("USB считыватель"));
    d.onScan();
    EXPECT_EQ(d.capturedTemplate(), QStringLiteral("FP-OK"));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(counts.last(), 3); // ended by the third feature, before the reader's own end event
    EXPECT_TRUE(script.texts().isEmpty());
    const QJsonObject st = ReaderState("10.0.0.1");
    EXPECT_TRUE(Users(st).isEmpty()); // the temporary user (and the one left over) is gone
    EXPECT_TRUE(st["templates"].toObject().isEmpty());
    EXPECT_TRUE(st["enabled"].toBool());
}

TEST_F(FingerprintEnrol, ReaderCancelFailureAndRefusals)
{
    MessageScript script;
    struct Case {
        int features, result, cancelAt;
        const char* fail;
        const char* message;
        bool escape = false;
    };
    // The first case ends with result 4 after two features and so never reaches the third, which
    // would have completed the capture. The next two cancel once by the button and once by Escape
    // and must give the same message. The last four let one named reader call fail each.
    for (const Case& c : {Case{2, 4, -1, "", "Ошибка сканирования отпечатка. Попробуйте еще раз."},
                          Case{3, 0, 1, "", "Прервано пользователем"},
                          Case{3, 0, 1, "", "Прервано пользователем", true},
                          Case{3, 0, -1, "SetUserInfo", "Ошибка регистрации пользователя"},
                          Case{3, 0, -1, "StartEnroll", "Ошибка запуска сканера"},
                          Case{3, 0, -1, "GetTemplate", "Ошибка экспорта отпечатка из считывателя"},
                          Case{3, 0, -1, "Connect", "Не удается подключиться к считывателю"}}) {
        Sim({{"op", "enroll"}, {"ip", "10.0.0.1"}, {"port", 4370}, {"features", c.features}, {"result", c.result}});
        if (*c.fail)
            Fail("10.0.0.1", c.fail, 1);
        cancelAfter = c.cancelAt;
        cancelByEscape = c.escape;
        FingerprintDialog& d = Dialog();
        d.onScan();
        EXPECT_EQ(script.lastText(), QString::fromUtf8(c.message)) << c.message;
        EXPECT_TRUE(d.capturedTemplate().isEmpty()) << c.message;
        EXPECT_NE(d.result(), QDialog::Accepted);
        // Checked after every outcome, since a reader left disabled by a broken enrolment would
        // stay unusable.
        EXPECT_TRUE(ReaderState("10.0.0.1")["enabled"].toBool()) << c.message;
    }
}

TEST_F(FingerprintEnrol, TemporaryUserAvoidsAKeyNumber)
{
    EXPECT_EQ(EnrolmentUserNumber(Db()), 7777u);
    Exec("INSERT INTO fb_key (id,guid) VALUES (7777,1000000000001)");
    Exec("INSERT INTO fb_key (id,guid) VALUES (7778,1000000000002)");
    // The search goes upwards past numbers that are in use as keys: 7777 and 7778 are taken, so
    // 7779 is next.
    EXPECT_EQ(EnrolmentUserNumber(Db()), 7779u);
    // The holder of key 7777 on the reader survives an enrolment.
    Sim({{"op", "addUser"}, {"ip", "10.0.0.1"}, {"port", 4370}, {"user", 7777}, {"name", "00000001"}});
    MessageScript script;
    FingerprintDialog& d = Dialog(2);
    d.onScan();
    EXPECT_FALSE(d.capturedTemplate().isEmpty());
    EXPECT_EQ(Users(ReaderState("10.0.0.1")), QStringList{"7777:00000001:"});
}

TEST_F(FingerprintEnrol, UsbScannerPaths)
{
    MessageScript script;
    FingerprintDialog& d = Dialog();
    d.choices->setCurrentIndex(1);
    Sim({{"op", "scanner"}, {"present", false}});
    d.onScan();
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удается подключиться к сканеру!"));
    Sim({{"op", "scanner"}, {"present", true}, {"engine", 3}});
    d.onScan();
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удается подключиться к сканеру!"));
    // Names only what changes; the scanner must still count as present from the step before for
    // the scan to get as far as its outcome.
    Sim({{"op", "scanner"}, {"engine", 0}, {"outcome", false}});
    d.onScan();
    EXPECT_EQ(script.lastText(), QStringLiteral("Ошибка сканирования отпечатка. Попробуйте еще раз."));
    cancelAfter = 2;
    d.onScan();
    EXPECT_EQ(script.lastText(), QStringLiteral("Прервано пользователем"));
    // Turns cancelling off again; otherwise the next scan would stop at the second touch and never
    // return a template.
    cancelAfter = -1;
    Sim({{"op", "scanner"}, {"outcome", true}, {"touches", 3}, {"template", "USB-FP"}});
    d.onScan();
    EXPECT_EQ(counts.last(), 3); // three touches counted before the end
    EXPECT_EQ(d.capturedTemplate(), QStringLiteral("USB-FP"));
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // Without a provider the USB path must report the library error. Only the start of the message
    // is compared, so the detail behind it may vary.
    vessar::session::clientConfig().readerProvider.clear();
    FingerprintDialog& none = Dialog();
    none.choices->setCurrentIndex(1);
    none.onScan();
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("ОШИБКА библиотеки для работы с биометрическими USB считывателями: ")));
}

} // namespace
