#pragma once
// "Уведомления" (main panel panel3_3, section 19): the people grid AdvStringGrid16 with its
// staff/guest button and search bar, and the watch list AdvStringGrid17 of people whose passages
// the timer uved reports. Reports are queued and shown one box at a time.
#include "integration/watchlist.h"
#include "people/ui/gridsearch.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QTimer;
class QToolButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::integration {

class WatchEntryDialog;

class WatchListPanel : public QWidget {
    Q_OBJECT
public:
    explicit WatchListPanel(QWidget* parent = nullptr);

    // The section loader: FillNotifyPeopleGrid.
    void OpenSection();
    // Refills the people grid under the staff/guest state and DepartmentFilter. Throws DbError.
    void FillNotifyPeopleGrid();
    PeopleFilter peopleFilter() const { return m_filter; }
    // True while FillNotifyPeopleGrid runs.
    bool PeopleGridBusy() const { return m_busy; }
    const WatchList& watchList() const { return m_list; }
    // How TForm24 is shown (default exec()); tests act on the prepared window.
    void SetEntryRunner(std::function<int(WatchEntryDialog*)> runner) { m_runner = std::move(runner); }
    // The database clock of a check (default: the server's CURRENT_TIMESTAMP).
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // ---- handlers ----------------------------------------------------------------------------
    void onFilterClicked();                 // AdvToolBarButton29Click
    void onSearch(people::GridSearchKind kind); // gridsearch_notify
    void onAddPerson(int row);              // AdvStringGrid16DblClickCell, AdvToolBarButton65Click
    void onRemoveEntry(int row);            // AdvStringGrid17DblClickCell, AdvToolBarButton63Click
    void onWatchTick();                     // uvedTimer

    // ---- components --------------------------------------------------------------------------
    vessar::ui::StringGrid* peopleGrid = nullptr;
    vessar::ui::StringGrid* watchGrid = nullptr;
    QToolButton* filterButton = nullptr;
    QLineEdit* searchEdit = nullptr;
    QComboBox* searchColumn = nullptr;
    QToolButton* nextButton = nullptr;
    QToolButton* previousButton = nullptr;
    QToolButton* addButton = nullptr;
    QToolButton* removeButton = nullptr;
    QTimer* uved = nullptr;

private:
    void refreshWatchGrid();
    void showReports();
    PeopleFilter m_filter = PeopleFilter::All;
    bool m_busy = false;
    people::GridSearchPlace m_found;
    WatchList m_list;
    WatchEntryDialog* m_dialog = nullptr;
    std::function<int(WatchEntryDialog*)> m_runner;
    std::function<QDateTime()> m_now;
    QStringList m_reports;
    bool m_showing = false;
};

} // namespace vessar::integration
