#pragma once
// "Журнал событий" (main panel panel3_2, section 14): the stored events of a period, optionally
// filtered, from the event table, the archive tables and the terminal events, newest first, at
// most 30000 rows. The search runs on a worker thread with its own connection while the wait
// panel shows its progress; rows reach the grid in batches. Below the grid the information panel
// Panel40 shows the selected row's time, person, event and photo and offers the photo archive.
#include "monitoring/journalsearch.h"
#include "monitoring/ui/photoarchivedialog.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <atomic>

class QAction;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QThread;
class QTimer;
class QToolButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::monitoring {

class JournalFilterDialog;
class PhotoArchiveDialog;
class HolderPhotoReader;

class JournalPanel : public QWidget {
    Q_OBJECT
public:
    explicit JournalPanel(QWidget* parent = nullptr);
    ~JournalPanel() override;
    // The panel of the main window that holds w (or is w), or nullptr.
    static JournalPanel* of(QWidget* w);

    // ---- routines
    // The section loader (nothing to load: the grid keeps its last result).
    void OpenSection();
    // Start-up effects of the main window: the terminal menu item, the property captions.
    void ApplyWorkstation();
    bool isSearching() const { return m_thread != nullptr; }
    // The filter window (made on first use).
    JournalFilterDialog* filterDialog();
    bool filterOn() const;
    // How long the photo archive and the event-image server may take per wait (5000 ms; tests
    // shorten it).
    static void setExchangeTimeoutMs(int ms);
    // The photo-archive viewer, once it was opened.
    PhotoArchiveDialog* archiveViewer() const { return m_archiveViewer; }

    // ---- handlers
    void onFilter();              // AdvToolBarButton97
    void onShowEvents();          // AdvToolBarButton110
    void onInfoPanelButton();     // AdvToolBarButton98
    void onExport();              // AdvToolBarButton99
    void onSelectionChanged();    // AdvStringGrid8: restart journalphoto while the panel is shown
    void onDetails();             // journalphoto
    void onCellDoubleClicked(int col, int row);
    void onColumnMenuItem(int column);
    void onPhotoArchive();        // AdvGlowButton132

    // ---- widgets (each keeps its documented name as objectName)
    QDateEdit* startDate;          // PlannerDatePicker3
    QLineEdit* startHour;          // Edit43
    QLineEdit* startMinute;        // Edit44
    QDateEdit* endDate;            // PlannerDatePicker4
    QLineEdit* endHour;            // Edit45
    QLineEdit* endMinute;          // Edit46
    QToolButton* filterButton;     // AdvToolBarButton97 (tag: filter state)
    QToolButton* showButton;       // AdvToolBarButton110
    QMenu* showMenu;               // AdvPopupMenu9
    QAction* archiveItem;          // N92
    QAction* terminalItem;         // DAHUA1
    QToolButton* infoButton;       // AdvToolBarButton98
    QToolButton* exportButton;     // AdvToolBarButton99
    vessar::ui::StringGrid* grid;  // AdvStringGrid8
    QMenu* columnMenu;             // PopupMenu19
    QFrame* infoPanel;             // Panel40
    QLabel* timeLabel;             // Label246
    QLabel* personLabel;           // Label247
    QLabel* eventLabel;            // Label248
    QLabel* photoLabel;            // Image1
    QPushButton* photoArchiveButton; // AdvGlowButton132
    QPushButton* liniaButton;      // AdvGlowButton174
    QPushButton* trassirButton;    // AdvGlowButton213
    QTimer* detailsTimer;          // journalphoto
    HolderPhotoReader* photoReader; // reads the row's photo off the window's thread

signals:
    void searchFinished();

private:
    JournalPeriodInput periodInput() const;
    void setInfoPanelShown(bool shown);
    void appendRows(const QList<QStringList>& rows);
    void finishSearch(const JournalSearchOutcome& outcome, const QString& error);
    void setFilterState(bool on);

    void showVideoServerFrames(int row);
    void showEventImage(int row);
    void showPhoto(const QByteArray& photo);

    QPointer<JournalFilterDialog> m_filter;
    QPointer<PhotoArchiveDialog> m_archiveViewer;
    bool m_videoHostChanged = false; // typed after a failed connection, stored after a good one
    QThread* m_thread = nullptr;
    std::atomic_bool m_cancel{false};
};

inline constexpr int kJournalInfoPanelHeight = 143;

} // namespace vessar::monitoring
