// The terminal add and edit dialog: its checks in order, the identity request with its
// credentials, the five identity lines, and the dialog against the simulated terminals.
#include "biometrics/hikvisionterminals.h"
#include "biometrics/terminaltaskwait.h"
#include "biometrics/ui/terminaldialog.h"
#include "platform/dialogs/messages.h"
#include "support/qstringprint.h"
#include "terminaltestsupport.h"
#include "test_hikvisionpage_suite.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::ui::MessageScript;

namespace {

// The form in which the dialog lists a controller: 0011AABBCCDD in pairs with colons and brackets,
// then the name. The rule tests and the dialog tests share these texts.
const QString kDoor = QStringLiteral("[00:11:AA:BB:CC:DD] Дверь");
const QString kGate = QStringLiteral("[00:11:AA:BB:CC:EE] Ворота");

// Builds a grid row with the cells the checks look at; the others stay empty.
TerminalRow row(const QString& name, const QString& ip, const QString& port, const QString& controller,
                RowState state = RowState::Stored)
{
    // Created at full length, because the cells are then assigned by column index.
    QStringList c(TerminalColumnCount);
    c[TerminalColumn::Name] = name;
    c[TerminalColumn::Ip] = ip;
    c[TerminalColumn::Port] = port;
    c[TerminalColumn::Controller] = controller;
    c[TerminalColumn::Serial] = QStringLiteral("SN-0001");
    return {state, c};
}

// Fills in a working login and password, so that a case fails for the field it is about.
TerminalDraft draft(const QString& name, const QString& ip, int port, const QString& controller)
{
    return {name, ip, port, QStringLiteral("admin"), QStringLiteral("12345"), controller};
}

} // namespace

// Each refusal is checked for its text and for the field that gets the focus. Inputs with several
// mistakes show which check comes first.
TEST(TerminalDialogRules, ChecksInTheirOrder)
{
    // The door has two terminals, one of them flagged as deleted, and the gate has one on port
    // 8000. The duplicate and limit cases below depend on this.
    const QVector<TerminalRow> rows{row(QStringLiteral("Вход"), QStringLiteral("10.0.0.5"), QStringLiteral("80"), kDoor),
                                    row(QStringLiteral("Выход"), QStringLiteral("10.0.0.6"), QStringLiteral("80"), kDoor,
                                        RowState::Deleted),
                                    row(QStringLiteral("Склад"), QStringLiteral("10.0.0.7"), QStringLiteral("8000"), kGate)};
    struct Case {
        TerminalDraft d;
        // Index of the row being edited, or -1 for a new terminal. An edited row is left out of
        // the comparisons, otherwise it would clash with itself.
        int edited;
        const char* message; // empty: accepted
        DraftField focus;
    };
    TerminalDraft noLogin = draft(QStringLiteral("Новый"), QStringLiteral("10.0.0.9"), 80, kGate);
    noLogin.login.clear();
    // Copied after the login was cleared, so the login has to be put back before the password is
    // removed.
    TerminalDraft noPassword = noLogin;
    noPassword.login = QStringLiteral("admin");
    noPassword.password.clear();
    // The first draft has no name, a bad address and no controller, and the name is reported. The
    // used name on the full door controller also reports the name, so that check precedes the
    // limit. The limit case has another name after the brackets and still counts, so the address
    // in the brackets identifies the controller.
    const Case cases[] = {
        {draft({}, QStringLiteral("bad"), 80, {}), -1, "Укажите наименование терминала", DraftField::Name},
        {draft(QStringLiteral("Новый"), QStringLiteral("10.0.0"), 80, {}), -1, "Укажите IP-адрес для подключения к терминалу",
         DraftField::Ip},
        {draft(QStringLiteral("Новый"), QStringLiteral("10.0.0.9"), 80, {}), -1, "Укажите контроллер", DraftField::Controller},
        {draft(QStringLiteral("Склад"), QStringLiteral("10.0.0.9"), 80, kDoor), -1,
         "Терминал с указанным наименованием уже был добавлен ранее", DraftField::Name},
        // The same address on another port is another terminal; the port compares as text of the number.
        {draft(QStringLiteral("Новый"), QStringLiteral("10.0.0.7"), 80, kGate), -1, "", DraftField::Name},
        {draft(QStringLiteral("Новый"), QStringLiteral("10.0.0.7"), 8000, kGate), -1,
         "Терминал с указанным IP-адресом и портом уже был добавлен ранее", DraftField::Ip},
        // Two terminals serve the door already, one of them only flagged for deletion.
        {draft(QStringLiteral("Новый"), QStringLiteral("10.0.0.9"), 80, kDoor + QStringLiteral(" (другое имя)")), -1,
         "За выбранным контроллером закрепленно максимально доступное количество терминалов", DraftField::Controller},
        // Editing one of the two keeps its controller, name and address.
        {draft(QStringLiteral("Вход"), QStringLiteral("10.0.0.5"), 80, kDoor), 0, "", DraftField::Name},
        {noLogin, -1, "Укажите логин для подключения к терминалу", DraftField::Login},
        {noPassword, -1, "Укажите пароль для подключения к терминалу", DraftField::Password},
    };
    for (const Case& c : cases) {
        const auto refusal = CheckTerminalDraft(c.d, rows, c.edited);
        const QString expected = QString::fromUtf8(c.message);
        if (expected.isEmpty()) {
            EXPECT_FALSE(refusal) << c.d.name.toStdString() << ": " << (refusal ? refusal->message.toStdString() : std::string());
            // The focus of an accepted case has no meaning and is not compared.
            continue;
        }
        // Stops the test on a missing refusal, since the next lines dereference it.
        ASSERT_TRUE(refusal) << expected.toStdString();
        EXPECT_EQ(refusal->message, expected);
        EXPECT_EQ(refusal->focus, c.focus) << expected.toStdString();
    }
}

// Covers both ends of the exchange: the request text built from the fields, and the reading of the
// answer's lines.
TEST(TerminalDialogRules, IdentityRequestAndLines)
{
    const QJsonObject o = QJsonDocument::fromJson(TerminalStatusRequest(QStringLiteral(" 10.0.0.5 "), QStringLiteral("80"),
                                                                        QStringLiteral(" admin "), QStringLiteral("пароль 1"),
                                                                        QStringLiteral("KEY"))
                                                      .toUtf8())
                              .object();
    // An exact count, so an additional or a lost field is noticed even though not all are compared
    // below.
    EXPECT_EQ(o.keys().size(), 7);
    EXPECT_EQ(o.value("param1").toString(), QStringLiteral("getdvsstatus"));
    EXPECT_EQ(o.value("ip").toString(), QStringLiteral("10.0.0.5"));
    // Base64 of "admin": the outer blanks of the login are removed before encoding.
    EXPECT_EQ(o.value("login").toString(), QStringLiteral("YWRtaW4="));
    // Decoded as UTF-8 because the password is not plain ASCII; the blank inside it has to
    // survive.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(o.value("password").toString().toLatin1())), QStringLiteral("пароль 1"));
    EXPECT_EQ(o.value("accesskey").toString(), QStringLiteral("KEY"));

    // The line break after the fifth line must not count as a sixth line. The last line is read as
    // the kind, "2" here.
    const auto five = ParseTerminalIdentity(QStringLiteral("SN\r\nFT-710\r\nV3\r\n1.0\r\n2\r\n"));
    ASSERT_TRUE(five);
    EXPECT_EQ(five->serial, QStringLiteral("SN"));
    EXPECT_EQ(five->model, QStringLiteral("FT-710"));
    EXPECT_EQ(five->kind, QStringLiteral("2"));
    // Four lines, six lines and an empty answer are refused alike: the number has to be exactly
    // five.
    EXPECT_FALSE(ParseTerminalIdentity(QStringLiteral("SN\nM\nV3\n1.0")));
    EXPECT_FALSE(ParseTerminalIdentity(QStringLiteral("SN\nM\nV3\n1.0\n2\nX")));
    EXPECT_FALSE(ParseTerminalIdentity(QString()));
}

namespace {

// Adds two controllers on top of the suite's database, so the dialog has something to offer in its
// controller box.
class TerminalDialogWindow : public hikvisiontest::HikvisionSuite {
protected:
    void SetUp() override
    {
        HikvisionSuite::SetUp();
        AddController(QStringLiteral("0011AABBCCDD"), QStringLiteral("Дверь"));
        AddController(QStringLiteral("0011AABBCCEE"), QStringLiteral("Ворота"));
    }
    // Confirms and waits for the server's answer.
    static void confirm(TerminalDialog& d)
    {
        d.onConfirm();
        // If the checks refuse the input, no request is running and this returns at once, so
        // confirm serves both outcomes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.statusWait->isRunning(); }, 5000));
    }
};

} // namespace

// Goes through one dialog in three attempts: no password, a wrong one, then the right one. The
// input stays in the fields between the attempts.
TEST_F(TerminalDialogWindow, AddModeDefaultsChecksAndTheTerminalsIdentity)
{
    terminaltest::SimWithTerminals s;
    MessageScript script;
    TerminalDialog d(TerminalFamily::hikvision());
    // Set before prepare, which chooses the title, the button text and the starting values by it.
    d.editMode = 0;
    // No rows, -1 for no edited row, and 1 as the number that appears in the proposed name.
    d.prepare({}, -1, 1);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Добавить терминал"));
    EXPECT_EQ(d.confirmButton->text(), QStringLiteral("Добавить"));
    EXPECT_EQ(d.nameEdit->text(), QStringLiteral("Терминал Hikvision #1"));
    EXPECT_EQ(d.ipEdit->text(), QStringLiteral("192.168.1.100"));
    EXPECT_EQ(d.portSpin->value(), 80);
    EXPECT_EQ(d.loginEdit->text(), QStringLiteral("admin"));
    // The box opens on this controller although the other one was added first.
    EXPECT_EQ(d.controllerBox->currentText(), QStringLiteral("[00:11:AA:BB:CC:EE] Ворота"));
    EXPECT_EQ(d.directionBox->currentText(), QStringLiteral("вход"));

    // Blanks inside the address are removed as well as those around it, and the cleaned text is
    // written back to the field even though the password check then refuses the draft.
    d.ipEdit->setText(QStringLiteral(" 10.0.0. 22 "));
    d.portSpin->setValue(8000);
    d.onConfirm();
    EXPECT_EQ(d.ipEdit->text(), QStringLiteral("10.0.0.22"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите пароль для подключения к терминалу"));
    // The checks come before the request, so a refused draft does not reach the server.
    EXPECT_TRUE(s.sim->requestsOf(QStringLiteral("hikvision")).isEmpty());

    // A wrong password: the server's library refuses, the dialog stays open with the input.
    d.passwordEdit->setText(QStringLiteral("wrong"));
    script.clear();
    confirm(d);
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("lib_error"))) << script.lastText().toStdString();
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    // Still 0, so the dialog has not been accepted, and the fields are enabled again for another
    // attempt.
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.fieldsPanel->isEnabled());

    d.passwordEdit->setText(QStringLiteral("12345"));
    script.clear();
    confirm(d);
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // The identity comes from the terminal's answer and was not typed in; the caller reads it from
    // the dialog after acceptance.
    EXPECT_EQ(d.identity.serial, QStringLiteral("SN-0002"));
    EXPECT_EQ(d.identity.model, QStringLiteral("FT-340"));
    EXPECT_EQ(d.identity.kind, QStringLiteral("2"));
    const QJsonObject sent = s.sim->requestsOf(QStringLiteral("hikvision")).last();
    EXPECT_EQ(sent.value("port").toString(), QStringLiteral("8000"));
    // Base64 of "12345". It is the last request that counts, as the one with the wrong password
    // was recorded before it.
    EXPECT_EQ(sent.value("password").toString(), QStringLiteral("MTIzNDU="));
}

// Repeats the confirmation on one dialog with four answers: another serial, too few lines, the
// stored serial, and none at all.
TEST_F(TerminalDialogWindow, EditModeKeepsTheSerialAndRefusesOddAnswers)
{
    terminaltest::SimWithTerminals s;
    MessageScript script;
    // A port that is not a number, to reach the fallback of the edit mode.
    QVector<TerminalRow> rows{row(QStringLiteral("Вход"), terminaltest::kIp1, QStringLiteral("abc"), kDoor)};
    rows[0].cells[TerminalColumn::Login] = QStringLiteral("admin");
    rows[0].cells[TerminalColumn::Password] = QStringLiteral("12345");
    rows[0].cells[TerminalColumn::Direction] = QStringLiteral("1");
    // Replaces the SN-0001 that row() fills in, so the simulated terminal's own serial does not
    // match the stored one.
    rows[0].cells[TerminalColumn::Serial] = QStringLiteral("SN-OLD");
    TerminalDialog d(TerminalFamily::hikvision());
    d.editMode = 1;
    d.prepare(rows, 0, 2);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Редактировать терминал"));
    EXPECT_EQ(d.confirmButton->text(), QStringLiteral("Изменить"));
    // The fallback here is 8000, while a new terminal starts with 80.
    EXPECT_EQ(d.portSpin->value(), 8000); // the grid's port is not a number
    EXPECT_EQ(d.directionBox->currentIndex(), 1);
    EXPECT_EQ(d.controllerBox->currentText(), kDoor);
    // Sets the port of the simulated terminal, so that a device answers and the comparison of
    // serials is reached.
    d.portSpin->setValue(80);

    // Another device answers at the address.
    confirm(d);
    EXPECT_EQ(script.lastText(), QStringLiteral("Серийный номер устройства изменился. Вероятно по данному IP-адресу другое устройство"));
    EXPECT_EQ(d.result(), 0);

    // Four lines are no identity.
    s.terminals->setScript(QStringLiteral("getdvsstatus"), serversim::TerminalBehaviour::Script::OkParams,
                           QStringLiteral("SN-0001\r\nM\r\nV\r\n1.0"));
    script.clear();
    confirm(d);
    EXPECT_EQ(script.lastText(), QStringLiteral("Неизвестные параметры"));

    // The right device: accepted in edit mode too.
    s.terminals->setScript(QStringLiteral("getdvsstatus"), serversim::TerminalBehaviour::Script::OkParams,
                           QStringLiteral("SN-OLD\r\nM\r\nV\r\n1.0\r\n0"));
    script.clear();
    confirm(d);
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));

    // No answer in time.
    d.setResult(0);
    s.terminals->setScript(QStringLiteral("getdvsstatus"), serversim::TerminalBehaviour::Script::Never);
    // Kept far below the 5 s that confirm waits, so the dialog's own timeout ends the request
    // first.
    d.statusTimeoutMs = 1000;
    script.clear();
    confirm(d);
    EXPECT_EQ(script.lastText(), QStringLiteral("Превышен интервал ожидания для запроса"));
    // A timeout leaves the dialog unaccepted, like a refusal.
    EXPECT_EQ(d.result(), 0);
}
