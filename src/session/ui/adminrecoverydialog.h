#pragma once
// "Забыли пароль?": restores the default administrator account when the maker's service has
// answered the request code shown here.
#include "session/adminrecovery.h"

#include <QDialog>
#include <QThreadPool>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vessar::session {

class AdminRecoveryDialog : public QDialog {
    Q_OBJECT
public:
    // server: where the restore reaches the main database (see RecoveryServer).
    explicit AdminRecoveryDialog(const RecoveryServer& server, QWidget* parent = nullptr);
    ~AdminRecoveryDialog() override;

    QLabel* introLabel = nullptr;
    QGroupBox* codesGroup = nullptr;
    QLineEdit* requestCodeEdit = nullptr; // "Код запрос:" request code (read-only)
    QLineEdit* answerCodeEdit = nullptr;  // "Код ответ:" answer code
    QPushButton* restoreButton = nullptr; // "Восстановить учетную запись"

    int rejections() const { return m_rejections; }
    bool restoring() const { return m_restoring; }

    // The restore itself; runs on a worker thread and returns an empty text or the message to show.
    // By default RestoreDefaultAdminViaServer with the server given at creation.
    std::function<QString()> restore;

    void onRestore();
    void reject() override; // not while the restore runs

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void onRestored(const QString& error);

    RecoveryServer m_server;
    int m_rejections = 0;
    bool m_restoring = false;
    QThreadPool m_pool;
};

} // namespace vessar::session
