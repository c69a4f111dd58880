/*
 * Collects the login data, passes it to a LoginProcess and turns its signals into the dialog's
 * result. The constructor builds the widgets, connects them and then runs the start checks; a
 * failed check sets m_terminated, which makes exec return at once. On first activation a saved
 * login is filled in and sent after a delay. The OK button, the password field's keys, the timer
 * and the recovery link all lead to onOk, which picks between recovery and login. While the
 * process runs, cancelling and closing are ignored.
 */
#include "session/ui/logindialog.h"

#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/ui/adminrecoverydialog.h"
#include "session/ui/countdownquestion.h"
#include "session/clientconfig.h"
#include "session/sessionstate.h"
#include "session/keepalivethread.h"
#include "session/settings.h"
#include "session/applicationtitle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace vessar::session {

namespace {

QString displayText(QString text)
{
    // Line breaks of the messages are written as CR; a label breaks lines at LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Must come after the CR LF replacement: the other way round, "A\r\nB" would become "A\n\nB"
    // and show an empty line.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));

    auto* serverLabel = new QLabel(QStringLiteral("Сервер:"), this);
    serverBox = new QComboBox(this);
    serverBox->setObjectName(QStringLiteral("AdvEdit2"));
    serverBox->setEditable(true);
    // A typed host is used for the login but not added to the list by the box itself.
    serverBox->setInsertPolicy(QComboBox::NoInsert);
    auto* loginLabel = new QLabel(QStringLiteral("Логин:"), this);
    loginEdit = new QLineEdit(this);
    loginEdit->setObjectName(QStringLiteral("AdvEdit1"));
    auto* passLabel = new QLabel(QStringLiteral("Пароль:"), this);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("AdvMaskEdit1"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    serverLabel->setBuddy(serverBox);
    loginLabel->setBuddy(loginEdit);
    passLabel->setBuddy(passwordEdit);

    autoLoginCheck = new QCheckBox(QStringLiteral("Автоматическая авторизация"), this);
    autoLoginCheck->setObjectName(QStringLiteral("checkbox1"));
    forgotPasswordLink = new QLabel(QStringLiteral("<a href=\"recovery\">забыли пароль?</a>"), this);
    forgotPasswordLink->setObjectName(QStringLiteral("Label252"));
    forgotPasswordLink->setTextFormat(Qt::RichText);
    forgotPasswordLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    forgotPasswordLink->setCursor(Qt::PointingHandCursor);
    // Serves as a flag: onForgotPassword ticks it and onOk reads it to choose recovery instead of
    // a login.
    recoverySwitch = new QCheckBox(this);
    recoverySwitch->setObjectName(QStringLiteral("CheckBox2"));
    recoverySwitch->hide();

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("Label3"));
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setWordWrap(true);
    // Room for two lines is reserved because the window size is fixed below and cannot grow with a
    // longer status.
    statusLabel->setMinimumHeight(2 * statusLabel->fontMetrics().lineSpacing() + 4);
    versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("Label5"));
    versionLabel->setEnabled(false); // drawn in the quiet colour

    okButton = new QPushButton(QStringLiteral("ОК"), this);
    okButton->setObjectName(QStringLiteral("AdvGlowButton6"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    cancelButton->setAutoDefault(false);

    autoLoginTimer = new QTimer(this);
    autoLoginTimer->setObjectName(QStringLiteral("Timer2"));
    autoLoginTimer->setInterval(3000);

    auto* grid = new QGridLayout;
    grid->addWidget(serverLabel, 0, 0);
    grid->addWidget(serverBox, 0, 1, 1, 2);
    grid->addWidget(loginLabel, 1, 0);
    grid->addWidget(loginEdit, 1, 1, 1, 2);
    grid->addWidget(passLabel, 2, 0);
    grid->addWidget(passwordEdit, 2, 1, 1, 2);
    grid->addWidget(autoLoginCheck, 3, 1);
    grid->addWidget(forgotPasswordLink, 3, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(versionLabel);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 16, 18, 12);
    lay->addLayout(grid);
    lay->addWidget(statusLabel);
    lay->addLayout(buttons);
    setFixedSize(440, sizeHint().height());

    m_process = new LoginProcess(this);
    // The timing is read when the question is asked, so it reflects the process's values at that
    // moment.
    m_process->askWithCountdown = [this](const QString& text) {
        const LoginTiming& t = m_process->timing();
        return AskWithCountdown(text, t.countdownSeconds, t.countdownFirstTickMs, t.countdownTickMs);
    };
    connect(m_process, &LoginProcess::statusChanged, this, &LoginDialog::setStatus);
    connect(m_process, &LoginProcess::stopped, this, &LoginDialog::onStopped);
    connect(m_process, &LoginProcess::succeeded, this, [this] { done(QDialog::Accepted); });
    connect(m_process, &LoginProcess::terminated, this, [this] {
        // Set before done, so a caller that reads terminated() after exec returns sees it.
        m_terminated = true;
        done(QDialog::Rejected);
    });

    connect(okButton, &QPushButton::clicked, this, &LoginDialog::onOk);
    connect(cancelButton, &QPushButton::clicked, this, &LoginDialog::onCancel);
    connect(forgotPasswordLink, &QLabel::linkActivated, this, [this] { onForgotPassword(); });
    connect(autoLoginCheck, &QCheckBox::toggled, this, [this] { onAutoLoginToggled(); });
    connect(autoLoginTimer, &QTimer::timeout, this, &LoginDialog::onAutoLoginTimer);
    passwordEdit->installEventFilter(this);
    // While another program is active the window is drawn semi-transparent.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        setWindowOpacity(s == Qt::ApplicationActive ? 1.0 : 200.0 / 255.0);
    });

    showRecovery = [this] {
        // The fields are read when recovery is opened, so it works on the server and login typed
        // by then.
        AdminRecoveryDialog w(RecoveryServer{serverBox->currentText().trimmed(), vessar::session::state().serverPort(), loginEdit->text(),
                                           passwordEdit->text()},
                  this);
        w.exec();
    };

    // Comes last because it fills widgets created above.
    FormCreate();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::FormCreate()
{
    vessar::session::state().setSessionUniqueId(vessar::session::MakeSessionUniqueId());

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize();
    // Either dimension is enough to fail: 1280 by 720 is refused for its height unless the setting
    // allows small screens. Without a screen the size is -1 by -1, which fails too.
    if ((size.width() < 1024 || size.height() < 768)
        && !vessar::session::Settings::smallScreenAllowed())
        terminateProgram(QString::fromUtf8(kScreenTooSmallText));

    versionLabel->setText(GetFileVersionText());

    const QStringList hosts = vessar::session::Settings::serverHosts();
    serverBox->addItems(hosts);
    if (serverBox->count() > 0)
        serverBox->setCurrentIndex(0);

    vessar::session::state().setNoStartProgress(
        vessar::session::Settings::startProgressOff());

    // The database client library must load; its version is what the connection will use.
    if (vessar::db::clientLibraryVersion().isEmpty())
        terminateProgram(QString::fromUtf8(kNoClientLibraryText));
}

// Shows the message and sets the flag, but does not leave the caller: FormCreate goes on with its
// remaining steps, and exec acts on the flag later.
void LoginDialog::terminateProgram(const QString& text)
{
    vessar::ui::message(text, QString::fromUtf8(kErrorCaption), vessar::ui::Icon::Critical);
    m_terminated = true;
}

int LoginDialog::exec()
{
    // The checks run in the constructor, before there is a modal loop to end, so their outcome is
    // applied here.
    if (m_terminated)
        return QDialog::Rejected;
    return QDialog::exec();
}

void LoginDialog::reject()
{
    // Esc and the window's close button arrive here; a running login has to end through the
    // process's own signals.
    if (m_process->running())
        return;
    QDialog::reject();
}

void LoginDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void LoginDialog::FormShow()
{
    if (!serverBox->currentText().isEmpty())
        loginEdit->setFocus();
}

void LoginDialog::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // The automatic login starts when the window first becomes active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated) {
        // Activation changes each time the operator switches back to the window; the flag limits
        // the automatic login to the first time.
        m_activated = true;
        FormActivate();
    }
}

void LoginDialog::FormActivate()
{
    if (m_terminated || m_process->running())
        return;
    const QString stored = vessar::session::Settings::text(vessar::session::SettingKey::SavedLogin);
    if (stored.isEmpty())
        return;
    // A stored text that cannot be decrypted leaves the window ready for manual entry.
    const auto saved = DecryptSavedLogin(clientConfig().loginKey, stored);
    if (!saved)
        return;
    loginEdit->setText(saved->login);
    passwordEdit->setText(saved->password);
    // An incomplete pair still fills the fields but starts no timer.
    if (saved->login.isEmpty() || saved->password.isEmpty())
        return;
    // Locked during the delay, so what is sent is the saved pair; onAutoLoginTimer or unticking
    // the box unlocks them.
    loginEdit->setEnabled(false);
    serverBox->setEnabled(false);
    passwordEdit->setEnabled(false);
    // This can emit toggled, but onAutoLoginToggled returns at once for a ticked box. The tick
    // also goes into saveLogin when the login starts.
    autoLoginCheck->setChecked(true);
    autoLoginTimer->start();
}

void LoginDialog::onAutoLoginTimer()
{
    // The timer is a repeating one and would fire again after another 3000 ms.
    autoLoginTimer->stop();
    // Unlocked before onOk, so the fields are usable if no login starts; otherwise setBusy locks
    // them again.
    loginEdit->setEnabled(true);
    serverBox->setEnabled(true);
    passwordEdit->setEnabled(true);
    onOk();
}

void LoginDialog::onAutoLoginToggled()
{
    if (autoLoginCheck->isChecked())
        return;
    autoLoginTimer->stop();
    // During a login setBusy controls the fields, so unticking then leaves them alone and removes
    // the stored login only.
    if (!m_process->running()) {
        loginEdit->setEnabled(true);
        loginEdit->clear();
        passwordEdit->setEnabled(true);
        passwordEdit->clear();
        serverBox->setEnabled(true);
    }
    try {
        // Nothing is written when nothing is stored, which also spares the operator a pointless
        // write error.
        if (!vessar::session::Settings::text(vessar::session::SettingKey::SavedLogin).isEmpty())
            vessar::session::Settings::setText(vessar::session::SettingKey::SavedLogin, QString());
    } catch (const vessar::text::IniWriteError&) {
        vessar::ui::message(QStringLiteral("Не удалось удалить сохранённый логин: нет доступа к файлу settings.ini"),
                            QString::fromUtf8(kErrorCaption), vessar::ui::Icon::Critical);
    }
}

void LoginDialog::onForgotPassword()
{
    recoverySwitch->setChecked(true);
    forgotPasswordLink->hide();
    onOk();
}

void LoginDialog::onCancel()
{
    if (!m_process->running())
        done(QDialog::Rejected);
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == passwordEdit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // With a password present, Tab and Enter start the login. Returning true consumes the key;
        // otherwise Enter would also press the default button and Tab would move the focus. With
        // an empty password the key takes its normal course.
        if ((key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) && !passwordEdit->text().isEmpty()) {
            onOk();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void LoginDialog::onOk()
{
    // OK can be pressed during the automatic login delay; stopping the timer keeps it from calling
    // onOk a second time.
    autoLoginTimer->stop();
    if (m_process->running())
        return;
    if (recoverySwitch->isChecked()) {
        if (showRecovery)
            showRecovery();
        // A result of its own, 7, lets the caller tell recovery from a login (1) and a cancel (0).
        // It is returned however the recovery window ended.
        done(ResultNo);
        return;
    }
    if (loginEdit->text().isEmpty()) {
        // A disabled field cannot take the focus.
        loginEdit->setEnabled(true);
        loginEdit->setFocus();
        return;
    }
    // Comes before start, so that a stop reported while start is still running would unlock the
    // fields last.
    setBusy(true);
    LoginInput in;
    in.host = serverBox->currentText().trimmed();
    in.login = loginEdit->text();
    in.password = passwordEdit->text();
    in.saveLogin = autoLoginCheck->isChecked();
    in.clientVersion = versionLabel->text();
    m_process->start(in);
}

void LoginDialog::setBusy(bool busy)
{
    // The automatic login box is not in this list, so it can still be unticked during a login.
    for (QWidget* w : {static_cast<QWidget*>(serverBox), static_cast<QWidget*>(loginEdit),
                       static_cast<QWidget*>(passwordEdit), static_cast<QWidget*>(okButton),
                       static_cast<QWidget*>(cancelButton)})
        w->setEnabled(!busy);
}

void LoginDialog::setStatus(const QString& text)
{
    // Keeps the text with its original line breaks for statusText; the label gets the converted
    // one.
    m_status = text;
    statusLabel->setText(displayText(text));
}

void LoginDialog::onStopped(LoginStop how)
{
    // After a wrong password the status line stays so the reason can be read, and both fields are
    // emptied. Other stops clear the status, keep the entries and put the focus on the server.
    if (how == LoginStop::WrongPassword) {
        loginEdit->clear();
        passwordEdit->clear();
        // Must come before setFocus, since the login field is disabled while busy.
        setBusy(false);
        loginEdit->setFocus();
        return;
    }
    setBusy(false);
    setStatus(QString());
    serverBox->setFocus();
}

} // namespace vessar::session
