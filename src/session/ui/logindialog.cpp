#include "session/ui/logindialog.h"

#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/ui/adminrecoverydialog.h"
#include "session/ui/countdownquestion.h"
#include "session/clientconfig.h"
#include "session/sessionstate.h"
#include "session/keepalivethread.h"
#include "session/settings.h"
#include "app/startup.h"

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

namespace {

QString displayText(QString text)
{
    // Line breaks of the messages are written as CR; a label breaks lines at LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));

    auto* serverLabel = new QLabel(QStringLiteral("Сервер:"), this);
    AdvEdit2 = new QComboBox(this);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit2->setEditable(true);
    AdvEdit2->setInsertPolicy(QComboBox::NoInsert);
    auto* loginLabel = new QLabel(QStringLiteral("Логин:"), this);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    auto* passLabel = new QLabel(QStringLiteral("Пароль:"), this);
    AdvMaskEdit1 = new QLineEdit(this);
    AdvMaskEdit1->setObjectName(QStringLiteral("AdvMaskEdit1"));
    AdvMaskEdit1->setEchoMode(QLineEdit::Password);
    serverLabel->setBuddy(AdvEdit2);
    loginLabel->setBuddy(AdvEdit1);
    passLabel->setBuddy(AdvMaskEdit1);

    checkbox1 = new QCheckBox(QStringLiteral("Автоматическая авторизация"), this);
    checkbox1->setObjectName(QStringLiteral("checkbox1"));
    Label252 = new QLabel(QStringLiteral("<a href=\"recovery\">забыли пароль?</a>"), this);
    Label252->setObjectName(QStringLiteral("Label252"));
    Label252->setTextFormat(Qt::RichText);
    Label252->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    Label252->setCursor(Qt::PointingHandCursor);
    CheckBox2 = new QCheckBox(this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->hide();

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    Label3->setMinimumHeight(2 * Label3->fontMetrics().lineSpacing() + 4);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setEnabled(false); // drawn in the quiet colour

    AdvGlowButton6 = new QPushButton(QStringLiteral("ОК"), this);
    AdvGlowButton6->setObjectName(QStringLiteral("AdvGlowButton6"));
    AdvGlowButton6->setDefault(true);
    AdvGlowButton1 = new QPushButton(QStringLiteral("Отмена"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton1->setAutoDefault(false);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(3000);

    auto* grid = new QGridLayout;
    grid->addWidget(serverLabel, 0, 0);
    grid->addWidget(AdvEdit2, 0, 1, 1, 2);
    grid->addWidget(loginLabel, 1, 0);
    grid->addWidget(AdvEdit1, 1, 1, 1, 2);
    grid->addWidget(passLabel, 2, 0);
    grid->addWidget(AdvMaskEdit1, 2, 1, 1, 2);
    grid->addWidget(checkbox1, 3, 1);
    grid->addWidget(Label252, 3, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label5);
    buttons->addStretch(1);
    buttons->addWidget(AdvGlowButton6);
    buttons->addWidget(AdvGlowButton1);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 16, 18, 12);
    lay->addLayout(grid);
    lay->addWidget(Label3);
    lay->addLayout(buttons);
    setFixedSize(440, sizeHint().height());

    m_process = new login::LoginProcess(this);
    m_process->askWithCountdown = [this](const QString& text) {
        const login::LoginTiming& t = m_process->timing();
        return login::AskWithCountdown(text, t.countdownSeconds, t.countdownFirstTickMs, t.countdownTickMs);
    };
    connect(m_process, &login::LoginProcess::statusChanged, this, &LoginDialog::setStatus);
    connect(m_process, &login::LoginProcess::stopped, this, &LoginDialog::onStopped);
    connect(m_process, &login::LoginProcess::succeeded, this, [this] { done(QDialog::Accepted); });
    connect(m_process, &login::LoginProcess::terminated, this, [this] {
        m_terminated = true;
        done(QDialog::Rejected);
    });

    connect(AdvGlowButton6, &QPushButton::clicked, this, &LoginDialog::BitBtn1Click);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &LoginDialog::AdvGlowButton1Click);
    connect(Label252, &QLabel::linkActivated, this, [this] { Label252Click(); });
    connect(checkbox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(Timer2, &QTimer::timeout, this, &LoginDialog::Timer2Timer);
    AdvMaskEdit1->installEventFilter(this);
    // While another program is active the window is drawn semi-transparent.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        setWindowOpacity(s == Qt::ApplicationActive ? 1.0 : 200.0 / 255.0);
    });

    showRecovery = [this] {
        AdminRecoveryDialog w(recovery::RecoveryServer{AdvEdit2->currentText().trimmed(), vessar::session::state().serverPort(), AdvEdit1->text(),
                                           AdvMaskEdit1->text()},
                  this);
        w.exec();
    };

    FormCreate();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::FormCreate()
{
    vessar::session::state().setSessionUniqueId(vessar::session::MakeSessionUniqueId());

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize();
    if ((size.width() < 1024 || size.height() < 768)
        && !vessar::session::Settings::smallScreenAllowed())
        terminateProgram(QString::fromUtf8(login::kScreenTooSmallText));

    Label5->setText(GetFileVersionText());

    const QStringList hosts = vessar::session::Settings::serverHosts();
    AdvEdit2->addItems(hosts);
    if (AdvEdit2->count() > 0)
        AdvEdit2->setCurrentIndex(0);

    vessar::session::state().setNoStartProgress(
        vessar::session::Settings::startProgressOff());

    // The database client library must load; its version is what the connection will use.
    if (vessar::db::clientLibraryVersion().isEmpty())
        terminateProgram(QString::fromUtf8(login::kNoClientLibraryText));
}

void LoginDialog::terminateProgram(const QString& text)
{
    vessar::ui::message(text, QString::fromUtf8(login::kErrorCaption), vessar::ui::Icon::Critical);
    m_terminated = true;
}

int LoginDialog::exec()
{
    if (m_terminated)
        return QDialog::Rejected;
    return QDialog::exec();
}

void LoginDialog::reject()
{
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
    if (!AdvEdit2->currentText().isEmpty())
        AdvEdit1->setFocus();
}

void LoginDialog::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // The automatic login starts when the window first becomes active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated) {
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
    const auto saved = login::DecryptSavedLogin(clientConfig().loginKey, stored);
    if (!saved)
        return;
    AdvEdit1->setText(saved->login);
    AdvMaskEdit1->setText(saved->password);
    if (saved->login.isEmpty() || saved->password.isEmpty())
        return;
    AdvEdit1->setEnabled(false);
    AdvEdit2->setEnabled(false);
    AdvMaskEdit1->setEnabled(false);
    checkbox1->setChecked(true);
    Timer2->start();
}

void LoginDialog::Timer2Timer()
{
    Timer2->stop();
    AdvEdit1->setEnabled(true);
    AdvEdit2->setEnabled(true);
    AdvMaskEdit1->setEnabled(true);
    BitBtn1Click();
}

void LoginDialog::CheckBox1Click()
{
    if (checkbox1->isChecked())
        return;
    Timer2->stop();
    if (!m_process->running()) {
        AdvEdit1->setEnabled(true);
        AdvEdit1->clear();
        AdvMaskEdit1->setEnabled(true);
        AdvMaskEdit1->clear();
        AdvEdit2->setEnabled(true);
    }
    try {
        if (!vessar::session::Settings::text(vessar::session::SettingKey::SavedLogin).isEmpty())
            vessar::session::Settings::setText(vessar::session::SettingKey::SavedLogin, QString());
    } catch (const vessar::text::IniWriteError&) {
        vessar::ui::message(QStringLiteral("Не удалось удалить сохранённый логин: нет доступа к файлу settings.ini"),
                            QString::fromUtf8(login::kErrorCaption), vessar::ui::Icon::Critical);
    }
}

void LoginDialog::Label252Click()
{
    CheckBox2->setChecked(true);
    Label252->hide();
    BitBtn1Click();
}

void LoginDialog::AdvGlowButton1Click()
{
    if (!m_process->running())
        done(QDialog::Rejected);
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == AdvMaskEdit1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) && !AdvMaskEdit1->text().isEmpty()) {
            BitBtn1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void LoginDialog::BitBtn1Click()
{
    Timer2->stop();
    if (m_process->running())
        return;
    if (CheckBox2->isChecked()) {
        if (showRecovery)
            showRecovery();
        done(ResultNo);
        return;
    }
    if (AdvEdit1->text().isEmpty()) {
        AdvEdit1->setEnabled(true);
        AdvEdit1->setFocus();
        return;
    }
    setBusy(true);
    login::LoginInput in;
    in.host = AdvEdit2->currentText().trimmed();
    in.login = AdvEdit1->text();
    in.password = AdvMaskEdit1->text();
    in.saveLogin = checkbox1->isChecked();
    in.clientVersion = Label5->text();
    m_process->start(in);
}

void LoginDialog::setBusy(bool busy)
{
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit2), static_cast<QWidget*>(AdvEdit1),
                       static_cast<QWidget*>(AdvMaskEdit1), static_cast<QWidget*>(AdvGlowButton6),
                       static_cast<QWidget*>(AdvGlowButton1)})
        w->setEnabled(!busy);
}

void LoginDialog::setStatus(const QString& text)
{
    m_status = text;
    Label3->setText(displayText(text));
}

void LoginDialog::onStopped(login::LoginStop how)
{
    if (how == login::LoginStop::WrongPassword) {
        AdvEdit1->clear();
        AdvMaskEdit1->clear();
        setBusy(false);
        AdvEdit1->setFocus();
        return;
    }
    setBusy(false);
    setStatus(QString());
    AdvEdit2->setFocus();
}
