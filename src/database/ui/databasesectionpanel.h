#pragma once
// "Работа с базой данных" (main panel panel1_4, section 16): the pager AdvOfficePager8 with the
// pages " Очистка журнала событий " (export of old events to a ".dbs" file, transfer into an
// archive table, statistics, archive tables, load from a file) and " Резервирование базы данных "
// (backup schedule and immediate backup). The work itself is in eventarchive.h, eventexport.h and
// backupschedule.h; long database work runs on worker threads with connections of their own while
// the panel is disabled.
#include "platform/db/db.h"
#include "database/eventexport.h"

#include <QDateTime>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QThread;

namespace vessar::ui { class StringGrid; }

namespace vessar::database {

// The pages of the pager, in their order.
enum class DatabasePage { EventArchive = 0, Backup = 1 };

class DatabaseSectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit DatabaseSectionPanel(QWidget* parent = nullptr);
    ~DatabaseSectionPanel() override;

    // Where the panel works. Defaults: the main connection pFIBDatabase1 for the short statements,
    // MainConnectionParams() for the connections of worker threads, the local clock.
    void SetDatabase(std::function<vessar::db::Session&()> session,
                     std::function<vessar::db::ConnectionParams()> workerParams);
    void SetClock(std::function<QDateTime()> now);

    // ---- routines -----------------------------------------------------------------------
    // The section loader: the backup page, FillBackupSettings.
    void OpenSection();
    // Loads the fb_bkp row into the backup page.
    void FillBackupSettings();
    // Fills the archive table grid from FB_EVN_ARCH.
    void RefreshArchiveTables();
    // True while worker-thread work of the panel runs.
    bool Busy() const { return m_jobs > 0; }

    // ---- handlers -----------------------------------------------------------------------
    void onPeriodChanged();
    void onApplySchedule();      // "Применить"
    void onBackupNow();          // "Выполнить принудительное резервирование"
    void onPageChanged(int page);
    void onArchiveRun();         // "Выполнить"
    void onStatistics();         // "Получить статистику"
    void onArchiveDelete();      // "Удалить"
    void onArchiveRestore();     // "Восстановить" beside the grid
    void onArchiveRefresh();     // "Обновить информацию"
    void onBrowse();             // "Обзор..."
    void onFileRestore();        // "Восстановить" under the file name

    // ---- components ---------------------------------------------------------------------
    QTabWidget* pager = nullptr;
    // the backup page
    QLabel* backupNoteLabel = nullptr;
    QCheckBox* scheduleActiveCheck = nullptr;
    QComboBox* periodCombo = nullptr;
    QListWidget* weekdayList = nullptr;
    QSpinBox* hourSpin = nullptr;
    QSpinBox* minuteSpin = nullptr;
    QLabel* monthlyDayLabel = nullptr;  // which day of the month a monthly schedule uses
    QPushButton* applyScheduleButton = nullptr;
    QLabel* lastBackupLabel = nullptr;  // "Дата и время последнего успешного резервирования"
    QPushButton* backupNowButton = nullptr;
    // the event archive page
    QDateEdit* archiveBeforeDate = nullptr;  // "Все события до"
    QRadioButton* exportToFileRadio = nullptr;
    QRadioButton* moveToTableRadio = nullptr;
    QPushButton* archiveRunButton = nullptr;
    QLabel* eventCountLabel = nullptr;
    QLabel* firstEventLabel = nullptr;
    QLabel* lastEventLabel = nullptr;
    QPushButton* statisticsButton = nullptr;
    vessar::ui::StringGrid* archiveTableGrid = nullptr;
    QPushButton* archiveDeleteButton = nullptr;
    QPushButton* archiveRestoreButton = nullptr;
    QPushButton* archiveRefreshButton = nullptr;
    QLineEdit* archiveFileEdit = nullptr;   // the archive file to load
    QPushButton* browseButton = nullptr;
    QPushButton* fileRestoreButton = nullptr;

signals:
    // The worker-thread work started by a handler has ended (with its messages shown).
    void idle();

private:
    void buildBackupPage(QWidget* page);
    void buildArchivePage(QWidget* page);
    vessar::db::Session& db();
    QString selectedArchiveTable() const;
    void startTransfer(const QDate& date);
    void exportToFile(const QDateTime& before);
    void afterExport(const QString& fileName);

    // Runs job on a worker thread, then done on this thread with the job's exception (or null).
    void runJob(std::function<void()> job, std::function<void(std::exception_ptr)> done);

    std::function<vessar::db::Session&()> m_session;
    std::function<vessar::db::ConnectionParams()> m_workerParams;
    std::function<QDateTime()> m_now;
    std::unique_ptr<EventExport> m_export;
    int m_jobs = 0;
    QList<QThread*> m_threads;
};

} // namespace vessar::database
