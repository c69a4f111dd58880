/*
 * Synchronises one person with the fingerprint readers while a window lists the progress.
 * prepare() makes the device object and must succeed before the window is shown; showing it starts
 * a timer, whose tick calls runSync(). There a worker opens its own database session, makes a plan
 * and, unless the plan is refused, carries it out. Log lines come back through the application's
 * event queue, and errors are shown after the worker is done.
 */
#include "biometrics/ui/readersyncwindow.h"

#include "biometrics/bulkreaderlibrary.h"
#include "biometrics/log.h"
#include "biometrics/readerdevice.h"
#include "biometrics/readersync.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/threadhandover.h"
#include "session/dbconnections.h"
#include "session/workerwait.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::biometrics {

ReaderSyncWindow::ReaderSyncWindow(QWidget* parent) : QDialog(parent), m_bulk(std::make_unique<BulkReaderLibrary>())
{
    setObjectName(QStringLiteral("TForm55"));
    setWindowTitle(QStringLiteral("Синхронизация с биометрическими считывателями"));
    auto* v = new QVBoxLayout(this);
    personLabel = new QLabel(this);
    personLabel->setObjectName(QStringLiteral("Label1"));
    personLabel->hide();
    log = new QListWidget(this);
    log->setObjectName(QStringLiteral("ListBox1"));
    v->addWidget(log, 1);
    closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(closeButton);
    v->addLayout(row);
    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(500);
    // One tick after half a second, which leaves the event loop time to paint the window before
    // the work begins.
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &ReaderSyncWindow::runSync);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 420);
}

ReaderSyncWindow::~ReaderSyncWindow() = default;

bool ReaderSyncWindow::prepare(const QString& personId)
{
    try {
        m_device = std::make_unique<ReaderDevice>();
    } catch (const ReaderError& e) {
        qCWarning(lcBiometrics) << "person sync: no device object:" << e.message();
        vessar::ui::message(QStringLiteral("ОШИБКА: Библиотека для работы с биометрическими считывателями не установлена"), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical);
        return false;
    }
    personLabel->setText(personId);
    return true;
}

void ReaderSyncWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once; after the first run the log is kept and no second run
    // is started.
    if (!m_started) {
        log->clear();
        timer->start();
    }
}

void ReaderSyncWindow::runSync()
{
    timer->stop();
    if (m_started)
        return;
    m_started = true;
    // A queued line may be delivered after the window is gone; the guarded pointer is then null
    // and the line is dropped.
    QPointer<ReaderSyncWindow> self(this);
    // The Russian long time format, without the zone the C locale would add.
    const QString timeFormat = QStringLiteral("H:mm:ss");
    auto line = [self, timeFormat](const QString& text) {
        platform::RunQueuedOn(qApp, [self, text, timeFormat] {
            if (self) {
                // At five past nine in the morning the line starts with [9:05:00 and the text
                // follows at once, so a closing bracket has to come with the text.
                self->log->addItem(QLatin1Char('[') + self->now().toString(timeFormat) + text);
                self->log->scrollToBottom();
            }
        });
    };
    SyncPlan plan;
    SyncOutcome outcome = SyncOutcome::Done;
    QString dbError;
    const vessar::db::ConnectionParams params = vessar::session::MainConnectionParams();
    // Read here because widgets may be used only on the GUI thread; the worker uses the copy.
    const QString personId = personLabel->text();
    const QString library = ReaderProviderPath();
    ReaderDevice* device = m_device.get();
    BulkReaderLibrary* bulk = m_bulk.get();
    vessar::session::RunOnWorkerAndWait([&] {
        try {
            auto db = vessar::session::OpenWorkerSession(params);
            plan = PlanPersonSync(*db, personId);
        } catch (const vessar::db::DbError& e) {
            dbError = e.message();
            return;
        }
        // A refused plan leaves outcome at Done, so the refusal has to be tested separately below.
        if (plan.refusal.isEmpty())
            outcome = RunPersonSync(plan, device, bulk, library, line);
    });
    // Delivers the lines still queued for qApp, so they are in the log before finished() turns
    // true or a message opens.
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    m_finished = true;
    if (!dbError.isEmpty()) {
        qCWarning(lcBiometrics) << "person sync: database error:" << dbError;
        vessar::ui::message(QStringLiteral("Ошибка чтения из базы данных: ") + dbError, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
        return;
    }
    if (!plan.refusal.isEmpty()) {
        vessar::ui::message(plan.refusal, windowTitle(), vessar::ui::Icon::Warning);
        reject();
        return;
    }
    if (outcome == SyncOutcome::LibraryMissing)
        vessar::ui::message(QStringLiteral("ОШИБКА! Отсутствует библиотека plcommpro.dll"), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
}

} // namespace vessar::biometrics
