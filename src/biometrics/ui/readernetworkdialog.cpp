/*
 * Reads a fingerprint reader's address and writes a new one to it, each over a short connection of
 * its own. prepare() is to be called before the dialog is shown: it stores the address and port
 * that onWrite() later connects with. Both make their device calls on a worker through
 * RunOnWorkerAndWait and use the results afterwards on the calling thread, where the widgets may
 * be touched.
 */
#include "biometrics/ui/readernetworkdialog.h"

#include "biometrics/log.h"
#include "biometrics/readerdevice.h"
#include "platform/dialogs/messages.h"
#include "session/workerwait.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vessar::biometrics {

using vessar::ui::Icon;

namespace {

// Turns the ReaderError of a failed construction into a message and a null pointer, so callers
// must test the result before use.
std::unique_ptr<ReaderDevice> openDeviceObject()
{
    try {
        return std::make_unique<ReaderDevice>();
    } catch (const ReaderError& e) {
        qCWarning(lcBiometrics) << "network settings: no device object:" << e.message();
        vessar::ui::message(QStringLiteral("Библиотека для работы с биометрическими считывателями не установлена"), QStringLiteral("Ошибка"),
                            Icon::Critical);
        return nullptr;
    }
}

} // namespace

ReaderNetworkDialog::ReaderNetworkDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm59"));
    setWindowTitle(QStringLiteral("Сетевые настройки"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    addressEdit = new QLineEdit(this);
    maskEdit = new QLineEdit(QStringLiteral("255.255.255.0"), this);
    maskEdit->setEnabled(false);
    gatewayEdit = new QLineEdit(QStringLiteral("0.0.0.0"), this);
    gatewayEdit->setEnabled(false);
    portEdit = new QLineEdit(this);
    // The hidden field carries the port from prepare() to onWrite(), which turns its text back
    // into a number.
    portEdit->hide();
    f->addRow(QStringLiteral("IP-адрес:"), addressEdit);
    f->addRow(QStringLiteral("Маска подсети:"), maskEdit);
    f->addRow(QStringLiteral("Шлюз:"), gatewayEdit);
    v->addLayout(f);
    writeButton = new QPushButton(QStringLiteral("Записать новые настройки в считыватель"), this);
    writeButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    v->addWidget(writeButton);
    connect(writeButton, &QPushButton::clicked, this, &ReaderNetworkDialog::onWrite);
    resize(380, 170);
}

bool ReaderNetworkDialog::prepare(const QString& ip, int port)
{
    m_ip = ip;
    addressEdit->setText(ip);
    portEdit->setText(QString::number(port));
    if (ip.isEmpty())
        return false;
    auto dev = openDeviceObject();
    if (!dev)
        return false;
    // Stays empty unless the connection succeeds and the reader reports an address; without it the
    // address passed in remains in the field.
    std::optional<QString> own;
    bool connected = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    vessar::session::RunOnWorkerAndWait([&] {
        connected = dev->connectNet(ip, port);
        if (connected) {
            own = dev->getIp();
            dev->disconnect();
        }
    });
    QApplication::restoreOverrideCursor();
    if (!connected) {
        vessar::ui::message(QStringLiteral("Не удается подключиться к считывателю"), QStringLiteral("Ошибка"), Icon::Critical);
        return false;
    }
    if (own)
        addressEdit->setText(*own);
    return true;
}

void ReaderNetworkDialog::onWrite()
{
    const QString address = addressEdit->text().trimmed();
    if (address.isEmpty())
        return;
    auto dev = openDeviceObject();
    if (!dev) {
        reject();
        return;
    }
    bool written = false;
    const int port = portEdit->text().toInt();
    vessar::session::RunOnWorkerAndWait([&] {
        // Connects to the address from prepare(), not the typed one, which is not the reader's
        // until setIp() has taken effect.
        if (dev->connectNet(m_ip, port)) {
            written = dev->setIp(address);
            dev->disconnect();
        }
    });
    if (written) {
        // Set before accept() ends the dialog, so a caller can read writtenAddress() as soon as
        // the dialog returns.
        m_written = address;
        vessar::ui::message(QStringLiteral("Настройки успешно записаны."), QStringLiteral("Успешно"));
        accept();
    } else {
        vessar::ui::message(QStringLiteral("Не удалось записать новые настройки"), QStringLiteral("Ошибка"), Icon::Critical);
        reject();
    }
}

} // namespace vessar::biometrics
