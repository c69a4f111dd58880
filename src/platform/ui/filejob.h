#pragma once
// A long write of a file (an export, a print) on a worker thread while the window goes on: it
// paints, the event link keeps receiving, and a confirmation request that comes meanwhile is shown
// and answered at once. A progress panel over the owner's window names the job and counts its
// pages or rows; "Отмена" asks the work to stop at its next page or row. The work writes under a
// temporary name and renames only when complete, so a stopped or failed job leaves no file under
// the target's name and an older file of that name whole.
//
// One job runs per owner at a time; the owner's destruction (its window closed, the program ended)
// stops a running job and waits for its worker, which then has removed its temporary file.
#include <QDialog>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

namespace vessar::ui {

// What a job's work sees of its run: where it is and whether the operator stopped it.
class JobControl {
public:
    void setTotal(int total) { m_total.store(total); }
    int total() const { return m_total.load(); }
    int done() const { return m_done.load(); }
    bool stopRequested() const { return m_stop.load(); }
    void requestStop() { m_stop.store(true); }
    // Records `done` pages or rows; false once the job is to stop.
    bool step(int done)
    {
        m_done.store(done);
        return !m_stop.load();
    }

private:
    std::atomic<int> m_total{0};
    std::atomic<int> m_done{0};
    std::atomic<bool> m_stop{false};
};

// The panel of a running job (borderless, over the owner's window): the job's name, "Страница 12
// из 300" (or rows), a progress bar and "Отмена".
class FileJobPanel : public QDialog {
    Q_OBJECT
public:
    explicit FileJobPanel(QWidget* owner);
    void show(const QString& what, const QString& unit);
    void showProgress(int done, int total);

    QLabel* whatLabel;
    QLabel* countLabel;
    QProgressBar* progressBar;
    QPushButton* cancelButton;

signals:
    void cancelRequested();

protected:
    void reject() override; // Escape is "Отмена"
    void closeEvent(QCloseEvent* e) override;

private:
    QString m_unit;
};

class FileJob : public QObject {
    Q_OBJECT
public:
    // Writes the file; returns an empty text on success, else the Russian message of the failure.
    using Work = std::function<QString(JobControl& control)>;
    // Runs on the window's thread once the work has ended, unless the owner went first: the
    // work's message, and whether the operator stopped it (a stopped job's message is not shown).
    using Done = std::function<void(const QString& error, bool stopped)>;

    // Starts the work on a worker thread with the panel over the owner's window: `what` names the
    // job ("Экспорт в PDF"), `unit` what it counts ("Страница", "Строка"), `total` how many.
    // Returns the job, or null when a job of this owner is still running (nothing is started).
    static FileJob* start(QWidget* owner, const QString& what, const QString& unit, int total, Work work,
                          Done done = {});
    // The running job of that owner, or null.
    static FileJob* runningOf(const QObject* owner);

    ~FileJob() override;

    FileJobPanel* panel() const { return m_panel; }
    const JobControl& control() const { return *m_control; }
    // Asks the work to stop at its next page or row ("Отмена").
    void cancel();
    // Stops the work and waits for its worker to end (what was written under a temporary name is
    // removed); the done callback is not called.
    void cancelAndWait();

signals:
    // The work has ended (after the done callback).
    void ended();

private:
    FileJob(QWidget* owner, std::shared_ptr<JobControl> control);
    void finish();
    void updatePanel();

    std::shared_ptr<JobControl> m_control;
    std::shared_ptr<QString> m_error;
    QThread* m_thread = nullptr;
    QPointer<FileJobPanel> m_panel;
    QTimer* m_poll = nullptr;
    Done m_done;
};

} // namespace vessar::ui
