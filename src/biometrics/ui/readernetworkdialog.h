#pragma once
// TForm59 "Сетевые настройки": the fingerprint reader's own address, read from the reader and
// written to it. The mask and the gateway are shown as the readers keep them and never sent.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vessar::biometrics {

class ReaderNetworkDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReaderNetworkDialog(QWidget* parent = nullptr);

    // Reads the reader's address through the address and port of the register dialog. False when
    // the dialog is not to be shown: no address, no device object or no connection (the message
    // was shown).
    bool prepare(const QString& ip, int port);
    // "Записать новые настройки в считыватель"; the dialog closes in every case but an empty address.
    void onWrite();
    // The address written to the reader; empty when nothing was written.
    QString writtenAddress() const { return m_written; }

    QLineEdit* addressEdit = nullptr;
    QLineEdit* maskEdit = nullptr;
    QLineEdit* gatewayEdit = nullptr;
    QLineEdit* portEdit = nullptr; // hidden
    QPushButton* writeButton = nullptr;

private:
    QString m_ip;
    QString m_written;
};

} // namespace vessar::biometrics
