#include "keys/ui/keyworker.h"

#include "keys/log.h"
#include "platform/threadhandover.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <memory>

namespace vessar::keys {

QString RunKeyWork(const QString& whatFailed, const KeyWork& work, const std::function<void(int)>& onProgress, QWidget* context)
{
    const db::ConnectionParams params = session::pFIBDatabase1().params();
    auto failure = std::make_shared<QString>();
    QPointer<QWidget> target(context);
    QThread* thread = QThread::create([&whatFailed, &work, &onProgress, params, failure, target] {
        try {
            std::unique_ptr<db::Session> db = session::OpenWorkerSession(params);
            work(*db, [&onProgress, target](int n) {
                if (target && onProgress)
                    platform::RunQueuedOn(target, [onProgress, n] { onProgress(n); });
            });
        } catch (const db::DbError& e) {
            *failure = vessar::db::OperatorDbErrorText(e, whatFailed);
        } catch (const std::exception& e) {
            // Nothing may leave the thread: the caller shows what ended the run.
            qCWarning(lcKeys) << "key run failed:" << e.what();
            *failure = vessar::db::OperatorErrorText(e, whatFailed);
        }
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    // Qt ends the thread out of the sanitizer's sight: what the work wrote is handed back with
    // the end of the thread (every progress call is handed over as a queued call of its own).
    platform::MarkThreadEnd(*thread);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    platform::TakeOver(thread);
    delete thread;
    // Progress calls still queued are spent before the caller reports the end.
    QCoreApplication::sendPostedEvents(context);
    return *failure;
}

} // namespace vessar::keys
