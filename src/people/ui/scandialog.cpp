/*
 * Scans a document from a chosen device and hands the picture over through takeScan. Showing the
 * window starts a short timer that leads to readDevices(), which lists the devices and passes the
 * first to onDeviceChanged(); only a device that opened enables the scan button. onScan() runs the
 * scan on a worker thread while a nested event loop keeps the window responsive, so other handlers
 * can run before it returns. Cancelling during a scan therefore only raises m_cancel, and onScan()
 * closes the window once the worker has ended.
 */
#include "people/ui/scandialog.h"

#include "mainwindow/ui/imagezoomview.h"
#include "people/log.h"
#include "platform/dialogs/messages.h"
#include "platform/threadhandover.h"
#include "session/workerwait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::people {

std::function<std::unique_ptr<DocumentScanner>()>& ScanDialog::scannerFactory()
{
    // Returned by reference so that a caller can replace the factory. A replacement reaches only
    // dialogs that have not yet created their scanner, since readDevices() asks the factory once
    // and keeps the result.
    static std::function<std::unique_ptr<DocumentScanner>()> factory = [] { return MakeSaneScanner(); };
    return factory;
}

ScanDialog::ScanDialog(QWidget* parent)
    : QDialog(parent)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("TForm27"));
    setWindowTitle(QStringLiteral("Сканирование документа"));
    resize(764, 456);
    auto* h = new QHBoxLayout(this);
    preview = new vessar::mainwindow::ImageZoomView(this);
    preview->setObjectName(QStringLiteral("ImageEnView1"));
    h->addWidget(preview, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Выбор сканера "), this));
    devices = new QComboBox(this);
    devices->setObjectName(QStringLiteral("ComboBox1"));
    devices->setMinimumWidth(220);
    side->addWidget(devices);
    showOptions = new QCheckBox(QStringLiteral("Показать диалоговое окно сканера"), this);
    showOptions->setObjectName(QStringLiteral("CheckBox1"));
    side->addWidget(showOptions);
    auto* settings = new QGroupBox(QStringLiteral(" Настройки "), this);
    auto* f = new QFormLayout(settings);
    auto* resRow = new QHBoxLayout;
    resolution = new QLineEdit(settings);
    resolution->setObjectName(QStringLiteral("Edit1"));
    resolution->setFixedWidth(70);
    resRow->addWidget(resolution);
    resRow->addWidget(new QLabel(QStringLiteral("точек на дюйм"), settings));
    resRow->addStretch(1);
    f->addRow(QStringLiteral("Разрешение:"), resRow);
    mode = new QComboBox(settings);
    mode->setObjectName(QStringLiteral("ComboBox2"));
    f->addRow(QStringLiteral("Тип изображения:"), mode);
    side->addWidget(settings);
    scanButton = new QPushButton(QStringLiteral("Начать сканирование"), this);
    scanButton->setObjectName(QStringLiteral("Button1"));
    side->addWidget(scanButton);
    side->addStretch(1);
    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(QStringLiteral("ОК"), this);
    okButton->setObjectName(QStringLiteral("Button3"));
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("AdvGlowButton2"));
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    side->addLayout(buttons);
    h->addLayout(side);

    // The delay lets the window appear before the device query starts. Being single-shot, the
    // timer fires once per showing.
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] { readDevices(); });
    // activated reports only the operator's choice; readDevices() selects the first device by code
    // and so has to call onDeviceChanged() itself.
    connect(devices, &QComboBox::activated, this, [this] { onDeviceChanged(); });
    connect(scanButton, &QPushButton::clicked, this, [this] { onScan(); });
    connect(okButton, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancel(); });
}

ScanDialog::~ScanDialog() = default;

void ScanDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Read anew on every showing only: switching between windows keeps a scan on the preview.
    m_timer->start();
}

void ScanDialog::readDevices()
{
    // readDevices() can also be called directly; stopping the timer keeps a pending shot from
    // reading the devices a second time.
    m_timer->stop();
    scanButton->setEnabled(false);
    preview->setPicture(QPixmap());
    // The scan of an earlier showing is dropped, so pressing OK without a new scan hands nothing
    // over.
    m_scanned = QImage();
    if (!m_scanner)
        m_scanner = scannerFactory()();
    // SANE asks every back end, network scanners too, which may take seconds: on a worker while
    // the window paints.
    QStringList names;
    vessar::session::RunOnWorkerAndWait([&] { names = m_scanner->devices(); });
    devices->clear();
    if (names.isEmpty()) {
        vessar::ui::message(QStringLiteral("Сканер не обнаружен!"), {}, vessar::ui::Icon::Warning, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
        reject();
        return;
    }
    devices->addItems(names);
    devices->setCurrentIndex(0);
    onDeviceChanged();
}

void ScanDialog::onDeviceChanged()
{
    // Stays disabled until the device has opened. After a failed open the operator can still
    // choose another device, but cannot start a scan.
    scanButton->setEnabled(false);
    ScannerSettings s;
    QString error;
    bool opened = false;
    const QString device = devices->currentText();
    vessar::session::RunOnWorkerAndWait([&] { opened = m_scanner->open(device, &s, &error); });
    if (!opened) {
        vessar::ui::error(error, this);
        return;
    }
    resolution->setText(s.resolution);
    mode->clear();
    for (const QString& m : s.modes)
        mode->addItem(ScanModeCaption(m), m);
    // Each entry shows a caption and carries the device's own mode name as data, which onScan()
    // passes to the scanner. findData() gives -1 when the current mode is not in the list; the
    // first entry is taken then.
    mode->setCurrentIndex(std::max(0, mode->findData(s.currentMode)));
    scanButton->setEnabled(true);
}

bool ScanDialog::runOptionsDialog()
{
    // The device's own options, as its driver names them.
    QDialog d(this);
    d.setObjectName(QStringLiteral("ScannerOptions"));
    d.setWindowTitle(devices->currentText());
    auto* v = new QVBoxLayout(&d);
    auto* area = new QScrollArea(&d);
    auto* body = new QWidget;
    auto* f = new QFormLayout(body);
    QVector<std::pair<ScannerOption, QWidget*>> editors;
    // Each option is kept, with its value at this moment, next to the editor made for it, so that
    // the changed ones can be told apart after OK. Buttons hold no value and get no row.
    for (const ScannerOption& o : m_scanner->options()) {
        if (o.kind == ScannerOption::Button)
            continue;
        QWidget* w = nullptr;
        // Tested before the kind: an option with a list of choices gets a combo box whether it is
        // a number or a text.
        if (!o.choices.isEmpty()) {
            auto* c = new QComboBox(body);
            c->addItems(o.choices);
            // QString::number writes a fixed-point 300.0 as "300", the text then looked for among
            // the choices.
            c->setCurrentText(o.kind == ScannerOption::Fixed ? QString::number(o.value.toDouble()) : o.value.toString());
            w = c;
        } else if (o.kind == ScannerOption::Bool) {
            auto* c = new QCheckBox(body);
            c->setChecked(o.value.toBool());
            w = c;
        } else if (o.kind == ScannerOption::Int || o.kind == ScannerOption::Fixed) {
            auto* s = new QDoubleSpinBox(body);
            s->setDecimals(o.kind == ScannerOption::Fixed ? 2 : 0);
            // The device's limits apply only when they form a real range. With both at 0, for
            // example, the spin box would hold every value at 0, so ±1e9 is used instead.
            s->setRange(o.max > o.min ? o.min : -1e9, o.max > o.min ? o.max : 1e9);
            s->setValue(o.value.toDouble());
            w = s;
        } else {
            auto* e = new QLineEdit(o.value.toString(), body);
            w = e;
        }
        // Options that cannot be set are still shown, greyed out, and are skipped when the values
        // are written back.
        w->setEnabled(o.settable);
        f->addRow(o.title, w);
        editors.push_back({o, w});
    }
    // body was created without a parent; from here the scroll area owns it and deletes it with the
    // dialog.
    area->setWidget(body);
    area->setWidgetResizable(true);
    v->addWidget(area, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    v->addWidget(box);
    d.resize(480, 520);
    // Cancelling writes no option, and onScan() then gives up the scan as well.
    if (d.exec() != QDialog::Accepted)
        return false;
    for (const auto& [o, w] : editors) {
        if (!o.settable)
            continue;
        QVariant value;
        if (auto* c = qobject_cast<QComboBox*>(w))
            value = c->currentText();
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            value = c->isChecked() ? 1 : 0;
        else if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
            value = s->value();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            value = e->text();
        // Old and new values are compared as text, so a number left at 300 reads "300" both times
        // and is not sent to the device.
        if (value.toString() == o.value.toString())
            continue;
        QString error;
        // A refused option is only logged; the remaining ones are still written and the scan goes
        // ahead.
        if (!m_scanner->setOption(o.name, value, &error))
            qCWarning(lcPeople) << "scanner option" << o.name << ":" << error;
    }
    return true;
}

void ScanDialog::onScan()
{
    bool ok = false;
    // "300" passes; an empty field, "300.5" and "0" are refused before anything is locked or
    // started.
    const int dpi = resolution->text().trimmed().toInt(&ok);
    if (!ok || dpi <= 0) {
        vessar::ui::error(QStringLiteral("\"%1\" не является целым числом").arg(resolution->text()), this);
        return;
    }
    const QString chosenMode = mode->currentData().toString();
    if (showOptions->isChecked() && !runOptionsDialog())
        return;
    // Reset before the worker starts, as a cancel left over from an earlier scan would stop this
    // one too.
    m_cancel = false;
    m_scanning = true;
    scanButton->setEnabled(false);
    okButton->setEnabled(false);
    devices->setEnabled(false);
    // The worker uses these locals by reference, which holds only because this method does not
    // return before worker->wait(). The lock covers partial and partialRows, which the progress
    // callback writes and the timer reads during the scan. result, error and done need none: they
    // are read after the thread has ended.
    QMutex lock;
    QImage partial;
    int partialRows = 0;
    QImage result;
    QString error;
    bool done = false;
    QThread* worker = QThread::create([&] {
        done = m_scanner->scan(dpi, chosenMode, m_cancel,
                               [&](const QImage& img, int rows) {
                                   QMutexLocker l(&lock);
                                   partial = img;
                                   partialRows = rows;
                               },
                               &result, &error);
    });
    QTimer show;
    show.setInterval(100);
    int shownRows = 0;
    // Rows are shown at most ten times a second however fast they arrive, and the picture is
    // rebuilt only when the row count has changed. Widgets and pixmaps are touched here, on the
    // window's thread, not in the callback.
    connect(&show, &QTimer::timeout, this, [&] {
        QMutexLocker l(&lock);
        if (partialRows != shownRows) {
            shownRows = partialRows;
            preview->setPicture(QPixmap::fromImage(partial));
        }
    });
    QEventLoop loop;
    // Connected before the start; a scan that ended at once could otherwise finish unnoticed and
    // leave the loop running.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    show.start();
    // Qt ends the thread out of the sanitizer's sight: the outcome and the scanner are handed
    // back with the end of the thread.
    platform::MarkThreadEnd(*worker);
    worker->start();
    loop.exec();
    // finished is emitted while the thread is still winding up, and deleting a running QThread
    // aborts the program, so its real end is awaited first.
    worker->wait();
    platform::TakeOver(worker);
    delete worker;
    show.stop();
    m_scanning = false;
    scanButton->setEnabled(true);
    okButton->setEnabled(true);
    devices->setEnabled(true);
    // Only a completed scan replaces m_scanned; after a failure or a cancel the previous one is
    // kept.
    if (done) {
        m_scanned = result;
        preview->setPicture(QPixmap::fromImage(result));
    } else if (!error.isEmpty()) {
        vessar::ui::error(error, this);
    }
    // Closes the window even if the scan completed before the worker noticed the flag. The picture
    // goes nowhere then, as only onOk() calls takeScan.
    if (m_cancel)
        reject();
}

void ScanDialog::onOk()
{
    // Without a scan the card's document stays as it is.
    if (!m_scanned.isNull() && takeScan)
        takeScan(m_scanned);
    accept();
}

void ScanDialog::onCancel()
{
    // onScan() is still waiting in its nested loop here and its worker uses its locals, so the
    // window is not closed directly.
    if (m_scanning) {
        m_cancel = true; // the scan ends and the window closes
        return;
    }
    reject();
}

} // namespace vessar::people
