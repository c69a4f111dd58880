#pragma once
// "Вессар Контроль доступа - Клиент": the login window. Checks that the workstation can run,
// logs the operator in, hands the database over to the session state and keeps the list of
// servers and the saved login. Ends with OK (logged in), Cancel ("Отмена" or the program must
// end) or ResultNo (the administrator recovery was used).
#include "session/loginprocess.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vessar::session {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    enum { ResultNo = 7 };

    explicit LoginDialog(QWidget* parent = nullptr);
    ~LoginDialog() override;

    QComboBox* serverBox = nullptr;       // "Сервер:" editable list of the saved hosts
    QLineEdit* loginEdit = nullptr;       // "Логин:"
    QLineEdit* passwordEdit = nullptr;    // "Пароль:"
    QCheckBox* autoLoginCheck = nullptr;  // "Автоматическая авторизация"
    QPushButton* okButton = nullptr;      // "ОК"
    QPushButton* cancelButton = nullptr;  // "Отмена"
    QLabel* forgotPasswordLink = nullptr; // link "забыли пароль?"
    QLabel* statusLabel = nullptr;        // status line
    QLabel* versionLabel = nullptr;       // version of the program
    QCheckBox* recoverySwitch = nullptr;  // hidden recovery switch
    QTimer* autoLoginTimer = nullptr;     // automatic login delay, 3000 ms

    LoginProcess* process() const { return m_process; }
    // The program must end (a creation check failed, or a login was refused for good).
    bool terminated() const { return m_terminated; }
    // The status line as the sequence set it (line breaks as "\r").
    QString statusText() const { return m_status; }

    // Shows the recovery window modally (tests may replace it).
    std::function<void()> showRecovery;

    int exec() override; // ends at once with Cancel when the program must end
    void reject() override; // not while a login runs

    // Handlers.
    void FormActivate();
    void onAutoLoginTimer();
    void onAutoLoginToggled();
    void onForgotPassword();
    void onCancel();
    void onOk();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void setBusy(bool busy);
    void setStatus(const QString& text);
    void terminateProgram(const QString& text);
    void onStopped(LoginStop how);

    LoginProcess* m_process = nullptr;
    bool m_terminated = false;
    bool m_activated = false;
    QString m_status;
};

} // namespace vessar::session
