/*
 * Loads users into one fingerprint reader and shows a log and a progress bar while a worker thread
 * does the work. prepare has to succeed first, since it creates the device object and the reader
 * description the run uses. onStart swaps the option panel for the progress panel and starts a
 * timer, and runLoad then plans from the database and writes to the reader. The worker never
 * touches widgets: it reports through post, which collects under a mutex, and flush shows the
 * collected state on the GUI thread.
 */
#include "biometrics/ui/readerloadwindow.h"

#include "biometrics/bulkreaderlibrary.h"
#include "biometrics/log.h"
#include "biometrics/readerdevice.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/threadhandover.h"
#include "session/dbconnections.h"
#include "session/workerwait.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::biometrics {

ReaderLoadWindow::ReaderLoadWindow(QWidget* parent) : QDialog(parent), m_bulk(std::make_unique<BulkReaderLibrary>())
{
    setObjectName(QStringLiteral("TForm54"));
    setWindowTitle(QStringLiteral("Загрузка отпечатков в считыватель"));
    auto* v = new QVBoxLayout(this);
    readerLabel = new QLabel(this);
    readerLabel->setObjectName(QStringLiteral("Label1"));
    QFont f = readerLabel->font();
    f.setBold(true);
    readerLabel->setFont(f);
    v->addWidget(readerLabel);

    optionsPanel = new QWidget(this);
    optionsPanel->setObjectName(QStringLiteral("Panel2"));
    auto* o = new QVBoxLayout(optionsPanel);
    guestKeysBox = new QCheckBox(QStringLiteral("Загрузить в считыватель гостевые ключи"), optionsPanel);
    guestKeysBox->setObjectName(QStringLiteral("CheckBox1"));
    withoutPrintsBox = new QCheckBox(QStringLiteral("Загрузить в считыватель пользователей без отпечатков"), optionsPanel);
    withoutPrintsBox->setObjectName(QStringLiteral("CheckBox2"));
    startButton = new QPushButton(QStringLiteral("Начать загрузку"), optionsPanel);
    o->addWidget(guestKeysBox);
    o->addWidget(withoutPrintsBox);
    o->addWidget(startButton);
    o->addStretch(1);
    v->addWidget(optionsPanel);

    progressPanel = new QWidget(this);
    progressPanel->setObjectName(QStringLiteral("Panel1"));
    auto* pv = new QVBoxLayout(progressPanel);
    progress = new QProgressBar(progressPanel);
    progress->setObjectName(QStringLiteral("AdvSmoothProgressBar1"));
    log = new QListWidget(progressPanel);
    log->setObjectName(QStringLiteral("ListBox1"));
    // Lets the list view assume one row height instead of measuring each row, which matters for a
    // long log.
    log->setUniformItemSizes(true);
    pv->addWidget(progress);
    pv->addWidget(log, 1);
    v->addWidget(progressPanel, 1);
    progressPanel->hide();
    progress->setValue(0);

    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    // The short single-shot delay returns control to the event loop, so the swapped panels can be
    // painted before runLoad begins.
    timer->setInterval(100);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &ReaderLoadWindow::runLoad);
    connect(startButton, &QPushButton::clicked, this, &ReaderLoadWindow::onStart);
    resize(560, 420);
}

// Defined here, where the device and library headers are included, because the unique_ptr members
// need complete types to delete.
ReaderLoadWindow::~ReaderLoadWindow() = default;

// Returns false, after a message, when the device object cannot be made; m_reader and the label
// are then left unchanged.
bool ReaderLoadWindow::prepare(const ReaderGridRow& row)
{
    try {
        m_device = std::make_unique<ReaderDevice>();
    } catch (const ReaderError& e) {
        qCWarning(lcBiometrics) << "reader load: no device object:" << e.message();
        vessar::ui::message(QStringLiteral("ОШИБКА: Библиотека для работы с биометрическими считывателями не установлена"), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical);
        return false;
    }
    bool ok = false;
    const int mode = row.mode.toInt(&ok);
    const int port = row.port.toInt();
    // Unusable texts get defaults: port "" or "0" becomes 4370, and a mode that is not a number
    // becomes 0.
    m_reader = {row.id.toLongLong(), row.name, row.server, port > 0 ? port : 4370, ok ? mode : 0, row.ov9 != QLatin1String("0")};
    readerLabel->setText(row.name);
    return true;
}

void ReaderLoadWindow::onStart()
{
    optionsPanel->hide();
    progressPanel->show();
    timer->start();
}

// For the GUI thread only, as it writes to the list at once; the worker's lines go through post.
void ReaderLoadWindow::addLine(const QString& line)
{
    log->addItem(line);
    log->scrollToBottom();
}

// Adds one report to the pending state. The line is copied, so the pointer only has to be valid
// during the call. Steps add up, while of several maximums the latest wins; -1 leaves the maximum
// alone.
void ReaderLoadWindow::post(const QString* line, int steps, int maximum)
{
    QMutexLocker lock(&m_pendingLock);
    if (line)
        m_pendingLines << *line;
    m_pendingSteps += steps;
    if (maximum >= 0)
        m_pendingMaximum = maximum;
    // One queued flush serves all reports made before it runs: 500 lines posted while the GUI is
    // busy cause one list update, not 500.
    if (m_flushPosted)
        return;
    m_flushPosted = true;
    // The queued call may run after the window is gone; the QPointer is null then and the call
    // does nothing.
    QPointer<ReaderLoadWindow> self(this);
    platform::RunQueuedOn(qApp, [self] {
        if (self)
            self->flush();
    });
}

void ReaderLoadWindow::flush()
{
    QStringList lines;
    int steps = 0, maximum = -1;
    {
        // Everything is taken out under the lock and shown after it is released, so the worker
        // does not wait for list updates. The flag is cleared in the same locked section;
        // otherwise a report made right afterwards could stay without a flush.
        QMutexLocker lock(&m_pendingLock);
        lines.swap(m_pendingLines);
        steps = m_pendingSteps;
        maximum = m_pendingMaximum;
        m_pendingSteps = 0;
        m_pendingMaximum = -1;
        m_flushPosted = false;
    }
    // The range goes first because QProgressBar ignores a value outside it: with maximum 200 and
    // 30 steps pending, the bar is set to 200 and then moves from 0 to 30.
    if (maximum >= 0)
        progress->setRange(0, maximum);
    if (steps)
        progress->setValue(progress->value() + steps);
    if (!lines.isEmpty()) {
        log->addItems(lines);
        log->scrollToBottom();
    }
}

void ReaderLoadWindow::runLoad()
{
    timer->stop();
    if (m_started)
        return;
    // Set before the wait below, so a further timeout during the run returns at the check above.
    m_started = true;
    // The check boxes are read here on the GUI thread; they are hidden by now but keep their
    // state.
    const LoadOptions options{guestKeysBox->isChecked(), withoutPrintsBox->isChecked()};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each way out of the method, including the early returns after a
    // message.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    addLine(QStringLiteral("Идет подсчет пользователей для загрузки"));

    // The three callbacks report a line, the maximum and one finished step; each fills its own
    // argument of post and passes neutral values for the others.
    LoadProgress prog{[this](const QString& line) { post(&line, 0, -1); }, [this](int maximum) { post(nullptr, 0, maximum); },
                      [this] { post(nullptr, 1, -1); }};
    LoadPlan plan;
    LoadResult result;
    QString dbError;
    // Settings and plain pointers are gathered before the worker starts. The window keeps owning
    // both objects and must exist until the wait ends.
    const vessar::db::ConnectionParams params = vessar::session::MainConnectionParams();
    const QString library = ReaderProviderPath();
    ReaderDevice* device = m_device.get();
    BulkReaderLibrary* bulk = m_bulk.get();
    const LoadReader reader = m_reader;
    bool bound = true;
    vessar::session::RunOnWorkerAndWait([&] {
        try {
            // The worker opens its own session, and its handle leaves scope with the try block,
            // before the transfer to the reader begins.
            auto db = vessar::session::OpenWorkerSession(params);
            plan = PlanReaderLoad(*db, reader.id, options);
        } catch (const vessar::db::DbError& e) {
            // The error is carried out as text, because the message box has to be shown from the
            // GUI thread.
            dbError = e.message();
            return;
        }
        bound = plan.bound;
        if (bound)
            result = RunReaderLoad(plan, reader, device, bulk, library, prog);
    });
    // Shows what is still pending before any closing message. A flush still queued then finds no
    // lines, no steps and maximum -1, and changes nothing.
    flush();
    m_finished = true;
    if (!dbError.isEmpty()) {
        qCWarning(lcBiometrics) << "reader load: database error:" << dbError;
        vessar::ui::message(QStringLiteral("Ошибка чтения из базы данных: ") + dbError, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
        return;
    }
    // An unbound reader was only planned for, with nothing sent to it, so the window closes after
    // the warning.
    if (!bound) {
        vessar::ui::message(QStringLiteral("Данный считыватель не закреплен за контроллером"), windowTitle(), vessar::ui::Icon::Warning);
        reject();
        return;
    }
    // Only the missing library gets a message box here; with other outcomes the window simply
    // stays open with its log.
    if (result.outcome == LoadOutcome::LibraryMissing)
        vessar::ui::message(QStringLiteral("ОШИБКА! Отсутствует библиотека plcommpro.dll"), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
}

} // namespace vessar::biometrics
