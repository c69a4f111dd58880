/*
 * Runs a report builder on a worker thread while a local event loop holds the caller inside
 * RunReport. Rows, prepared pages and failure text come back through shared objects, which the
 * calling thread reads only after the worker has ended. Then the order matters: pending progress
 * is delivered, the panel finishes, the window is enabled, and only then do the failure message,
 * the finish step or the preview appear.
 */
#include "reports/ui/reportrun.h"

#include "mainwindow/ui/progresswaitpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/report/reportengine.h"
#include "platform/report/ui/previewdialog.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/threadhandover.h"
#include "reports/log.h"
#include "session/archivetables.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <memory>

namespace vessar::reports {

bool AskLongReport(QWidget* page)
{
    // Any answer other than Yes counts as a refusal.
    return vessar::ui::message(QString::fromUtf8(kLongReportQuestion), QStringLiteral("Внимание!"), vessar::ui::Icon::Question,
                               {vessar::ui::Button::Yes, vessar::ui::Button::No}, vessar::ui::Button::Yes, page)
        == vessar::ui::Button::Yes;
}

vessar::mainwindow::ProgressWaitPanel* ReportWaitPanel(QWidget* context)
{
    static QPointer<vessar::mainwindow::ProgressWaitPanel> panel;
    QWidget* owner = context ? context->window() : nullptr;
    // One panel is reused between runs as long as the owner window stays the same; for another
    // window the old panel is deleted and a new one made.
    if (!panel || panel->parentWidget() != owner) {
        delete panel.data();
        panel = new vessar::mainwindow::ProgressWaitPanel(owner);
    }
    return panel;
}

vessar::report::PreviewWindow* RunReport(const ReportBuilder& builder, const ReportSelection& selection,
                                         QWidget* context)
{
    QWidget* window = context ? context->window() : nullptr;
    vessar::mainwindow::ProgressWaitPanel* panel = ReportWaitPanel(context);
    // A builder without its own maximum is measured by the number of people rows.
    const int maximum = builder.progressMaximum ? builder.progressMaximum(selection) : selection.peopleRows;
    const vessar::db::ConnectionParams params = vessar::session::pFIBDatabase1().params();
    const QDateTime now = QDateTime::currentDateTime();

    // The lambda's captured copies are const, so the worker writes through these pointers; that is
    // why prepared is a pointer to a shared pointer.
    auto result = std::make_shared<ReportResult>();
    auto prepared = std::make_shared<std::shared_ptr<vessar::report::PreparedReport>>();
    auto failure = std::make_shared<QString>();
    QPointer<QWidget> target(panel);
    const auto build = builder.build;
    const auto layout = builder.layout;
    const bool resultNeeded = bool(builder.finish);
    // The selection is captured by reference, which holds only because this function waits for the
    // thread before it returns.
    QThread* thread = QThread::create([build, layout, resultNeeded, &selection, params, now, result, prepared, failure,
                                       target] {
        // An exception leaving the thread function would end the program, so both handlers turn it
        // into text, and a non-empty text marks the run as failed.
        try {
            std::unique_ptr<vessar::db::Session> db = vessar::session::OpenWorkerSession(params);
            ReportWork work{*db, selection, {}, now, [target](int n) {
                                if (target)
                                    vessar::platform::RunQueuedOn(target, [target, n] {
                                        if (target)
                                            static_cast<vessar::mainwindow::ProgressWaitPanel*>(target.data())
                                                ->setPosition(n);
                                    });
                            }};
            if (selection.options.useArchive)
                work.archiveTables = vessar::session::ReadArchiveTables(*db);
            *result = build(work);
            // The layout is prepared behind the wait panel as well: a large report's pages take
            // seconds.
            if (layout) {
                vessar::report::Report report = layout(*result, selection);
                *prepared = std::make_shared<vessar::report::PreparedReport>(vessar::report::PrepareReport(report));
            }
            // Rows nobody needs any more go here too, not on the window's thread.
            if (!resultNeeded)
                *result = ReportResult{};
        } catch (const std::exception& e) {
            *failure = vessar::db::OperatorErrorText(e, QStringLiteral("База данных не изменена"));
        } catch (...) {
            *failure = QStringLiteral("неизвестная ошибка");
        }
    });

    if (window)
        window->setEnabled(false);
    panel->start(builder.waitText, maximum);
    QEventLoop loop;
    // Connected before the start so that a very quick run is not missed. The queued quit is
    // handled inside exec(); a direct quit arriving before exec() would be lost and the loop would
    // never end.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    vessar::platform::MarkThreadEnd(*thread);
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal is sent while the thread is still winding down, so wait for its real end
    // before reading the results and deleting it.
    thread->wait();
    vessar::platform::TakeOver(thread);
    delete thread;
    // Progress positions still queued for the panel are delivered now, so none of them arrives
    // after finish().
    QCoreApplication::sendPostedEvents(panel);
    panel->finish();
    if (window)
        window->setEnabled(true);

    if (!failure->isEmpty()) {
        qCWarning(lcReports) << "report run failed:" << *failure;
        vessar::ui::message(QString::fromUtf8(kReportFailedText) + QLatin1Char('\n') + *failure, QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, context);
        return nullptr;
    }
    // Runs on the caller's thread and before any preview; the worker kept the rows for this step.
    if (builder.finish)
        builder.finish(*result, selection, context);
    // A builder without a layout ends here, with nothing to preview.
    if (!*prepared)
        return nullptr;
    if (builder.modalPreview) {
        vessar::report::PreviewDialog::exec(*prepared, builder.previewTitle, window);
        return nullptr;
    }
    return vessar::report::PreviewWindow::show(*prepared, builder.previewTitle, window);
}

} // namespace vessar::reports
