#include "session/ui/adminrecoverydialog.h"

#include "platform/dialogs/messages.h"
#include "session/clientconfig.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

AdminRecoveryDialog::AdminRecoveryDialog(const recovery::RecoveryServer& server, QWidget* parent) : QDialog(parent), m_server(server)
{
    setObjectName(QStringLiteral("TForm48"));
    setWindowTitle(QStringLiteral("Забыли пароль?"));
    m_pool.setMaxThreadCount(1);

    HTMLabel1 = new QLabel(this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setWordWrap(true);
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setText(QStringLiteral(
        "<p>Если пароль забыл пользователь, его может задать заново администратор, "
        "изменив учетную запись пользователя.</p>"
        "<p>Если пароль забыл администратор, войдите в программу под учетной записью "
        "администратора по умолчанию и задайте новый пароль.</p>"
        "<p>Если учетной записи администратора по умолчанию нет, её можно восстановить здесь "
        "с помощью службы поддержки производителя: сообщите ей <b>код запрос</b> и введите "
        "полученный от неё <b>код ответ</b>.</p>"));

    AdvGroupBox1 = new QGroupBox(QStringLiteral(" Восстановление учетной записи администратора по умолчанию "), this);
    AdvGroupBox1->setObjectName(QStringLiteral("AdvGroupBox1"));
    AdvEdit1 = new QLineEdit(AdvGroupBox1);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setReadOnly(true);
    AdvEdit2 = new QLineEdit(AdvGroupBox1);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvGlowButton6 = new QPushButton(QStringLiteral("Восстановить учетную запись"), AdvGroupBox1);
    AdvGlowButton6->setObjectName(QStringLiteral("AdvGlowButton6"));
    AdvGlowButton6->setAutoDefault(false);

    auto* form = new QFormLayout(AdvGroupBox1);
    form->addRow(QStringLiteral("Код запрос:"), AdvEdit1);
    form->addRow(QStringLiteral("Код ответ:"), AdvEdit2);
    form->addRow(QString(), AdvGlowButton6);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(HTMLabel1);
    lay->addWidget(AdvGroupBox1);
    setMinimumWidth(560);

    restore = [this] {
        const ClientConfig& c = clientConfig();
        return recovery::RestoreDefaultAdminViaServer(m_server, c.defaultAdminLogin, c.defaultAdminPassword);
    };
    connect(AdvGlowButton6, &QPushButton::clicked, this, &AdminRecoveryDialog::AdvGlowButton6Click);
}

AdminRecoveryDialog::~AdminRecoveryDialog()
{
    m_pool.waitForDone();
}

void AdminRecoveryDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void AdminRecoveryDialog::FormShow()
{
    m_rejections = 0;
    AdvEdit1->setText(recovery::MakeRequestCode());
    AdvEdit2->clear();
}

void AdminRecoveryDialog::AdvGlowButton6Click()
{
    if (m_restoring)
        return;
    const QString request = AdvEdit1->text();
    const QString answer = AdvEdit2->text().trimmed();
    if (request.size() < recovery::kRequestCodeLength || answer.size() < recovery::kMinAnswerCodeLength)
        return;
    if (!recovery::CheckAnswerCode(clientConfig().recoveryPublicKey, request, answer)) {
        if (++m_rejections >= 3)
            done(QDialog::Rejected);
        return;
    }
    m_restoring = true;
    AdvGlowButton6->setEnabled(false);
    AdvEdit2->setEnabled(false);
    // The destructor waits for the worker; a call queued for a destroyed window is dropped.
    m_pool.start([this, work = restore]() {
        const QString error = work ? work() : QString();
        QMetaObject::invokeMethod(this, [this, error]() { onRestored(error); }, Qt::QueuedConnection);
    });
}

void AdminRecoveryDialog::onRestored(const QString& error)
{
    m_restoring = false;
    AdvGlowButton6->setEnabled(true);
    AdvEdit2->setEnabled(true);
    if (!error.isEmpty()) {
        vessar::ui::error(error, this);
        return;
    }
    vessar::ui::info(QString::fromUtf8(recovery::kRestoredText), this);
    done(QDialog::Accepted);
}

void AdminRecoveryDialog::reject()
{
    if (!m_restoring)
        QDialog::reject();
}
