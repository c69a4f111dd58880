/*
 * Edits or adds one terminal and closes with OK only after the server has read that terminal's
 * identity. The caller sets editMode, then calls prepare(), which copies the rows and fills the
 * fields; onConfirm() checks the draft, locks the panel and starts statusWait. Each signal of
 * statusWait comes back through endRequest(), which undoes the lock, and success goes on to
 * onIdentity(), which either keeps the dialog open with a message or stores the identity and
 * accepts. The text getters read the fields directly, so they give what was last confirmed once
 * the dialog has closed with OK.
 */
#include "biometrics/ui/terminaldialog.h"

#include "biometrics/log.h"
#include "biometrics/terminalfamily.h"
#include "biometrics/terminaltaskwait.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessar::biometrics {

namespace {
const QString kError = QStringLiteral("Ошибка");
} // namespace

// The family is kept as a reference, so it must outlive the dialog.
TerminalDialog::TerminalDialog(const TerminalFamily& family, QWidget* parent) : QDialog(parent), m_family(family)
{
    setObjectName(family.dialogObjectName);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    fieldsPanel = new QWidget(this);
    fieldsPanel->setObjectName(QStringLiteral("Panel1"));
    auto* form = new QFormLayout(fieldsPanel);
    nameEdit = new QLineEdit(fieldsPanel);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    ipEdit = new QLineEdit(fieldsPanel);
    ipEdit->setObjectName(QStringLiteral("Edit2"));
    portSpin = new QSpinBox(fieldsPanel);
    portSpin->setObjectName(QStringLiteral("SpinEdit1"));
    // The spin box clamps to this range, so a stored port below dialogPortMin is shown as
    // dialogPortMin when prepare() sets it.
    portSpin->setRange(family.dialogPortMin, 65535);
    loginEdit = new QLineEdit(fieldsPanel);
    loginEdit->setObjectName(QStringLiteral("Edit3"));
    passwordEdit = new QLineEdit(fieldsPanel);
    passwordEdit->setObjectName(QStringLiteral("Edit4"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    controllerBox = new QComboBox(fieldsPanel);
    controllerBox->setObjectName(QStringLiteral("ComboBox1"));
    controllerBox->setMinimumWidth(320);
    directionBox = new QComboBox(fieldsPanel);
    directionBox->setObjectName(QStringLiteral("ComboBox2"));
    // The order is the coding of the Direction cell: index 0 is "вход", index 1 is "выход".
    // prepare() and directionIndex() rely on it.
    directionBox->addItems({QStringLiteral("вход"), QStringLiteral("выход")});
    form->addRow(QStringLiteral("Наименование:"), nameEdit);
    form->addRow(QStringLiteral("IP-адрес:"), ipEdit);
    form->addRow(QStringLiteral("Порт:"), portSpin);
    form->addRow(QStringLiteral("Логин:"), loginEdit);
    loginEdit->setEnabled(family.loginUsed);
    // The label exists only after addRow() has created it, so this must stay below the row's
    // creation.
    form->labelForField(loginEdit)->setEnabled(family.loginUsed);
    form->addRow(QStringLiteral("Пароль:"), passwordEdit);
    form->addRow(QStringLiteral("Доступные контроллеры:"), controllerBox);
    form->addRow(QStringLiteral("Направление:"), directionBox);
    outer->addWidget(fieldsPanel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Both buttons sit on fieldsPanel and are disabled with it during a request. Until the answer
    // comes the dialog can then be left only by Esc or the window's close button, which end in
    // reject().
    confirmButton = new QPushButton(QStringLiteral("Добавить"), fieldsPanel);
    confirmButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), fieldsPanel);
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    form->addRow(buttons);
    connect(confirmButton, &QPushButton::clicked, this, [this] { onConfirm(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    statusWait = new TerminalTaskWait(family, this);
    // endRequest() comes before the message here and in the handlers below, so the message box
    // does not appear under the wait cursor and the fields are usable again once it is closed.
    connect(statusWait, &TerminalTaskWait::commandFailed, this, [this](const QString& text) {
        endRequest();
        vessar::ui::message(text, kError, vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
    });
    // The server answers every terminal command with "task"; any other answer leaves the dialog
    // open as it was.
    connect(statusWait, &TerminalTaskWait::notTask, this, [this](const QString&) { endRequest(); });
    // No endRequest() here because onIdentity() calls it first thing; a second call would restore
    // the cursor twice.
    connect(statusWait, &TerminalTaskWait::succeeded, this, [this](const QString& params) { onIdentity(params); });
    connect(statusWait, &TerminalTaskWait::failed, this, [this](const QString& answer) {
        endRequest();
        vessar::ui::message(answer, kError, vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
    });
    connect(statusWait, &TerminalTaskWait::timedOut, this, [this] {
        endRequest();
        vessar::ui::message(QStringLiteral("Превышен интервал ожидания для запроса"), kError, vessar::ui::Icon::Critical,
                            {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
    });
}

void TerminalDialog::prepare(const QVector<TerminalRow>& rows, int editedRow, int gridRowCount)
{
    statusWait->stop();
    fieldsPanel->setEnabled(true);
    // The dialog may be shown again, so an identity left from the previous show must not reach the
    // caller.
    identity = {};
    m_rows = rows;
    // -1 marks a new terminal, whatever editedRow was passed. onConfirm() hands the value to the
    // draft check, and onIdentity() skips the serial comparison for it.
    m_editedRow = editMode == 1 ? editedRow : -1;
    controllerBox->clear();
    // When this read throws, the controller box is already empty and the other fields still hold
    // their earlier texts.
    for (const ControllerChoice& c : ReadControllerChoices(vessar::session::pFIBDatabase1()))
        controllerBox->addItem(c.text());
    if (editMode == 1 && editedRow >= 0 && editedRow < rows.size()) {
        const QStringList& c = rows[editedRow].cells;
        setWindowTitle(QStringLiteral("Редактировать терминал"));
        nameEdit->setText(c.value(TerminalColumn::Name));
        ipEdit->setText(c.value(TerminalColumn::Ip));
        // dialogPort is the fallback for an edited row's port cell, while a new terminal starts
        // with defaultPort; the family sets the two separately.
        portSpin->setValue(NumberOr(c.value(TerminalColumn::Port), m_family.dialogPort));
        loginEdit->setText(c.value(TerminalColumn::Login));
        passwordEdit->setText(c.value(TerminalColumn::Password));
        const int dir = NumberOr(c.value(TerminalColumn::Direction), 0);
        // A value other than 1 selects "вход", so a cell holding 2 gives index 0.
        directionBox->setCurrentIndex(dir == 1 ? 1 : 0);
        // Only the first 19 characters identify the controller, so a cell that differs from the
        // list item from the 20th character on still finds it. The first match wins. Without a
        // match the box has no selection and the draft's controller is empty.
        const QString head = c.value(TerminalColumn::Controller).left(19);
        int chosen = -1;
        for (int i = 0; i < controllerBox->count() && chosen < 0; ++i)
            if (controllerBox->itemText(i).left(19) == head)
                chosen = i;
        controllerBox->setCurrentIndex(chosen);
        confirmButton->setText(QStringLiteral("Изменить"));
    } else {
        setWindowTitle(QStringLiteral("Добавить терминал"));
        // With a header and two terminals gridRowCount is 3, so the proposed name ends in 3.
        nameEdit->setText(m_family.newTerminalName + QString::number(gridRowCount));
        portSpin->setValue(m_family.defaultPort);
        ipEdit->setText(QStringLiteral("192.168.1.100"));
        loginEdit->setText(m_family.loginUsed ? m_family.newTerminalLogin : QString());
        passwordEdit->clear();
        controllerBox->setCurrentIndex(controllerBox->count() > 0 ? 0 : -1);
        directionBox->setCurrentIndex(0);
        confirmButton->setText(QStringLiteral("Добавить"));
    }
    nameEdit->setFocus();
}

void TerminalDialog::onConfirm()
{
    // A second start would push another wait cursor while the answer restores only one.
    if (statusWait->isRunning())
        return;
    identity = {};
    QString ip = ipEdit->text();
    ip.remove(QLatin1Char(' '));
    ipEdit->setText(ip);
    TerminalDraft draft;
    draft.name = nameEdit->text();
    draft.ip = ip;
    draft.port = portSpin->value();
    draft.login = loginEdit->text();
    draft.loginRequired = m_family.loginRequired;
    draft.password = passwordEdit->text();
    draft.controller = controllerBox->currentIndex() >= 0 ? controllerBox->currentText() : QString();
    // A refusal returns before the panel is locked or a request started, so endRequest() is not
    // needed on this path. The focus moves to the refused field after the message has closed.
    if (const auto refusal = CheckTerminalDraft(m_family, draft, m_rows, m_editedRow)) {
        vessar::ui::message(refusal->message, {}, vessar::ui::Icon::None, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        switch (refusal->focus) {
        case DraftField::Name: nameEdit->setFocus(); break;
        case DraftField::Ip: ipEdit->setFocus(); break;
        case DraftField::Controller: controllerBox->setFocus(); break;
        case DraftField::Login: loginEdit->setFocus(); break;
        case DraftField::Password: passwordEdit->setFocus(); break;
        }
        return;
    }
    // From here until endRequest() the panel is disabled and one override cursor is on the
    // application's stack.
    fieldsPanel->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString key = vessar::session::state().serverAccessKey();
    const QString port = QString::number(draft.port);
    // A family with its own statusRequest builds the request itself; the others use the common
    // TerminalStatusRequest.
    statusWait->start(m_family.statusRequest ? m_family.statusRequest(ip, port, draft.login, draft.password, key)
                                             : TerminalStatusRequest(m_family, ip, port, draft.login, draft.password, key),
                      statusTimeoutMs);
}

// Takes the terminal's answer to a successful request. The two refusals leave identity empty and
// the dialog open, so the user can correct the fields and confirm again.
void TerminalDialog::onIdentity(const QString& params)
{
    endRequest();
    const auto lines = ParseTerminalIdentity(params);
    if (!lines) {
        vessar::ui::message(QStringLiteral("Неизвестные параметры"), kError, vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
        return;
    }
    // Applies only to an edited row of a family with serialChecked. If the row holds serial A1 and
    // the address answers with B2, the edit is refused.
    if (m_family.serialChecked && m_editedRow >= 0 && lines->serial != m_rows.value(m_editedRow).cells.value(TerminalColumn::Serial)) {
        vessar::ui::message(QStringLiteral("Серийный номер устройства изменился. Вероятно по данному IP-адресу другое устройство"),
                            kError, vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return;
    }
    // Set before accept(), because the caller reads it as soon as the dialog has closed.
    identity = *lines;
    accept();
}

void TerminalDialog::reject()
{
    // Without this the override cursor, which belongs to the whole application, would stay after
    // the dialog is gone; prepare() enables the panel again but does not touch the cursor.
    if (statusWait->isRunning()) {
        statusWait->stop();
        endRequest();
    }
    QDialog::reject();
}

// Undoes the lock of onConfirm() and must run exactly once for each started request, since
// restoreOverrideCursor() takes one cursor off the stack, whoever set it.
void TerminalDialog::endRequest()
{
    fieldsPanel->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

QString TerminalDialog::nameText() const { return nameEdit->text(); }
QString TerminalDialog::ipText() const { return ipEdit->text(); }
QString TerminalDialog::portText() const { return QString::number(portSpin->value()); }
QString TerminalDialog::loginText() const { return loginEdit->text(); }
QString TerminalDialog::passwordText() const { return passwordEdit->text(); }
QString TerminalDialog::controllerText() const { return controllerBox->currentIndex() >= 0 ? controllerBox->currentText() : QString(); }
int TerminalDialog::directionIndex() const { return directionBox->currentIndex(); }

} // namespace vessar::biometrics
