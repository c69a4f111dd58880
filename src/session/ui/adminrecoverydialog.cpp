/*
 * Gives the operator a request code, checks the answer code against it with the configured public
 * key, then has the default administrator account restored through the server. Each showing by the
 * program starts a new round with a new code. An accepted answer sends the restore function to a
 * one-thread pool, and its result returns to the GUI thread as a text, empty for success. While
 * m_restoring is set, onRestore and reject do nothing.
 */
#include "session/ui/adminrecoverydialog.h"

#include "platform/dialogs/messages.h"
#include "platform/threadhandover.h"
#include "session/clientconfig.h"
#include "session/log.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vessar::session {

AdminRecoveryDialog::AdminRecoveryDialog(const RecoveryServer& server, QWidget* parent) : QDialog(parent), m_server(server)
{
    setObjectName(QStringLiteral("TForm48"));
    setWindowTitle(QStringLiteral("Забыли пароль?"));
    m_pool.setMaxThreadCount(1);

    introLabel = new QLabel(this);
    introLabel->setObjectName(QStringLiteral("HTMLabel1"));
    introLabel->setWordWrap(true);
    introLabel->setTextFormat(Qt::RichText);
    introLabel->setText(QStringLiteral(
        "<p>Если пароль забыл пользователь, его может задать заново администратор, "
        "изменив учетную запись пользователя.</p>"
        "<p>Если пароль забыл администратор, войдите в программу под учетной записью "
        "администратора по умолчанию и задайте новый пароль.</p>"
        "<p>Если учетной записи администратора по умолчанию нет, её можно восстановить здесь "
        "с помощью службы поддержки производителя: сообщите ей <b>код запрос</b> и введите "
        "полученный от неё <b>код ответ</b>.</p>"));

    codesGroup = new QGroupBox(QStringLiteral(" Восстановление учетной записи администратора по умолчанию "), this);
    codesGroup->setObjectName(QStringLiteral("AdvGroupBox1"));
    requestCodeEdit = new QLineEdit(codesGroup);
    requestCodeEdit->setObjectName(QStringLiteral("AdvEdit1"));
    requestCodeEdit->setReadOnly(true);
    answerCodeEdit = new QLineEdit(codesGroup);
    answerCodeEdit->setObjectName(QStringLiteral("AdvEdit2"));
    restoreButton = new QPushButton(QStringLiteral("Восстановить учетную запись"), codesGroup);
    restoreButton->setObjectName(QStringLiteral("AdvGlowButton6"));
    restoreButton->setAutoDefault(false);

    auto* form = new QFormLayout(codesGroup);
    form->addRow(QStringLiteral("Код запрос:"), requestCodeEdit);
    form->addRow(QStringLiteral("Код ответ:"), answerCodeEdit);
    form->addRow(QString(), restoreButton);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(introLabel);
    lay->addWidget(codesGroup);
    setMinimumWidth(560);

    // Runs on the worker, so the login and password are read from the configuration when the
    // restore starts, not when the window is created.
    restore = [this] {
        const ClientConfig& c = clientConfig();
        return RestoreDefaultAdminViaServer(m_server, c.defaultAdminLogin, c.defaultAdminPassword);
    };
    connect(restoreButton, &QPushButton::clicked, this, &AdminRecoveryDialog::onRestore);
}

AdminRecoveryDialog::~AdminRecoveryDialog()
{
    // The worker captures this and reads m_server, so it has to finish while the members still
    // exist.
    m_pool.waitForDone();
}

void AdminRecoveryDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reacting to them would replace a request code the operator may already have passed
    // on.
    if (!e->spontaneous())
        FormShow();
}

void AdminRecoveryDialog::FormShow()
{
    m_rejections = 0;
    requestCodeEdit->setText(MakeRequestCode());
    answerCodeEdit->clear();
}

void AdminRecoveryDialog::onRestore()
{
    if (m_restoring)
        return;
    const QString request = requestCodeEdit->text();
    const QString answer = answerCodeEdit->text().trimmed();
    // An answer that is too short is ignored and does not count as a rejection.
    if (request.size() < kRequestCodeLength || answer.size() < kMinAnswerCodeLength)
        return;
    if (!CheckAnswerCode(clientConfig().recoveryPublicKey, request, answer)) {
        // The first and second failed checks leave the window open with the same request code; the
        // third closes it.
        if (++m_rejections >= 3)
            done(QDialog::Rejected);
        return;
    }
    // Set on the GUI thread before the worker starts, so a further call is turned away at the top.
    m_restoring = true;
    restoreButton->setEnabled(false);
    answerCodeEdit->setEnabled(false);
    // The destructor waits for the worker; a call queued for a destroyed window is dropped.
    m_pool.start(vessar::platform::HandedOver([this, work = restore]() {
        QString error;
        try {
            error = work ? work() : QString();
        } catch (const std::exception& e) {
            // Nothing may leave the worker (it would end the program): the operator sees the text.
            qCWarning(lcSession) << "restore failed:" << e.what();
            error = QString::fromUtf8(e.what());
            // onRestored takes an empty text for success, so an exception without a text needs a
            // placeholder.
            if (error.isEmpty())
                error = QStringLiteral("?");
        }
        // Widgets belong to the GUI thread, so the result is queued there instead of being shown
        // from the worker.
        vessar::platform::RunQueuedOn(this, [this, error]() { onRestored(error); });
    }));
}

void AdminRecoveryDialog::onRestored(const QString& error)
{
    m_restoring = false;
    restoreButton->setEnabled(true);
    answerCodeEdit->setEnabled(true);
    if (!error.isEmpty()) {
        vessar::ui::error(error, this);
        // Both codes stay in their fields, so the operator can try again with the same answer.
        return;
    }
    vessar::ui::info(QString::fromUtf8(kRestoredText), this);
    done(QDialog::Accepted);
}

void AdminRecoveryDialog::reject()
{
    // Esc and the window's close button both arrive here.
    if (!m_restoring)
        QDialog::reject();
}

} // namespace vessar::session
