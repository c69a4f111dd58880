/*
 * Captures one fingerprint on a USB scanner or a network reader and hands its template back as
 * text. prepare() must run first, as it sets the finger and fills the device list; onScan() then
 * takes the path of the chosen entry. Both paths start the device on a worker, show a
 * FingerprintProgress fed by a pollOnce callback, and leave their result in the hidden key field.
 * A non-empty key closes the dialog with OK, while an empty one keeps it open for another try.
 */
#include "biometrics/ui/fingerprintdialog.h"

#include "platform/db/operatorerror.h"
#include "biometrics/fingerprintenrolment.h"
#include "biometrics/log.h"
#include "biometrics/readerdevice.h"
#include "biometrics/usbfingerscanner.h"
#include "biometrics/ui/fingerprintprogress.h"
#include "biometrics/ui/readermodal.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/workerwait.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vessar::biometrics {

using vessar::ui::Icon;

FingerprintDialog::FingerprintDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm52"));
    setWindowTitle(QStringLiteral("Добавление отпечатка"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Считыватель для сканирования отпечатка:"), this));
    choices = new QComboBox(this);
    choices->setObjectName(QStringLiteral("ComboBox1"));
    v->addWidget(choices);
    key = new QLineEdit(this);
    key->setObjectName(QStringLiteral("key"));
    key->hide();
    scanButton = new QPushButton(QStringLiteral("Начать сканирование"), this);
    scanButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(scanButton);
    v->addLayout(row);
    connect(scanButton, &QPushButton::clicked, this, &FingerprintDialog::onScan);
    resize(380, 130);
}

// Resets what an earlier use left behind, so the same dialog can serve several captures. An old
// template left in key would be returned by capturedTemplate().
void FingerprintDialog::prepare(int finger, const QVector<ReaderChoice>& readers)
{
    fingerIndex = finger;
    key->clear();
    m_readers = readers;
    choices->clear();
    for (const ReaderChoice& r : readers)
        choices->addItem(r.name);
    // The USB entry goes last so that the index of a network reader in the list is also its index
    // in m_readers. With two readers, indexes 0 and 1 are readers and 2 is the USB entry.
    choices->addItem(QStringLiteral("USB считыватель"));
    choices->setCurrentIndex(0);
}

QString FingerprintDialog::capturedTemplate() const { return key->text(); }

void FingerprintDialog::onScan()
{
    const int i = choices->currentIndex();
    if (i < 0)
        return;
    if (choices->currentText().startsWith(QLatin1String("USB")))
        scanWithUsb();
    else if (i < m_readers.size())
        scanWithReader(m_readers[i]);
    // Neither scan function returns a status; the text in key is their result, and a failed
    // attempt has already shown its own message.
    if (!key->text().isEmpty())
        accept();
}

void FingerprintDialog::scanWithUsb()
{
    std::unique_ptr<UsbFingerScanner> scanner;
    const QString failure = QStringLiteral("ОШИБКА библиотеки для работы с биометрическими USB считывателями: ");
    try {
        scanner = std::make_unique<UsbFingerScanner>();
    } catch (const ReaderError& e) {
        qCWarning(lcBiometrics) << "USB scanner not available:" << e.message();
        vessar::ui::message(failure + e.message(), windowTitle(), Icon::Critical);
        return;
    }
    key->clear();
    if (!scanner->setEngineVersion(QStringLiteral("10"))) {
        vessar::ui::message(failure + QStringLiteral("FPEngineVersion"), windowTitle(), Icon::Critical);
        return;
    }
    // Starts as a failure value, so anything but an explicit 0 from initEngine() is reported as no
    // connection.
    int started = -1;
    // Opening the USB device may take seconds: on a worker while the window paints.
    vessar::session::RunOnWorkerAndWait([&] { started = scanner->initEngine(); });
    if (started != 0 || !scanner->active()) {
        vessar::ui::message(QStringLiteral("Не удается подключиться к сканеру!"), windowTitle(), Icon::Warning);
        return;
    }
    // Enrolment is started before the progress window opens, so that its first polls can already
    // find events.
    scanner->beginEnroll();
    // Declared after the scanner and therefore destroyed before it, so the raw pointer held by
    // pollOnce stays valid for the whole life of the progress window.
    FingerprintProgress progress(this);
    UsbFingerScanner* s = scanner.get();
    progress.pollOnce = [s, &progress] {
        const auto e = s->pollEvent();
        // False tells the progress window that no event was waiting; true means one was taken from
        // the device and passed on.
        if (!e)
            return false;
        if (e->kind == UsbFingerScanner::Event::FingerTouching)
            progress.onScannerTouching();
        else
            progress.onScannerEnrolled(e->success, e->success ? s->encodeTemplate(e->templ) : QString());
        return true;
    };
    const int result = RunReaderDialog(progress);
    if (!progress.capturedTemplate().isEmpty())
        key->setText(progress.capturedTemplate());
    // A cancelled or failed run clears key again, even if a template was captured before, so that
    // onScan() does not accept it.
    if (result == FingerprintProgress::Cancelled) {
        scanner->cancelEnroll();
        key->clear();
        vessar::ui::message(QStringLiteral("Прервано пользователем"), windowTitle());
    } else if (result == FingerprintProgress::Failed) {
        key->clear();
        vessar::ui::message(QStringLiteral("Ошибка сканирования отпечатка. Попробуйте еще раз."), windowTitle(), Icon::Warning);
    }
}

void FingerprintDialog::scanWithReader(const ReaderChoice& reader)
{
    std::unique_ptr<ReaderDevice> dev;
    try {
        dev = std::make_unique<ReaderDevice>();
    } catch (const ReaderError& e) {
        qCWarning(lcBiometrics) << "enrolment: no device object:" << e.message();
        vessar::ui::message(QStringLiteral("ОШИБКА: Библиотека для работы с биометрическими считывателями не установлена"), windowTitle(),
                            Icon::Critical);
        return;
    }
    key->clear();
    quint32 user = 7777;
    try {
        // The user number is needed before the reader is contacted. If the database cannot supply
        // it, the capture ends here and the reader is left untouched.
        user = EnrolmentUserNumber(vessar::session::pFIBDatabase1());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcBiometrics) << "enrolment: key numbers not read:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Номера ключей не прочитаны, отпечаток не снят")), QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    // Start and finish must name the same finger, so both worker calls use this one copy.
    const int finger = fingerIndex;
    EnrolStart start = EnrolStart::NotConnected;
    // The lambda captures locals by reference, which holds because the call returns after the
    // worker has finished. NotConnected is the one outcome that leaves without the finish step.
    vessar::session::RunOnWorkerAndWait([&] { start = StartReaderEnrolment(*dev, reader.server, reader.port, user, finger); });
    if (start == EnrolStart::NotConnected) {
        vessar::ui::message(QStringLiteral("Не удается подключиться к считывателю"), windowTitle(), Icon::Critical);
        return;
    }
    // Stays 0 when the progress window was not shown; the checks below look at result together
    // with started, so this 0 is not taken for an outcome.
    int result = 0;
    if (start == EnrolStart::UserFailed) {
        vessar::ui::message(QStringLiteral("Ошибка регистрации пользователя"), windowTitle(), Icon::Critical);
    } else if (start == EnrolStart::StartFailed) {
        vessar::ui::message(QStringLiteral("Ошибка запуска сканера"), windowTitle(), Icon::Critical);
    } else {
        FingerprintProgress progress(this);
        ReaderDevice* d = dev.get();
        progress.pollOnce = [d, &progress] {
            const auto e = d->pollEvent();
            if (!e)
                return false;
            if (e->kind == ReaderDevice::Event::FingerFeature)
                progress.onReaderFeature();
            else
                progress.onReaderEnrolled(e->result);
            return true;
        };
        result = RunReaderDialog(progress);
    }
    EnrolFinish finish;
    const bool started = start == EnrolStart::Started;
    // Runs for every start that reached the reader, including a failed user registration or
    // scanner start, with started telling the two cases apart. It talks to the device, so it goes
    // to the worker as well.
    vessar::session::RunOnWorkerAndWait([&] { finish = FinishReaderEnrolment(*dev, user, finger, started, result); });
    if (started && result == FingerprintProgress::Cancelled)
        vessar::ui::message(QStringLiteral("Прервано пользователем"), windowTitle());
    else if (started && result == FingerprintProgress::Failed)
        vessar::ui::message(QStringLiteral("Ошибка сканирования отпечатка. Попробуйте еще раз."), windowTitle(), Icon::Warning);
    else if (finish.exportFailed)
        vessar::ui::message(QStringLiteral("Ошибка экспорта отпечатка из считывателя"), windowTitle(), Icon::Critical);
    // Set last, from the finish step's own answer. An empty template makes onScan() leave the
    // dialog open.
    key->setText(finish.templ);
}

} // namespace vessar::biometrics
