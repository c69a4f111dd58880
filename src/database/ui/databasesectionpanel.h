#pragma once
// "Работа с базой данных" (main panel panel1_4, section 16): the pager AdvOfficePager8 with the
// pages " Очистка журнала событий " (page 0: export of old events to a ".dbs" file, transfer into
// an archive table, statistics, archive tables, load from a file) and " Резервирование базы
// данных " (page 1: backup schedule and immediate backup). The work itself is in eventarchive.h
// and backup.h; long database work runs on worker threads with connections of their own while
// the panel is disabled.
#include "platform/db/db.h"
#include "database/eventarchive.h"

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
    // The section loader: pager to page 1, FillBackupSettings.
    void OpenSection();
    // Loads the fb_bkp row into the backup page.
    void FillBackupSettings();
    // Fills the archive table grid from FB_EVN_ARCH.
    void RefreshArchiveTables();
    // True while worker-thread work of the panel runs.
    bool Busy() const { return m_jobs > 0; }

    // ---- handlers -----------------------------------------------------------------------
    void ComboBox23Change();
    void BackupApplyClick();        // "Применить"
    void BackupNowClick();          // "Выполнить принудительное резервирование"
    void AdvOfficePager8Change(int page);
    void ArchiveRunClick();         // "Выполнить"
    void StatisticsClick();         // "Получить статистику"
    void ArchiveDeleteClick();      // "Удалить"
    void ArchiveRestoreClick();     // "Восстановить" beside the grid
    void ArchiveRefreshClick();     // "Обновить информацию"
    void BrowseClick();             // "Обзор..."
    void FileRestoreClick();        // "Восстановить" under the file name

    // ---- components ---------------------------------------------------------------------
    QTabWidget* AdvOfficePager8 = nullptr;
    // page 1
    QLabel* BackupNoteLabel = nullptr;
    QCheckBox* CheckBox17 = nullptr;
    QComboBox* ComboBox23 = nullptr;
    QListWidget* CheckListBox4 = nullptr;
    QSpinBox* AdvSpinEdit13 = nullptr;
    QSpinBox* AdvSpinEdit14 = nullptr;
    QLabel* MonthlyDayLabel = nullptr;  // which day of the month a monthly schedule uses
    QPushButton* BackupApplyButton = nullptr;
    QLabel* Label176 = nullptr;
    QPushButton* BackupNowButton = nullptr;
    // page 0
    QDateEdit* PlannerDatePicker8 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPushButton* ArchiveRunButton = nullptr;
    QLabel* EventCountLabel = nullptr;
    QLabel* FirstEventLabel = nullptr;
    QLabel* LastEventLabel = nullptr;
    QPushButton* StatisticsButton = nullptr;
    vessar::ui::StringGrid* AdvStringGrid6 = nullptr;
    QPushButton* ArchiveDeleteButton = nullptr;
    QPushButton* ArchiveRestoreButton = nullptr;
    QPushButton* ArchiveRefreshButton = nullptr;
    QLineEdit* Edit56 = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* FileRestoreButton = nullptr;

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

// Registers the panel as section 16 with the main window's section registry.
void RegisterDatabaseSection();
