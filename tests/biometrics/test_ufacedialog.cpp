// TForm86, the Uface add and edit dialog: the checks in order (a duplicate IP whatever the port,
// no login asked, the password required), the identity request with the password alone, and an
// edit accepted although the terminal's serial changed.
#include "biometrics/terminaltaskwait.h"
#include "biometrics/ufaceterminals.h"
#include "biometrics/ui/terminaldialog.h"
#include "platform/dialogs/messages.h"
#include "serversim/uface_behaviour.h"
#include "support/qstringprint.h"
#include "terminaltestsupport.h"
#include "test_hikvisionpage_suite.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::ui::MessageScript;

namespace {

// Controller labels in the form the terminal grid uses, the address in brackets and then the name.
// Two are needed because a controller takes two terminals at most: the rules test fills the first
// and leaves the second free.
const QString kUfDoor = QStringLiteral("[00:11:AA:BB:CC:DD] Дверь");
const QString kUfGate = QStringLiteral("[00:11:AA:BB:CC:EE] Ворота");

// Builds a stored row from the four values that differ between tests and gives every row the same
// password and serial. The list is padded to TerminalColumnCount first, because the assignments by
// column index need the entries to exist. The serial UF-OLD matters in the window test, where the
// terminal answers with UF-NEW.
TerminalRow ufaceRow(const QString& name, const QString& ip, const QString& port, const QString& controller)
{
    QStringList c;
    for (int i = 0; i < TerminalColumnCount; ++i)
        c << QString();
    c[TerminalColumn::Name] = name;
    c[TerminalColumn::Ip] = ip;
    c[TerminalColumn::Port] = port;
    c[TerminalColumn::Controller] = controller;
    c[TerminalColumn::Password] = QStringLiteral("pw");
    c[TerminalColumn::Serial] = QStringLiteral("UF-OLD");
    return {RowState::Stored, c};
}

} // namespace

TEST(UfaceDialogRules, ChecksInTheirOrder)
{
    // Both rows sit on the first controller, which is therefore full: a new draft naming it is
    // refused for the limit, while the second controller is still free.
    const QVector<TerminalRow> rows{ufaceRow("Вход", "10.0.0.5", "8090", kUfDoor), ufaceRow("Выход", "10.0.0.6", "8090", kUfDoor)};
    struct Case {
        TerminalDraft d;
        // Index in rows of the terminal being edited, or -1 for a new one.
        int edited;
        QString message; // empty: accepted
    };
    // The last draft repeats row 0's name, IP and controller. As a new terminal it would collide
    // on all three; with edited = 0 the row is not held against itself and the draft passes.
    const Case cases[] = {
        {{"", "10.0.0.9", 8090, "", "pw", kUfGate}, -1, "Укажите наименование терминала"},
        {{"Новый", "10.0.0", 8090, "", "pw", kUfGate}, -1, "Укажите IP-адрес для подключения к терминалу"},
        {{"Новый", "10.0.0.9", 8090, "", "pw", ""}, -1, "Укажите контроллер"},
        {{"Вход", "10.0.0.9", 8090, "", "pw", kUfGate}, -1, "Терминал с указанным наименованием уже был добавлен ранее"},
        // The same IP on another port is the same terminal.
        {{"Новый", "10.0.0.5", 9000, "", "pw", kUfGate}, -1, "Терминал с указанным IP-адресом уже был добавлен ранее"},
        {{"Новый", "10.0.0.9", 8090, "", "pw", kUfDoor}, -1,
         "За выбранным контроллером закрепленно максимально доступное количество терминалов"},
        {{"Новый", "10.0.0.9", 8090, "", "", kUfGate}, -1, "Укажите пароль для подключения к терминалу"},
        {{"Новый", "10.0.0.9", 8090, "", "pw", kUfGate}, -1, ""}, // an empty login is accepted
        {{"Вход", "10.0.0.5", 8091, "", "pw", kUfDoor}, 0, ""},   // editing one of the controller's two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const auto refusal = CheckTerminalDraft(TerminalFamily::uface(), c.d, rows, c.edited);
        // A missing refusal is turned into a null QString, which compares equal to the empty
        // message of the accepted cases, so one comparison serves both outcomes.
        EXPECT_EQ(refusal ? refusal->message : QString(), c.message);
    }
}

namespace {
// Fixture for the live dialog. It puts two controllers in the database, because a draft without a
// controller is refused and the test below never picks one itself, and it offers confirm() to
// press the button and wait for the terminal's answer.
class UfaceDialogWindow : public hikvisiontest::HikvisionSuite {
protected:
    void SetUp() override
    {
        HikvisionSuite::SetUp();
        // The identifier is stored as bare hex digits; the labels at the top show the same digits
        // separated by colons.
        AddController(QStringLiteral("0011AABBCCDD"), QStringLiteral("Дверь"));
        AddController(QStringLiteral("0011AABBCCEE"), QStringLiteral("Ворота"));
    }
    static void confirm(TerminalDialog& d)
    {
        d.onConfirm();
        // onConfirm() returns before the terminal has answered, so the event loop has to turn
        // until statusWait stops. A draft refused before any request leaves nothing running and
        // the wait ends at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.statusWait->isRunning(); }, 5000));
    }
};
} // namespace

TEST_F(UfaceDialogWindow, AddWithThePasswordAloneAndEditDespiteANewSerial)
{
    auto sim = linktest::startLoggedIn();
    // Declared after the simulator it refers to, so it is destroyed before it.
    serversim::UfaceBehaviour uface(*sim);
    serversim::SimTerminal t;
    t.ip = QStringLiteral("10.0.0.31");
    t.port = 8090;
    t.password = QStringLiteral("uf-pass");
    t.serial = QStringLiteral("UF-NEW");
    t.kind = 7;
    uface.addTerminal(t);
    // The timing is shared by the whole process, not owned by the dialog. It is shortened here and
    // has to be put back at the end, or later tests would run with it.
    vessar::session::SetTaskTiming(terminaltest::fastTiming());
    MessageScript script;

    TerminalDialog d(TerminalFamily::uface());
    EXPECT_EQ(d.objectName(), "TForm86");
    EXPECT_FALSE(d.loginEdit->isEnabled());
    // The form label is disabled together with its field, so the login row as a whole reads as not
    // applicable.
    EXPECT_FALSE(qobject_cast<QFormLayout*>(d.fieldsPanel->layout())->labelForField(d.loginEdit)->isEnabled());
    EXPECT_EQ(d.portSpin->minimum(), 1000);
    d.editMode = 0;
    // No rows, no edited index, and a grid row count of 1, which is the header alone; the proposed
    // name therefore ends in #1.
    d.prepare({}, -1, 1);
    EXPECT_EQ(d.nameEdit->text(), "Терминал Uface #1");
    EXPECT_EQ(d.portSpin->value(), 8090);
    EXPECT_TRUE(d.loginEdit->text().isEmpty());
    d.ipEdit->setText("10.0.0.31");
    // The wrong password passes the dialog's own check, which asks merely that one is given, so
    // the refusal has to come from the terminal as its failure word. The result staying 0 shows
    // that the dialog was not accepted.
    d.passwordEdit->setText("wrong");
    confirm(d);
    EXPECT_TRUE(script.lastText().startsWith("uface_error")) << script.lastText().toStdString();
    EXPECT_EQ(d.result(), 0);
    // The surrounding spaces must be trimmed before sending: the request below is compared with
    // the encoding of the bare password.
    d.passwordEdit->setText(" uf-pass ");
    // Drops the refusal recorded above, so that an empty record list proves the second attempt
    // raised no message.
    script.clear();
    confirm(d);
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.identity.serial, "UF-NEW");
    // The refused attempt also sent a request; the last one belongs to the accepted password.
    const QJsonObject sent = sim->requestsOf("uface").last();
    EXPECT_EQ(sent.value("param1").toString(), "getdvsstatus");
    EXPECT_EQ(sent.value("port").toString(), "8090");
    EXPECT_EQ(sent.value("password").toString(), QString::fromLatin1(QByteArray("uf-pass").toBase64()));
    EXPECT_FALSE(sent.contains("login"));

    // An edit of a row whose stored serial differs: the terminal is taken as it answers now.
    QVector<TerminalRow> rows{ufaceRow("Вход", "10.0.0.31", "abc", kUfDoor)};
    // ufaceRow() fills in "pw", which the simulated terminal would refuse.
    rows[0].cells[TerminalColumn::Password] = "uf-pass";
    // The same dialog is used again and still holds Accepted from the add. Without this reset the
    // final result check would pass even if the edit were refused.
    d.setResult(0);
    d.editMode = 1;
    // Row 0 is edited; the count 2 is the header plus that one row.
    d.prepare(rows, 0, 2);
    EXPECT_EQ(d.portSpin->value(), 8090); // the grid's port is not a number
    script.clear();
    confirm(d);
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));

    sim->stop();
    // A default-constructed TaskTiming restores the normal timing for the tests that follow.
    vessar::session::SetTaskTiming(vessar::session::TaskTiming{});
    linktest::resetLink();
}
