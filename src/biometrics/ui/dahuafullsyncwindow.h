#pragma once
// "Полная синхронизация" of Dahua terminals: the operator ticks terminals of the Dahua page and
// runs one full synchronisation per ticked terminal at once; each row shows its terminal's
// progress (coloured counters), ends light green or light red, and a red row's failed items can
// be saved as a CSV list. The window cannot be closed while a terminal is still running.
#include "biometrics/dahuafullsync.h"

#include <QDialog>
#include <QList>
#include <QString>

class QMenu;
class QPushButton;

namespace vessar::ui {
class StringGrid;
}

namespace vessar::biometrics {

// One terminal row of the Dahua page as the window takes it.
struct DahuaPageTerminal {
    QString name;
    QString ip;
    QString port;
    QString controllerCell; // "[00:11:AA:BB:CC:01] name"
};

class DahuaFullSyncWindow : public QDialog {
    Q_OBJECT
public:
    enum Column { Tick = 0, Name, Ip, Port, Status, Controller, TaskId, ColumnCount };

    DahuaFullSyncWindow(db::Session& mainDb, QWidget* parent = nullptr);

    // Each opening: every page row, only the selected one (0-based index) ticked; one run allowed.
    void fill(const QList<DahuaPageTerminal>& terminals, int selected);
    // The run of the ticked terminals (the run button).
    void runSync();
    // Offers the failed items of the table row's task (1-based row) for saving as CSV.
    void saveErrorList(int row);
    bool isRunning() const { return m_sync->isRunning(); }
    void setWatchIntervalMs(int ms) { m_sync->setWatchIntervalMs(ms); }

    ui::StringGrid* table() const { return m_table; }
    QPushButton* runButton() const { return m_run; }
    QMenu* errorMenu() const { return m_menu; }

signals:
    void runFinished();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setAllTicks(bool on);
    void onStatusMenu(const QPoint& pos);
    void onTerminalFinished(int index, bool succeeded, const QString& taskId);
    void onAllFinished(qint64 seconds);

    db::Session& m_db;
    ui::StringGrid* m_table = nullptr;
    QPushButton* m_tickAll = nullptr;
    QPushButton* m_untickAll = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_close = nullptr;
    QMenu* m_menu = nullptr;
    DahuaFullSync* m_sync = nullptr;
    int m_tag = 0;          // 1 from the start of a run until the next opening
    QList<int> m_runRows;   // table row of each running terminal
    bool m_cursorSet = false;
};

// The page's "Выполнить полную синхронизация": nothing without a selected row (selected < 0);
// a selected row with a state picture (unsaved) is refused with a warning; otherwise the
// window (made on first use, kept by the page's top window) is filled and shown modally.
void OpenDahuaFullSync(QWidget* page, db::Session& mainDb, const QList<DahuaPageTerminal>& terminals, int selected,
                       bool selectedHasStatePicture);

} // namespace vessar::biometrics
