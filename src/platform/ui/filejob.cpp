#include "platform/ui/filejob.h"

#include "platform/log.h"
#include "platform/threadhandover.h"
#include "platform/ui/windows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vessar::ui {

namespace {
// How often the panel reads the work's count.
constexpr int kPollMs = 100;

// A long write allocates and frees each page's buffers (the PDF engine's streams, the
// compressor's state), a hundred thousand times for a year's report. At the allocator's starting
// thresholds, kept until the program has freed a large mapped buffer, every buffer of 128 KB or
// more was mapped and unmapped anew, and a worker's arena handed its freed top back to the system
// at once: each page faulted its memory in again, a third of a PDF export on the window's thread
// and more on the worker. The thresholds set here, once, are the largest the allocator would move
// to by itself: buffers under 32 MB come from the arenas, and up to 64 MB freed at an arena's top
// is kept for the next page.
void keepPageBuffers()
{
#ifdef __GLIBC__
    static const bool set = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)set;
#endif
}
} // namespace

FileJobPanel::FileJobPanel(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FileJobPanel"));
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 8, 10, 8);
    lay->setSpacing(4);
    whatLabel = new QLabel(this);
    whatLabel->setObjectName(QStringLiteral("whatLabel"));
    QFont bold = whatLabel->font();
    bold.setBold(true);
    whatLabel->setFont(bold);
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    progressBar->setFixedHeight(14);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    lay->addWidget(whatLabel);
    lay->addWidget(countLabel);
    lay->addWidget(progressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    lay->addLayout(buttons);
    setMinimumWidth(359);
    // The look of the program's other wait panels.
    setStyleSheet(QStringLiteral(
        "QDialog#FileJobPanel { border: 1px solid #808080; background: white; }"
        "QProgressBar#progressBar { border: 1px solid #A0A0A0; background: #F4F4F4; }"
        "QProgressBar#progressBar::chunk { background: #4A90D9; }"));
    connect(cancelButton, &QPushButton::clicked, this, &FileJobPanel::cancelRequested);
}

void FileJobPanel::show(const QString& what, const QString& unit)
{
    m_unit = unit;
    whatLabel->setText(what);
    showProgress(0, 0);
    cancelButton->setEnabled(true);
    PlaceOver(this, parentWidget());
    QDialog::show();
    raise();
}

void FileJobPanel::showProgress(int done, int total)
{
    progressBar->setRange(0, std::max(1, total));
    progressBar->setValue(std::clamp(done, 0, std::max(1, total)));
    countLabel->setText(QStringLiteral("%1 %2 из %3").arg(m_unit).arg(done).arg(total));
}

void FileJobPanel::reject() { emit cancelRequested(); }

void FileJobPanel::closeEvent(QCloseEvent* e)
{
    // The panel goes with its job; closing it alone would leave the job running unseen.
    e->ignore();
    emit cancelRequested();
}

FileJob::FileJob(QWidget* owner, std::shared_ptr<JobControl> control)
    : QObject(owner), m_control(std::move(control)), m_error(std::make_shared<QString>())
{
}

FileJob* FileJob::runningOf(const QObject* owner)
{
    if (!owner)
        return nullptr;
    for (FileJob* job : owner->findChildren<FileJob*>(QString(), Qt::FindDirectChildrenOnly))
        if (job->m_thread)
            return job;
    return nullptr;
}

FileJob* FileJob::start(QWidget* owner, const QString& what, const QString& unit, int total, Work work, Done done)
{
    if (!owner || runningOf(owner))
        return nullptr;
    keepPageBuffers();
    auto control = std::make_shared<JobControl>();
    control->setTotal(total);
    auto* job = new FileJob(owner, control);
    job->m_done = std::move(done);
    auto error = job->m_error;
    job->m_thread = QThread::create([work = std::move(work), control, error] {
        try {
            *error = work(*control);
        } catch (const std::exception& e) {
            qCWarning(vessar::platform::lcPlatform) << "file job failed:" << e.what();
            *error = QStringLiteral("Не удалось записать файл: ") + QString::fromLocal8Bit(e.what());
        }
    });
    job->m_thread->setObjectName(QStringLiteral("filejob"));
    vessar::platform::MarkThreadEnd(*job->m_thread);
    connect(job->m_thread, &QThread::finished, job, &FileJob::finish, Qt::QueuedConnection);
    job->m_panel = new FileJobPanel(owner->window());
    connect(job->m_panel, &FileJobPanel::cancelRequested, job, &FileJob::cancel);
    job->m_panel->show(what, unit);
    job->m_poll = new QTimer(job);
    job->m_poll->setInterval(kPollMs);
    connect(job->m_poll, &QTimer::timeout, job, &FileJob::updatePanel);
    job->m_poll->start();
    job->updatePanel();
    // The program ending with a job running stops it: the worker must be gone before the objects
    // it reads.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, job, &FileJob::cancelAndWait);
    job->m_thread->start();
    return job;
}

FileJob::~FileJob()
{
    cancelAndWait();
    delete m_panel.data();
}

void FileJob::updatePanel()
{
    if (m_panel)
        m_panel->showProgress(m_control->done(), m_control->total());
}

void FileJob::cancel()
{
    m_control->requestStop();
    if (m_panel) {
        m_panel->cancelButton->setEnabled(false);
        m_panel->countLabel->setText(QStringLiteral("Отмена..."));
    }
}

void FileJob::cancelAndWait()
{
    if (!m_thread)
        return;
    m_control->requestStop();
    m_done = {};
    m_thread->wait();
    vessar::platform::TakeOver(m_thread);
    delete m_thread;
    m_thread = nullptr;
}

void FileJob::finish()
{
    if (!m_thread)
        return;
    m_thread->wait();
    vessar::platform::TakeOver(m_thread);
    delete m_thread;
    m_thread = nullptr;
    m_poll->stop();
    delete m_panel.data();
    const bool stopped = m_control->stopRequested();
    if (stopped)
        qCInfo(vessar::platform::lcPlatform) << "file job stopped by the operator";
    if (const Done done = std::exchange(m_done, {}))
        done(*m_error, stopped);
    emit ended();
    deleteLater();
}

} // namespace vessar::ui
