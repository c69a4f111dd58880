/*
 * Lists the notification rules in a grid, opens the rule window for adding, cloning and editing,
 * deletes rules and sends a trial message. A change goes through the database first, then the grid
 * is read again, then reloadServerRules tells the server to take up the new rules. Row 0 of the
 * grid is the header and column 0 holds the rule id, so a selection counts from row 1 on. Adding,
 * cloning and editing share one rule window, which is prepared anew for each opening.
 */
#include "integration/ui/notificationsectionpanel.h"

#include "platform/db/operatorerror.h"
#include "integration/log.h"
#include "integration/notificationrules.h"
#include "integration/ui/notificationruledialog.h"
#include "people/ui/peoplepickerservice.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::integration {

using vessar::ui::Button;
using vessar::ui::Icon;

namespace {
QToolButton* toolButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Reports a database error twice: the log gets what with the raw message, the operator gets a text
// built from whatFailed.
void showDbError(const vessar::db::DbError& e, const char* what, const QString& whatFailed)
{
    qCWarning(lcIntegration) << what << e.message();
    vessar::ui::message(vessar::db::OperatorDbErrorText(e, whatFailed), QStringLiteral("Ошибка"), Icon::Critical);
}
} // namespace

NotificationSectionPanel::NotificationSectionPanel(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    addButton = toolButton(QStringLiteral("AdvToolBarButton69"), QStringLiteral("Добавить новое уведомление"), this);
    cloneButton = toolButton(QStringLiteral("AdvToolBarButton68"), QStringLiteral("Клонировать выбранное уведомление"), this);
    editButton = toolButton(QStringLiteral("AdvToolBarButton71"), QStringLiteral("Редактировать выбранное уведомление"), this);
    deleteButton = toolButton(QStringLiteral("AdvToolBarButton70"), QStringLiteral("Удалить выбранное уведомление"), this);
    for (QToolButton* b : {addButton, cloneButton, editButton, deleteButton})
        bar->addWidget(b);
    bar->addStretch(1);
    v->addLayout(bar);

    rulesGrid = new vessar::ui::StringGrid(this);
    rulesGrid->setObjectName(QStringLiteral("AdvStringGrid28"));
    rulesGrid->SetColCount(4);
    rulesGrid->SetHeaders({QStringLiteral("ID"), QStringLiteral("Контроллер"), QStringLiteral("Тип события"), QString()});
    rulesGrid->SetColWidth(0, 130);
    rulesGrid->SetColWidth(1, 220);
    rulesGrid->SetColWidth(2, 320);
    rulesGrid->SetStretchLastColumn(true);
    v->addWidget(rulesGrid, 1);

    testBox = new QGroupBox(QStringLiteral(" Пробное уведомление "), this);
    auto* form = new QFormLayout(testBox);
    testText = new QLineEdit(QString::fromUtf8(kDefaultTestText), testBox);
    form->addRow(QStringLiteral("Текст уведомления:"), testText);
    auto* rcpt = new QHBoxLayout;
    testRecipients = new QLineEdit(testBox);
    pickButton = new QPushButton(QStringLiteral("..."), testBox);
    pickButton->setToolTip(QStringLiteral("Выбрать пользователей"));
    rcpt->addWidget(testRecipients, 1);
    rcpt->addWidget(pickButton);
    form->addRow(QStringLiteral("Укажите e-mail и/или телефон:"), rcpt);
    testButton = new QPushButton(QStringLiteral("Выполнить"), testBox);
    testButton->setObjectName(QStringLiteral("AdvGlowButton139"));
    auto* run = new QHBoxLayout;
    run->addWidget(testButton);
    run->addStretch(1);
    form->addRow(QString(), run);
    v->addWidget(testBox);

    connect(addButton, &QToolButton::clicked, this, [this] { onAddRule(); });
    connect(cloneButton, &QToolButton::clicked, this, [this] { onCloneRule(); });
    connect(editButton, &QToolButton::clicked, this, [this] { onEditRule(); });
    connect(deleteButton, &QToolButton::clicked, this, [this] { onDeleteRule(); });
    // A double click on the header arrives with row 0 and must not open the rule that happens to
    // be selected.
    connect(rulesGrid, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row > 0)
            onEditRule();
    });
    connect(pickButton, &QPushButton::clicked, this, [this] { onPickRecipients(); });
    connect(testButton, &QPushButton::clicked, this, [this] { onSendTest(); });
}

// Makes the window on the first call and returns the same one afterwards. The panel is its parent
// and so deletes it. Its fields hold the former rule until prepare runs.
NotificationRuleDialog* NotificationSectionPanel::ruleDialog()
{
    if (!m_dialog)
        m_dialog = new NotificationRuleDialog(this);
    return m_dialog;
}

// A DbError from the list is not caught on this path; it reaches the caller.
void NotificationSectionPanel::OpenSection() { FillNotificationList(); }

// Replaces the grid's content and, when an id is given, selects its row. The rules are read before
// the grid is cleared, so a failed read leaves the old list standing. An id that is no longer
// listed is passed over.
void NotificationSectionPanel::FillNotificationList(const QString& selectId)
{
    ruleDialog(); // its kind list names the kinds
    const QVector<RuleListRow> rows = ListRules(vessar::session::pFIBDatabase1());
    rulesGrid->BeginUpdate();
    rulesGrid->Clear();
    // The fourth cell stays empty: the last column just takes up the spare width.
    for (const RuleListRow& r : rows)
        rulesGrid->AddRow({r.id, r.controller, r.kind, QString()});
    rulesGrid->EndUpdate();
    if (!selectId.isEmpty()) {
        const int row = rulesGrid->FindRow(0, selectId);
        if (row > 0)
            rulesGrid->SetRow(row);
    }
}

// Empty when no rule row is selected. openRule passes the result on for a new rule too, where
// prepare does not use it.
QString NotificationSectionPanel::selectedRuleId() const
{
    const int row = rulesGrid->Row();
    return row > 0 ? rulesGrid->Cells(0, row) : QString();
}

void NotificationSectionPanel::onAddRule() { openRule(RuleMode::New); }

// Without a selected rule there is nothing to copy, and prepare would look up an empty id;
// onEditRule has the same guard.
void NotificationSectionPanel::onCloneRule()
{
    if (rulesGrid->Row() > 0)
        openRule(RuleMode::Clone);
}

void NotificationSectionPanel::onEditRule()
{
    if (rulesGrid->Row() > 0)
        openRule(RuleMode::Edit);
}

// Prepares and shows the window, and after an accepted save refreshes the list and the server.
void NotificationSectionPanel::openRule(RuleMode mode)
{
    NotificationRuleDialog* dialog = ruleDialog();
    int result = QDialog::Rejected;
    try {
        if (!dialog->prepare(mode, selectedRuleId()))
            return; // deleted by another operator meanwhile
        // m_runner, when set, shows the window in place of exec, and its return value is judged
        // the same way.
        result = m_runner ? m_runner(dialog) : dialog->exec();
    } catch (const vessar::db::DbError& e) {
        showDbError(e, "rule window:", QStringLiteral("Правило не открыто"));
        return;
    }
    if (result != QDialog::Accepted)
        return;
    // The rule is already stored at this point, so a list that cannot be read is reported but does
    // not keep the server from being told.
    try {
        FillNotificationList(dialog->savedRuleId());
    } catch (const vessar::db::DbError& e) {
        showDbError(e, "rule list:", QStringLiteral("Список правил не загружен"));
    }
    reloadServerRules();
}

void NotificationSectionPanel::onDeleteRule()
{
    // Taken before the question is asked, so the rule deleted is the one that was selected at the
    // click.
    const QString id = selectedRuleId();
    if (id.isEmpty())
        return;
    if (vessar::ui::message(QStringLiteral("Вы действительно хотите удалить выбранное уведомление"),
                            QStringLiteral("Удаление уведомления"), Icon::Question, {Button::Yes, Button::No}, Button::No,
                            this) != Button::Yes)
        return;
    try {
        DeleteRule(vessar::session::pFIBDatabase1(), id);
        FillNotificationList();
    } catch (const vessar::db::DbError& e) {
        showDbError(e, "rule not deleted:", QStringLiteral("Правило не удалено"));
        return;
    }
    reloadServerRules();
}

// Sends updatesms and tells the operator why the server did not take up the rules. Offline, Busy
// and Sent with an error text count as failures; Sent with an empty error ends quietly, as does
// any other result. The database change stands either way, nothing is rolled back.
void NotificationSectionPanel::reloadServerRules()
{
    // Until the server reloads fb_ntf it keeps sending by the old rules: the operator must know.
    vessar::session::jsonansw answ;
    const auto result = vessar::session::ExecServerCommand(QStringLiteral("updatesms"), false, QString(), answ, 0);
    QString failure;
    if (result == vessar::session::ExecResult::Offline)
        failure = QStringLiteral("нет связи с сервером");
    else if (result == vessar::session::ExecResult::Busy)
        failure = QStringLiteral("сервер занят другой командой");
    else if (result == vessar::session::ExecResult::Sent && !answ.error.isEmpty())
        failure = answ.error;
    if (failure.isEmpty())
        return;
    qCWarning(lcIntegration) << "updatesms failed:" << failure;
    vessar::ui::message(QStringLiteral("Уведомления сохранены, но сервер их не перечитал: ") + failure +
                            QStringLiteral(".\r\nДо перезагрузки правил сервер рассылает уведомления по прежним правилам."),
                        QStringLiteral("Ошибка"), Icon::Critical, {Button::Ok}, Button::Ok, this);
}

void NotificationSectionPanel::onPickRecipients()
{
    vessar::people::PickerInput input;
    input.mode = QStringLiteral("sms");
    const vessar::people::PickerResult r = vessar::people::OpenPeoplePicker(input, this);
    // The picked text replaces the field's content, it is not appended; a picker closed without
    // applying leaves the field as it was.
    if (r.applied)
        testRecipients->setText(r.text);
}

// Checks the input, then sends one trial message without holding up the window. Each refusal
// returns before the button is disabled, so the button is locked just while a request is under
// way.
void NotificationSectionPanel::onSendTest()
{
    // An emptied text is filled in again in the field itself, so the operator sees what will be
    // sent.
    if (testText->text().isEmpty())
        testText->setText(QString::fromUtf8(kDefaultTestText));
    const QString recipients = testRecipients->text();
    if (recipients.isEmpty()) {
        vessar::ui::message(QStringLiteral("Укажите, пожалуйста, e-mail или телефон, на который будет отправлено пробное уведомление."),
                            QStringLiteral("Ошибка"), Icon::Critical, {Button::Ok}, Button::Ok, this);
        return;
    }
    // The server gets cp1251 bytes: a character without a place there would arrive as "?".
    if (!Cp1251Encodable(testText->text()) || !Cp1251Encodable(recipients)) {
        vessar::ui::message(QStringLiteral("Текст уведомления или список получателей содержит символы, которые не могут быть отправлены."),
                            QStringLiteral("Ошибка"), Icon::Critical, {Button::Ok}, Button::Ok, this);
        return;
    }
    const auto& s = vessar::session::state();
    // The exchange runs on a worker thread; the button waits for the reply.
    testButton->setEnabled(false);
    vessar::session::jsonrequestAsync(this, s.serverHost(), s.serverPort(),
                                      TestSmsRequest(recipients, testText->text(), s.serverAccessKey()), false,
                                      [this](const vessar::session::jsonansw& answ) {
                                          // Comes before the messages and in both outcomes, so a
                                          // failed trial can be repeated.
                                          testButton->setEnabled(true);
                                          // Success needs an empty error and an answer of exactly
                                          // "ok". Otherwise the two texts are shown joined: an
                                          // empty error with the answer "denied" reads "Ошибка:
                                          // denied".
                                          if (answ.error.isEmpty() && answ.answer == QLatin1String("ok"))
                                              vessar::ui::message(QStringLiteral("Пробное уведомление выполняется"),
                                                                  QStringLiteral("Пробное уведомление"), Icon::Information,
                                                                  {Button::Ok}, Button::Ok, this);
                                          else
                                              vessar::ui::message(QStringLiteral("Ошибка: ") + answ.error + answ.answer,
                                                                  QStringLiteral("Пробное уведомление"), Icon::Critical,
                                                                  {Button::Ok}, Button::Ok, this);
                                      });
}

} // namespace vessar::integration
