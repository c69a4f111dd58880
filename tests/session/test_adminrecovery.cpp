// Recovery of the default administrator: the answer-code rule, the window, the restore through the
// simulator into the real main database, and the maker's signing tool.
#include "platform/db/db.h"
#include "support/qstringprint.h"
#include "platform/dialogs/messages.h"
#include "serversim/serversim.h"
#include "session/ui/adminrecoverydialog.h"
#include "session/clientconfig.h"
#include "platform/crypto/digests.h"
#include "session/sessionstate.h"
#include "session/adminrecovery.h"
#include "session/servercommands.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include "support/childprogram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace vessar::session;
using vessar::crypto::Md5DigestToHex;
using vessar::crypto::Md5OfText;


namespace {

// A key pair made for these tests only.
const QByteArray kTestPrivateKey =
    QByteArray::fromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");
// Signs answers that are well formed but must not verify against testPublicKeyHex(), which belongs
// to the other key.
const QByteArray kOtherPrivateKey =
    QByteArray::fromHex("c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7");

// Derived from the private key on each call, so the two halves of the pair cannot drift apart.
QString testPublicKeyHex()
{
    return QString::fromLatin1(PublicKeyOf(kTestPrivateKey).toHex());
}

using testsupport::waitUntil;

TEST(RecoveryCode, OnlyTheMakersSignatureOfThisRequestIsAccepted)
{
    // RFC 8032, test 1: the key derivation is the standard one.
    EXPECT_EQ(PublicKeyOf(QByteArray::fromHex(
                  "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60")).toHex(),
              "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");

    // 40 hexadecimal digits are 160 bits. The second call below must give another code, since an
    // answer is meant to fit one request only.
    const QString request = MakeRequestCode();
    EXPECT_EQ(request.size(), 40);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{40}$").match(request).hasMatch());
    EXPECT_NE(MakeRequestCode(), request);

    const QString pub = testPublicKeyHex();
    // An Ed25519 signature has 64 bytes, which make 86 Base64 characters without padding. The
    // cases below build on that length.
    const QString answer = SignRequestCode(kTestPrivateKey, request);
    EXPECT_GE(answer.size(), kMinAnswerCodeLength);
    EXPECT_TRUE(CheckAnswerCode(pub, request, answer));
    // Typed with spaces, or in standard Base64 with padding: the same code.
    QString spaced = answer;
    // The second position counts in the already lengthened text: 50 there is 48 in the original
    // answer, so both breaks fall inside the code.
    spaced.insert(20, "  ").insert(50, "\n");
    EXPECT_TRUE(CheckAnswerCode(pub, request, spaced));
    // Turns the URL-safe alphabet into the standard one; the two padding signs bring 86 characters
    // to 88, a multiple of four.
    const QString standard = QString(answer).replace('-', '+').replace('_', '/') + "==";
    EXPECT_TRUE(CheckAnswerCode(pub, request, standard));

    // Each row spoils one ingredient and leaves the others valid, so a refusal has a single cause.
    // The 86 asterisks have the right length and only the wrong alphabet, and the request of 39
    // characters comes with a genuine signature of those 39. Changing character 5 alters real
    // signature bits, whereas the last of the 86 characters also carries four spare bits; the A or
    // B choice makes sure the character really differs.
    struct Case {
        const char* name;
        QString publicKey, request, answer;
    } rejected[] = {
        {"another request", pub, MakeRequestCode(), answer},
        {"another maker's key", pub, request, SignRequestCode(kOtherPrivateKey, request)},
        {"no public key configured", "", request, answer},
        {"malformed public key", "xyz", request, answer},
        {"answer one character changed", pub, request, QString(answer).replace(5, 1, answer[5] == 'A' ? "B" : "A")},
        {"answer cut short", pub, request, answer.left(60)},
        {"answer not Base64", pub, request, QString(86, '*')},
        {"request cut short", pub, request.left(39), SignRequestCode(kTestPrivateKey, request.left(39))},
    };
    for (const Case& c : rejected)
        EXPECT_FALSE(CheckAnswerCode(c.publicKey, c.request, c.answer)) << c.name;
}

// Built at the first call and shared by the whole suite, so rows changed by one test are still
// there in the next. Tests that depend on the admin row therefore set its state first, and they
// rely on the row existing when they use UPDATE.
testsupport::TestDatabases& recoveryDatabases()
{
    static testsupport::TestDatabases d(true);
    return d;
}

class RecoveryTest : public ::testing::Test {
protected:
    // The simulator serves the same databases that `db` opens directly, so a test can prepare and
    // check rows without going through the server. State and configuration are replaced as a whole
    // before the test key is set; doing it the other way round would wipe the key. If the
    // simulator does not start, the assertion leaves SetUp() and the test body is skipped, but
    // TearDown() still runs.
    void SetUp() override
    {
        vessar::session::state().reset();
        clientConfig() = ClientConfig{};
        clientConfig().recoveryPublicKey = testPublicKeyHex();
        vessar::session::state().setClientIdent(clientConfig().clientIdent);
        serversim::Options o;
        o.dbLocation = recoveryDatabases().location();
        o.dbPassword = testsupport::fbPassword();
        sim = std::make_unique<serversim::ServerSim>(o);
        ASSERT_TRUE(sim->start());
        SetJsonRequestTimeoutMs(2000);
        db.open(recoveryDatabases().mainParams());
    }
    void TearDown() override
    {
        db.close();
        sim.reset();
        // The timeout is a setting of the process, so the 2000 ms used here must not stay in force
        // for later suites.
        SetJsonRequestTimeoutMs(5000);
    }

    RecoveryServer server(const QString& login, const QString& password) const
    {
        return {"127.0.0.1", sim->cmdPort(), login, password};
    }

    // Shows the window, types the maker's answer and presses the button; waits for the restore.
    void answerCorrectly(AdminRecoveryDialog& w)
    {
        // The window has to be shown before the request is read, because show() makes a new
        // request code and an answer signed earlier would not fit it. A failed assertion here
        // leaves only this helper; the calling test goes on.
        w.show();
        w.answerCodeEdit->setText(SignRequestCode(kTestPrivateKey, w.requestCodeEdit->text()));
        w.restoreButton->click();
        ASSERT_TRUE(waitUntil([&] { return !w.restoring(); }));
    }

    // Reads through the test's own connection, so it sees only what the restore has committed. The
    // result is addressed with upper-case names, the form Firebird gives to unquoted identifiers.
    vessar::db::Result admin()
    {
        return db.query("SELECT u_pass, u_type, u_set, u_set2, u_set3, u_key FROM fb_uzp WHERE u_login = 'admin'");
    }

    std::unique_ptr<serversim::ServerSim> sim;
    vessar::db::Session db;
    vessar::ui::MessageScript script;
};

TEST_F(RecoveryTest, DemotedDefaultAdministratorIsRestored)
{
    // The password is overwritten too, so the restore has to log in with another account. The mark
    // in u_key shows whether the row was updated in place: a deleted and re-created row would lose
    // it.
    db.exec("UPDATE fb_uzp SET u_type = 3, u_pass = 'X', u_key = 'kept' WHERE u_login = 'admin'");
    AdminRecoveryDialog w(server("operator", "operator"));
    answerCorrectly(w);
    EXPECT_EQ(script.lastText(), kRestoredText);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const auto r = admin();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, "U_TYPE").toInt(), 1);
    EXPECT_EQ(r.value(0, "U_PASS").toString(), Md5DigestToHex(Md5OfText(clientConfig().defaultAdminPassword)));
    EXPECT_EQ(r.value(0, "U_KEY").toString(), "kept"); // the other columns stay
    // The session the restore opened is closed again.
    EXPECT_EQ(sim->requests().last().command(), "bye");
    EXPECT_TRUE(sim->activeKeys().isEmpty());
}

TEST_F(RecoveryTest, MissingDefaultAdministratorIsCreated)
{
    db.exec("DELETE FROM fb_uzp WHERE u_login = 'admin'");
    AdminRecoveryDialog w(server("operator", "operator"));
    answerCorrectly(w);
    EXPECT_EQ(script.lastText(), kRestoredText);
    const auto r = admin();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, "U_TYPE").toInt(), 1);
    // A literal digest, while the test above computes its expectation from the configuration. A
    // change of the default password or of the digest's form therefore fails here even if the
    // computed check still agrees with itself.
    EXPECT_EQ(r.value(0, "U_PASS").toString(), "21232F297A57A5A743894A0E4A801FC3");
    EXPECT_EQ(r.value(0, "U_SET").toString(), "");
    EXPECT_EQ(r.value(0, "U_SET2").toString(), "");
    EXPECT_EQ(r.value(0, "U_SET3").toString(), "");
}

// Without an account the server knows, the database cannot be reached: a clear message, the
// window stays open and nothing is written.
TEST_F(RecoveryTest, WithoutAServerSessionNothingIsWritten)
{
    db.exec("UPDATE fb_uzp SET u_type = 3 WHERE u_login = 'admin'");
    // Two ways to get no session: no login at all, and a known login with a wrong password. u_type
    // 3 serves as the mark that must survive both and the unreachable server below.
    for (const auto& creds : {std::pair<QString, QString>("", ""), std::pair<QString, QString>("operator", "wrong")}) {
        // Without clearing, lastText() could still return the message of the previous round.
        script.clear();
        AdminRecoveryDialog w(server(creds.first, creds.second));
        answerCorrectly(w);
        EXPECT_TRUE(script.lastText().startsWith(kNoDatabaseText)) << script.lastText().toStdString();
        EXPECT_EQ(script.records().back().icon, vessar::ui::Icon::Critical);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(admin().value(0, "U_TYPE").toInt(), 3);
    }
    sim->setReachable(false);
    script.clear();
    AdminRecoveryDialog w(server("operator", "operator"));
    answerCorrectly(w);
    EXPECT_TRUE(script.lastText().contains("Невозможно подключится к серверу.")) << script.lastText().toStdString();
    EXPECT_EQ(admin().value(0, "U_TYPE").toInt(), 3);
}

TEST_F(RecoveryTest, ThreeRejectedAnswersCloseTheWindow)
{
    bool restored = false;
    AdminRecoveryDialog w(server("operator", "operator"));
    // Replaces the real restore, so the test needs no server session and `restored` shows whether
    // an accepted answer ever got that far.
    w.restore = [&] {
        restored = true;
        return QString();
    };
    w.show();
    const QString request = w.requestCodeEdit->text();
    EXPECT_EQ(request.size(), 40);
    // Too short an answer is not even checked.
    w.answerCodeEdit->setText("short");
    // Five clicks are more than the three rejections that close the window, so a short answer that
    // did count would be noticed.
    for (int i = 0; i < 5; ++i)
        w.restoreButton->click();
    EXPECT_EQ(w.rejections(), 0);
    // A signature of another request, twice: the window stays.
    w.answerCodeEdit->setText(SignRequestCode(kTestPrivateKey, MakeRequestCode()));
    w.restoreButton->click();
    w.restoreButton->click();
    EXPECT_EQ(w.rejections(), 2);
    EXPECT_TRUE(w.isVisible());
    // The third rejection has another cause, the right request signed with the wrong key. That the
    // window closes now shows that both causes share one count.
    w.answerCodeEdit->setText(SignRequestCode(kOtherPrivateKey, request));
    w.restoreButton->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(restored);
    EXPECT_TRUE(script.records().empty()); // a rejected answer shows nothing

    // Shown again: a new request code and a fresh count.
    w.show();
    EXPECT_NE(w.requestCodeEdit->text(), request);
    EXPECT_EQ(w.rejections(), 0);
}

TEST(RecoveryTool, SignsARequestCodeWithTheMakersKey)
{
    // The build puts the maker's tool beside the other tools and builds it before this program.
    const QString tool = QStringLiteral(RECOVERYSIGN_PROGRAM);
    ASSERT_TRUE(QFile::exists(tool)) << qPrintable(tool);
    QTemporaryDir dir;
    const QString keyFile = dir.path() + "/maker.key";
    // Returns the exit code and the trimmed output, so codes can be compared without the line end.
    // A timeout is only recorded as a failure, and the pair is returned all the same.
    auto run = [&](const QStringList& args, const QStringList& env = {}) {
        const testsupport::ChildRun r = testsupport::RunChild(tool, args, 10000, env);
        EXPECT_FALSE(r.timedOut);
        return std::make_pair(r.exitCode, QString::fromLatin1(r.output).trimmed());
    };
    const auto made = run({"--new-key", keyFile});
    ASSERT_EQ(made.first, 0);
    // Masks the permissions down to the read bits of group and others, which must both be clear;
    // the owner's bits are not looked at.
    EXPECT_EQ(QFile(keyFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_EQ(run({"--key-file", keyFile, "--public"}).second, made.second);
    // Never overwrites a key.
    EXPECT_NE(run({"--new-key", keyFile}).first, 0);

    const QString request = MakeRequestCode();
    // The request is passed in lower case but checked in its original upper case, so the tool must
    // accept a code typed in either.
    const auto signed1 = run({"--key-file", keyFile, request.toLower()});
    ASSERT_EQ(signed1.first, 0);
    EXPECT_TRUE(CheckAnswerCode(made.second, request, signed1.second));

    QFile f(keyFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The key comes from the environment this time, not from a file. Ed25519 signatures are
    // deterministic, so the same key and request must give exactly the same answer, not just
    // another valid one.
    const auto signed2 =
        run({request}, testsupport::EnvironmentWith({"VESSAR_RECOVERY_PRIVATE_KEY=" + QString::fromLatin1(f.readAll()).trimmed()}));
    EXPECT_EQ(signed2.second, signed1.second);
    EXPECT_NE(run({"--key-file", keyFile, "123"}).first, 0);
}

} // namespace
