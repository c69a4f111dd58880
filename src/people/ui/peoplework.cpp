/*
 * Runs long people work on a worker thread with one session for the main database and one for the
 * images, and turns the errors that end it into text for the operator. RunPeopleWork holds its
 * caller until the work ends, while StartPeopleJob hands the work to a file job and returns at
 * once.
 */
#include "people/ui/peoplework.h"

#include "people/log.h"
#include "platform/db/operatorerror.h"
#include "session/dbconnections.h"
#include "session/workerwait.h"
#include "platform/ui/filejob.h"

#include <QTimer>

#include <memory>

namespace vessar::people {

QString RunPeopleWork(const QString& whatFailed, const PeopleWork& work, const std::function<void(int)>& showProgress)
{
    // Read on the calling thread before the worker starts, so the worker only uses these copies.
    const db::ConnectionParams mainParams = session::MainConnectionParams();
    const db::ConnectionParams imageParams = session::ImageConnectionParams();
    // Atomic because the worker writes the count while the timer's handler reads it on the calling
    // thread.
    std::atomic<int> progress{0};
    QTimer poll;
    poll.setInterval(50);
    if (showProgress)
        QObject::connect(&poll, &QTimer::timeout, [&] { showProgress(progress.load()); });
    poll.start();
    QString failure;
    try {
        session::RunOnWorkerAndWait([&] {
            std::unique_ptr<db::Session> main = session::OpenWorkerSession(mainParams);
            std::unique_ptr<db::Session> image = session::OpenWorkerSession(imageParams);
            work(*main, *image, progress);
        });
    } catch (const db::DbError& e) {
        failure = db::OperatorDbErrorText(e, whatFailed);
    } catch (const std::exception& e) {
        // The run is over either way; the caller shows what ended it.
        qCWarning(lcPeople) << "people run failed:" << e.what();
        failure = db::OperatorErrorText(e, whatFailed);
    }
    poll.stop();
    // The work may end between two polls, 50 ms apart, so the last count is shown once more.
    if (showProgress)
        showProgress(progress.load());
    return failure;
}

vessar::ui::FileJob* StartPeopleJob(QWidget* owner, const QString& what, const QString& whatFailed, PeopleJobWork work,
                                    std::function<void(const QString& error, bool stopped)> done)
{
    // Captured by value below, as this function returns while the job still runs.
    const db::ConnectionParams mainParams = session::MainConnectionParams();
    const db::ConnectionParams imageParams = session::ImageConnectionParams();
    return vessar::ui::FileJob::start(
        owner, what, QStringLiteral("Строка"), 0,
        [mainParams, imageParams, whatFailed, work = std::move(work)](vessar::ui::JobControl& control) {
            try {
                std::unique_ptr<db::Session> main = session::OpenWorkerSession(mainParams);
                std::unique_ptr<db::Session> image = session::OpenWorkerSession(imageParams);
                return work(*main, *image, control);
            } catch (const PeopleJobStopped&) {
                // A stop is no failure, so it gives an empty text.
                return QString();
            } catch (const db::DbError& e) {
                return db::OperatorDbErrorText(e, whatFailed);
            } catch (const std::exception& e) {
                qCWarning(lcPeople) << "people job failed:" << e.what();
                return db::OperatorErrorText(e, whatFailed);
            }
        },
        std::move(done));
}

} // namespace vessar::people
