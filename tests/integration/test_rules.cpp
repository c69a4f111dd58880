// Notification rules: the checks of a save in their order, the columns stored per kind, the
// placeholder menu, an edit that keeps the mail server columns, a controller the operator cannot
// choose, updatesms with a refused reload, and testsms carried by real SMTP into the sink.
#include "integration/notificationrules.h"
#include "integration/ui/notificationruledialog.h"
#include "integration/ui/notificationsectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/text/cp1251.h"
#include "platform/ui/grid.h"
#include "serversim/notification_behaviour.h"
#include "serversim/smtpsink.h"
#include "support/linkfixture.h"
#include "integrationsuite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTextCursor>

using namespace vessar::integration;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

const QString kDoor = QStringLiteral("00003C1B2C03");
const QString kGate = QStringLiteral("00003B0A0A01");
// Stored in fb_dvs beside the other two, so its absence from the rule window's list can only come
// from the window's own filtering.
const QString kCan = QStringLiteral("00CA00000007");

// Most failing cases break two things at once, which pins the order of the checks and not just
// their presence: the rule without a controller and without a direction must name the controller.
TEST(RuleChecks, FirstFailingCheckInOrder)
{
    // Every case below is a small change to this rule, so it has to pass by itself first;
    // otherwise a case could fail for a reason it does not name.
    NotificationRule good;
    good.dvs = kDoor;
    good.evn = 0;
    good.entry = true;
    good.mst = QStringLiteral("+79001234567");
    good.smstxt = QStringLiteral("<%ln> вошёл");
    good.rgm = 1;
    ASSERT_EQ(CheckRule(good), QString());

    // The order pinned here is controller, direction, recipients, text, schedule. The length cases
    // go one over the limit: 251 characters against 250 for recipients, 501 against 500 for the
    // e-mail text. Cases expecting an empty string are exemptions, such as kind 15 needing no
    // direction, or frm 5 standing in for recipients unless the kind, like 19, has no holder.
    const struct {
        const char* what;
        std::function<void(NotificationRule&)> change;
        QString expected;
    } cases[] = {
        {"no controller, no direction", [](NotificationRule& r) { r.dvs.clear(); r.entry = false; },
         QStringLiteral("Не выбран контроллер")},
        {"no direction, no recipients", [](NotificationRule& r) { r.entry = false; r.mst.clear(); },
         QStringLiteral("Не выбрано направление события")},
        {"a kind without direction needs none", [](NotificationRule& r) { r.evn = 15; r.entry = false; }, QString()},
        {"no recipients, no text", [](NotificationRule& r) { r.mst.clear(); r.smstxt.clear(); },
         QStringLiteral("Не указаны получатели уведомления")},
        {"the holder's address is a recipient", [](NotificationRule& r) { r.mst.clear(); r.frm = 5; }, QString()},
        {"but not for a kind without a holder", [](NotificationRule& r) { r.mst.clear(); r.frm = 5; r.evn = 19; },
         QStringLiteral("Не указаны получатели уведомления")},
        {"no text, no schedule", [](NotificationRule& r) { r.smstxt.clear(); r.rgm = 2; },
         QStringLiteral("Не указан текст уведомления")},
        {"e-mail text alone is enough", [](NotificationRule& r) { r.smstxt.clear(); r.emltxt = QStringLiteral("x"); }, QString()},
        {"working time without schedule", [](NotificationRule& r) { r.rgm = 3; }, QStringLiteral("Не указан график")},
        {"recipients too long", [](NotificationRule& r) { r.mst = QString(251, QLatin1Char('1')); },
         QStringLiteral("Получатели уведомления: не более 250 символов")},
        {"template too long", [](NotificationRule& r) { r.emltxt = QString(501, QLatin1Char('a')); },
         QStringLiteral("Текст e-mail уведомления: не более 500 символов")},
        {"character outside cp1251", [](NotificationRule& r) { r.smstxt = QStringLiteral("Привет 😀"); },
         QStringLiteral("Текст SMS уведомления: текст содержит символы, которые нельзя сохранить")},
    };
    // Each case changes a fresh copy, so no breakage carries over into the next one.
    for (const auto& c : cases) {
        NotificationRule r = good;
        c.change(r);
        EXPECT_EQ(CheckRule(r), c.expected) << c.what;
    }
}

TEST(RuleTexts, Base64OverCp1251AndPlaceholders)
{
    // "Пробное уведомление" as the server decodes it: cp1251 bytes, standard Base64.
    const QString b64 = Base64EncodeText(QStringLiteral("Пробное уведомление"));
    // Decoded with Qt and compared as raw bytes, so that an encoder working over UTF-8 would fail
    // here: the Cyrillic letters take one byte each in cp1251 and two in UTF-8.
    EXPECT_EQ(QByteArray::fromBase64(b64.toLatin1()), vessar::text::toCp1251(QStringLiteral("Пробное уведомление")));
    // Two bytes fill three Base64 characters and leave one place to pad, so the trailing "=" shows
    // that padding is kept.
    EXPECT_EQ(Base64EncodeText(QStringLiteral("ab")), QStringLiteral("YWI="));
    EXPECT_EQ(serversim::NotificationBehaviour::DecodeParam(b64), QStringLiteral("Пробное уведомление"));

    // Two of the four field names are empty, and the list must still come to 20 entries with <%bl>
    // last. The names given are appended to their tags: <%s1> at index 14, <%s2> at 15.
    const QVector<Placeholder> p = Placeholders({QStringLiteral("Пропуск"), QStringLiteral("Смена"), {}, {}});
    ASSERT_EQ(p.size(), 20);
    EXPECT_EQ(p[14].caption, QStringLiteral("<%s1> Пропуск"));
    EXPECT_EQ(p[15].caption, QStringLiteral("<%s2> Смена"));
    EXPECT_EQ(p[19].tag, QStringLiteral("<%bl>"));
    EXPECT_EQ(EventKinds().size(), 42);
    EXPECT_EQ(EventKindText(29), QStringLiteral("потеря связи с контроллером"));
    // An unknown kind number yields an empty text, not an error.
    EXPECT_EQ(EventKindText(99), QString());
}

// Runs the panel and the rule window against a real database and a simulated server. The session
// is opened and the controllers and schedule stored first, then the simulator logs in, and the
// notification behaviour is attached to it last. The cases can therefore check a save from three
// sides: the messages shown, the fb_ntf row, and what the server was asked to do.
class Rules : public integrationtest::IntegrationSuite {
protected:
    void SetUp() override
    {
        OpenSession({"FB_NTF", "FB_DVS", "FB_GRA_R"});
        for (const auto& [id, name] : {std::pair{kDoor, "Дверь"}, {kGate, "Ворота"}, {kCan, "CAN-узел"}})
            Exec(QStringLiteral("INSERT INTO fb_dvs (id,name) VALUES (:id,:n)"),
                 {{QStringLiteral("id"), id}, {QStringLiteral("n"), QString::fromUtf8(name)}});
        // The year becomes part of the caption in the schedule list, "[2026] Смена", and the id is
        // what a rule keeps in grf.
        Exec(QStringLiteral("INSERT INTO fb_gra_r (id,name,vyear) VALUES (1700000000555,'Смена',2026)"));
        sim = linktest::startLoggedIn(s_dbs->location(), testsupport::fbPassword());
        behaviour = std::make_unique<serversim::NotificationBehaviour>(*sim, s_dbs->mainParams());
    }
    void TearDown() override
    {
        // The behaviour was built on *sim, so it goes before the simulator; the link is reset once
        // both are gone.
        behaviour.reset();
        sim.reset();
        linktest::resetLink();
    }
    // Opens the rule window as the panel does, lets `fill` act on it and saves.
    void runRule(NotificationSectionPanel& panel, const std::function<void(NotificationRuleDialog*)>& fill)
    {
        panel.SetRuleRunner([&](NotificationRuleDialog* d) {
            fill(d);
            d->onSave();
            return d->result();
        });
    }
    // Reads one stored column of a rule straight from the table, bypassing the grid and the
    // window. A column name cannot be bound as a parameter, so it is put into the SQL text and
    // must be a literal from the test; the id is bound.
    QVariant column(const QString& id, const char* name)
    {
        return vessar::session::DbScalar(Db(), QStringLiteral("SELECT %1 FROM fb_ntf WHERE id=:id").arg(QLatin1String(name)),
                                         {{QStringLiteral("id"), id}});
    }

    // Declared before the behaviour that refers to it, so that implicit destruction, which runs in
    // reverse, also removes the behaviour first.
    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::NotificationBehaviour> behaviour;
};

TEST_F(Rules, AddStoresKindValuesAndReloadsTheServer)
{
    MessageScript script;
    NotificationSectionPanel panel;
    panel.OpenSection();
    runRule(panel, [](NotificationRuleDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Новое уведомление"));
        EXPECT_EQ(d->saveButton->text(), QStringLiteral("Добавить"));
        // CAN controllers are never offered.
        EXPECT_FALSE(d->controllerIds.contains(kCan));
        EXPECT_TRUE(d->entryBox->isEnabled());
        // controllerIds runs parallel to the combo's entries, so the position of an id in it is
        // the index to select.
        d->controllerCombo->setCurrentIndex(int(d->controllerIds.indexOf(kGate)));
        // The direction and a holder source are set before the kind changes, so that the change
        // has something to undo.
        d->entryBox->setChecked(true);
        d->holderCombo->setCurrentIndex(2);
        // A kind without a holder unticks and disables the direction and the holder source.
        d->kindCombo->setCurrentIndex(EventKindPosition(15)); // "ВЗЛОМ"
        EXPECT_FALSE(d->entryBox->isChecked());
        EXPECT_FALSE(d->holderCombo->isEnabled());
        EXPECT_EQ(d->holderCombo->currentIndex(), 0);
        d->recipientsEdit->setText(QStringLiteral("guard@site.ru"));
        d->smsText->setPlainText(QStringLiteral("Взлом: <%dv>"));
        // Protected zones depend on a delay: the box stays disabled until the delay is set, here
        // to 30.
        EXPECT_FALSE(d->zonesBox->isEnabled());
        d->delaySpin->setValue(30);
        EXPECT_TRUE(d->zonesBox->isEnabled());
        d->zonesBox->setChecked(true);
    });
    panel.onAddRule();
    // No message at all means that every check passed and the reload was not reported as refused.
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    ASSERT_EQ(panel.rulesGrid->DataRowCount(), 1);
    // Column 0 of the grid carries the rule's id, and data rows start at 1.
    const QString id = panel.rulesGrid->Cells(0, 1);
    EXPECT_EQ(panel.rulesGrid->Row(), 1);
    EXPECT_EQ(panel.rulesGrid->Cells(1, 1), QStringLiteral("Ворота"));
    EXPECT_EQ(panel.rulesGrid->Cells(2, 1), QStringLiteral("ВЗЛОМ"));
    // A kind without a direction is stored as dir 2. The edit case shows the other values: 1 for
    // entry alone, 3 for entry and exit.
    EXPECT_EQ(column(id, "dir").toInt(), 2);
    EXPECT_EQ(column(id, "frm").toInt(), 0);
    EXPECT_EQ(column(id, "ozp").toInt(), 1);
    EXPECT_EQ(column(id, "rgm").toInt(), 1);
    EXPECT_EQ(column(id, "grf").toString(), QString());
    EXPECT_TRUE(column(id, "smtp_host").isNull());
    // One save asks for one reload. The server then holds just the new id, so the row had to be
    // stored before the request was sent.
    EXPECT_EQ(sim->requestsOf(QStringLiteral("updatesms")).size(), 1);
    EXPECT_EQ(behaviour->loadedRules(), QStringList{id});
}

TEST_F(Rules, EditKeepsMailColumnsAndDropsZonesWithoutDelay)
{
    // The row combines the awkward values: no recipients but frm 5, which is enough to pass the
    // checks; ozp 1 with a zero delay; and mail columns already filled, which an update rewriting
    // the whole row would lose.
    Exec(QStringLiteral("INSERT INTO fb_ntf (id,dvs,evn,dir,frm,mst,smstxt,emltxt,dly,rgm,grf,srv,ozp,smtp_host,smtp_port,flag1) "
                        "VALUES ('1700000000900',:d,0,3,5,'','<%ln>','',0,2,'1700000000555',0,1,'mail.site.ru',587,1)"),
         {{QStringLiteral("d"), kDoor}});
    MessageScript script;
    NotificationSectionPanel panel;
    panel.OpenSection();
    // The edit acts on the grid's current row, so the rule is selected first.
    panel.rulesGrid->SetRow(1);
    runRule(panel, [](NotificationRuleDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Редактировать уведомление"));
        EXPECT_EQ(d->saveButton->text(), QStringLiteral("Изменить"));
        EXPECT_EQ(d->controllerIds.value(d->controllerCombo->currentIndex()), kDoor);
        EXPECT_TRUE(d->entryBox->isChecked());
        EXPECT_TRUE(d->exitBox->isChecked());
        EXPECT_EQ(d->holderCombo->currentIndex(), 5);
        EXPECT_FALSE(d->zonesBox->isChecked()); // ozp 1 means nothing without a delay
        EXPECT_FALSE(d->zonesBox->isEnabled());
        // Enabled because the rule is stored with rgm 2, a mode that needs a schedule.
        EXPECT_TRUE(d->scheduleCombo->isEnabled());
        EXPECT_EQ(d->scheduleCombo->currentText(), QStringLiteral("[2026] Смена"));
        d->exitBox->setChecked(false);
    });
    panel.onEditRule();
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    const QString id = QStringLiteral("1700000000900");
    // Unticking the exit turns dir 3 into 1. The zones flag falls from 1 to 0 although the
    // window's user never touched it, because the box is shown unticked when there is no delay.
    EXPECT_EQ(column(id, "dir").toInt(), 1);
    EXPECT_EQ(column(id, "ozp").toInt(), 0);
    EXPECT_EQ(column(id, "grf").toString(), QStringLiteral("1700000000555"));
    EXPECT_EQ(column(id, "smtp_host").toString(), QStringLiteral("mail.site.ru"));
    EXPECT_EQ(column(id, "smtp_port").toInt(), 587);
    EXPECT_EQ(column(id, "flag1").toInt(), 1);

    // A rule whose controller the operator may not choose stays on it: nothing is preselected
    // and the save asks for a controller instead of moving the rule.
    vessar::session::state().workstation().AllowedDevices = kGate + QLatin1Char(',');
    runRule(panel, [](NotificationRuleDialog* d) { EXPECT_EQ(d->controllerCombo->currentIndex(), -1); });
    panel.rulesGrid->SetRow(1);
    panel.onEditRule();
    // With index -1 the rule has no controller, so the save stops at the first check and the
    // stored dvs stays as it was.
    EXPECT_EQ(script.lastText(), QStringLiteral("Не выбран контроллер"));
    EXPECT_EQ(column(id, "dvs").toString(), kDoor);
}

TEST_F(Rules, RefusedReloadIsReportedAndDeletedRuleClosesTheWindow)
{
    Exec(QStringLiteral("INSERT INTO fb_ntf (id,dvs,evn,dir,frm,mst,smstxt,dly,rgm,srv,ozp) "
                        "VALUES ('1700000000901',:d,19,2,0,'+7900','Пожар',0,1,0,0)"),
         {{QStringLiteral("d"), kDoor}});
    MessageScript script;
    // Answers the confirmation in advance; the refusal is also armed before the deletion, since
    // the deletion itself triggers the reload.
    script.answer(Button::Yes);
    behaviour->refuseNextReload(QStringLiteral("fb_ntf read error"));
    NotificationSectionPanel panel;
    panel.OpenSection();
    panel.rulesGrid->SetRow(1);
    panel.onDeleteRule();
    // At least two messages are expected, the question and the refusal; this is asserted before
    // the records are indexed.
    ASSERT_GE(script.records().size(), 2u);
    EXPECT_EQ(script.records()[0].text, QStringLiteral("Вы действительно хотите удалить выбранное уведомление"));
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Удаление уведомления"));
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("fb_ntf read error")));
    // The refused reload does not bring the rule back: it is gone from the grid, and the server
    // counts no completed reload.
    EXPECT_EQ(panel.rulesGrid->DataRowCount(), 0);
    EXPECT_EQ(behaviour->reloads(), 0);

    // A rule another operator deleted: the window does not open and nothing is written.
    Exec(QStringLiteral("INSERT INTO fb_ntf (id,dvs,evn) VALUES ('1700000000902',:d,19)"), {{QStringLiteral("d"), kDoor}});
    // The grid is filled while the rule exists and the row is deleted afterwards behind the
    // panel's back, so the clone starts from a stale row and must notice that when it reads the
    // rule.
    panel.FillNotificationList();
    panel.rulesGrid->SetRow(1);
    Exec(QStringLiteral("DELETE FROM fb_ntf"));
    bool shown = false;
    panel.SetRuleRunner([&](NotificationRuleDialog*) {
        shown = true;
        return int(QDialog::Rejected);
    });
    panel.onCloneRule();
    EXPECT_FALSE(shown);
    EXPECT_EQ(panel.ruleDialog()->ruleMode(), RuleMode::Gone);
}

TEST_F(Rules, PlaceholderReplacesSelection)
{
    NotificationRuleDialog d;
    d.smsText->setPlainText(QStringLiteral("Вход: XX в зал"));
    QTextCursor c = d.smsText->textCursor();
    // "Вход: " takes positions 0 to 5, so 6 to 8 selects "XX". textCursor() returns a copy, and
    // the selection takes effect only after setTextCursor.
    c.setPosition(6);
    c.setPosition(8, QTextCursor::KeepAnchor);
    d.smsText->setTextCursor(c);
    d.insertPlaceholder(d.smsText, QStringLiteral("<%ln>"));
    EXPECT_EQ(d.smsText->toPlainText(), QStringLiteral("Вход: <%ln> в зал"));
    // The five characters of the tag start at 6, which leaves the caret at 11, right behind them.
    // The second tag goes in there and moves it to 16.
    EXPECT_EQ(d.smsText->textCursor().position(), 11);
    d.insertPlaceholder(d.smsText, QStringLiteral("<%fn>")); // at the caret, nothing selected
    EXPECT_EQ(d.smsText->toPlainText(), QStringLiteral("Вход: <%ln><%fn> в зал"));
    EXPECT_EQ(d.smsText->textCursor().position(), 16);
}

TEST_F(Rules, TestMessageGoesByMailAndSms)
{
    serversim::SmtpSink sink;
    ASSERT_TRUE(sink.start());
    // The port is asked for after the sink has started and is handed to the simulated server,
    // which does the actual mailing.
    behaviour->setMailServer(QStringLiteral("127.0.0.1"), sink.port());
    MessageScript script;
    NotificationSectionPanel panel;

    // Nothing goes out without recipients.
    panel.onSendTest();
    EXPECT_EQ(script.lastText(),
              QStringLiteral("Укажите, пожалуйста, e-mail или телефон, на который будет отправлено пробное уведомление."));
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("testsms")).isEmpty());

    // With the text field empty, the panel puts in its default text, checked below in the field,
    // in the request and in the delivered mail.
    panel.testText->clear();
    // One list holds both kinds of recipient. The server splits it: the mail goes to the address
    // alone and the SMS to the phone number alone.
    panel.testRecipients->setText(QStringLiteral("ops@site.ru,+79001112233"));
    // Without this the wait below would end at once on the earlier message about missing
    // recipients.
    script.clear();
    panel.onSendTest();
    EXPECT_EQ(panel.testText->text(), QStringLiteral("Пробное уведомление"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !script.records().empty(); }, 8000));
    EXPECT_EQ(script.lastText(), QStringLiteral("Пробное уведомление выполняется"));
    const auto req = sim->requestsOf(QStringLiteral("testsms"));
    ASSERT_EQ(req.size(), 1);
    EXPECT_EQ(req[0].value(QLatin1String("param1")).toString(), Base64EncodeText(QStringLiteral("ops@site.ru,+79001112233")));
    EXPECT_EQ(req[0].value(QLatin1String("param2")).toString(), Base64EncodeText(QStringLiteral("Пробное уведомление")));
    EXPECT_EQ(req[0].value(QLatin1String("accesskey")).toString(), vessar::session::state().serverAccessKey());
    // The mail travels over its own SMTP connection, so it is awaited separately from the reply.
    ASSERT_TRUE(sink.waitForMails(1, 3000));
    const serversim::SinkMail mail = sink.mails().first();
    EXPECT_EQ(mail.to, QStringList{QStringLiteral("ops@site.ru")});
    EXPECT_TRUE(mail.body().contains(QStringLiteral("Пробное уведомление")));
    ASSERT_EQ(behaviour->sms().size(), 1);
    EXPECT_EQ(behaviour->sms()[0].phone, QStringLiteral("+79001112233"));

    // A refusal shows the error and the answer; a character cp1251 lacks never leaves.
    sim->queueReply(QStringLiteral("testsms"), serversim::Reply::fail(QStringLiteral("smtp down")));
    script.clear();
    panel.onSendTest();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !script.records().empty(); }, 8000));
    EXPECT_EQ(script.lastText(), QStringLiteral("Ошибка: smtp down"));
    script.clear();
    panel.testText->setText(QStringLiteral("Тест ✓"));
    panel.onSendTest();
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("не могут быть отправлены")));
    // The two requests are the accepted one and the refused one; the text with the check mark was
    // stopped before a request was made.
    EXPECT_EQ(sim->requestsOf(QStringLiteral("testsms")).size(), 2);
}

TEST(SmtpSink, SpeaksTheProtocolByHand)
{
    // What a client may send beyond what libcurl does: HELO, RSET, NOOP, dot-stuffed lines and
    // commands out of order.
    serversim::SmtpSink sink;
    ASSERT_TRUE(sink.start());
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), sink.port());
    ASSERT_TRUE(s.waitForConnected(2000));
    // Sends one command and returns the three-digit code of the reply. An empty line sends nothing
    // and only reads, as the greeting needs. A reply may arrive in pieces, so reading goes on
    // until it ends in CRLF; after two seconds of silence whatever came is returned and the
    // comparison fails.
    auto say = [&](const QByteArray& line) {
        if (!line.isEmpty()) {
            s.write(line + "\r\n");
            s.flush();
        }
        QByteArray reply;
        while (!reply.endsWith("\r\n") && s.waitForReadyRead(2000))
            reply += s.readAll();
        return reply.left(3);
    };
    // The greeting is taken first, or each later command would be matched with the reply to the
    // one before it.
    EXPECT_EQ(say({}), "220");
    EXPECT_EQ(say("HELO me"), "250");
    // A recipient before MAIL, and below DATA before a recipient, are out of sequence and get 503
    // without ending the session.
    EXPECT_EQ(say("RCPT TO:<a@b>"), "503");
    EXPECT_EQ(say("MAIL FROM:<x@y>"), "250");
    EXPECT_EQ(say("DATA"), "503");
    EXPECT_EQ(say("RCPT TO:<a@b>"), "250");
    // Drops the sender x@y and recipient a@b; the mail checked at the end must carry only the
    // addresses given after this.
    EXPECT_EQ(say("RSET"), "250");
    EXPECT_EQ(say("MAIL FROM:<z@y>"), "250");
    EXPECT_EQ(say("RCPT TO:<c@d>"), "250");
    EXPECT_EQ(say("NOOP"), "250");
    EXPECT_EQ(say("DATA"), "354");
    // Written directly because the server stays silent until the lone dot. A line that begins with
    // a dot is sent with a second one, which the sink removes: "..leading dot" is stored as
    // ".leading dot".
    s.write("Subject: t\r\n\r\n..leading dot\r\nline\r\n");
    EXPECT_EQ(say("."), "250");
    EXPECT_EQ(say("QUIT"), "221");
    ASSERT_TRUE(sink.waitForMails(1, 2000));
    const auto m = sink.mails().first();
    EXPECT_EQ(m.from, QStringLiteral("z@y"));
    EXPECT_EQ(m.to, QStringList{QStringLiteral("c@d")});
    EXPECT_EQ(m.body(), QStringLiteral(".leading dot\r\nline\r\n"));
    // Sent as "Subject" and looked up in lower case, so header names must match regardless of
    // case.
    EXPECT_EQ(m.header(QStringLiteral("subject")), QStringLiteral("t"));
}

} // namespace
