#pragma once
// The paged users table: the grid AdvStringGrid4 that holds one page of at most 100 people, its
// list scroll bar ScrollBar1, the position label DBHTMLabel1 and the load-time label Label24. The
// window arithmetic is PagedWindow's; the conditions and the sort are the table's own state
// (UsersFastTable), kept for the life of the main window.
#include "people/userfilters.h"
#include "people/usersortlist.h"
#include "platform/paging/pagedwindow.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollBar;

namespace vessar::ui { class StringGrid; }
namespace vessar::db { class Session; }
namespace vessar::session { class ConnectionThread; }

namespace vessar::people {

class SortNumberHeader;
class UsersPageReader;

class UsersTable : public QWidget {
    Q_OBJECT
public:
    explicit UsersTable(QWidget* parent = nullptr);
    ~UsersTable() override;

    vessar::ui::StringGrid* grid() const { return m_grid; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    QLabel* positionLabel() const { return m_positionLabel; }
    QLabel* timeLabel() const { return m_timeLabel; }

    // The state of the table (UsersFastTable).
    UserFilters& filters() { return m_filters; }
    const UserFilters& filters() const { return m_filters; }
    UserSortList& sortList() { return m_sort; }
    const vessar::paging::PagedWindow& window() const { return m_window; }
    vessar::paging::PagedWindow& window() { return m_window; }
    qint64 loadMs() const { return m_loadMs; }

    // Data rows the grid shows at once (at least 1).
    int visibleRows() const;

    // Loads the first page with its first row on top (opening, new conditions, new sort).
    void loadFirstPage();
    // Loads the page of the request; `targetId` is the person a jump or a match asks to select.
    // The conditions, the sort or the register may have changed: pages read ahead are dropped.
    void loadPage(const vessar::paging::PageRequest& request, const QString& targetId = {});
    // The pages the operator's next move would load, read ahead on a thread of their own.
    UsersPageReader* pagesAhead() const { return m_ahead; }
    // A load, a jump or a search reads on a thread of its own and waits for it with the window's
    // loop running: true while it waits. A load asked for meanwhile (by a timer, a live event)
    // runs after it.
    bool busy() const { return m_busy; }
    // Shows the page that holds the person, selected at the bottom of the visible rows; tells
    // the operator when the person is not in the list. Nothing for an empty id.
    void jumpTo(const QString& personId);
    // The next person whose value in the search column contains the text.
    void findNext(const QString& text, int searchColumn);
    // A header click on grid column `col` (Shift held or not).
    void sortBy(int col, bool shift);
    // The cells of the selected row (22), empty when none.
    QStringList selectedRowCells() const;
    // The selected data row, -1 when none.
    int selectedRow() const;
    // The person id of the selected row, empty when none.
    QString selectedId() const;

    // Sets the property captions as the titles of columns 9 .. 12.
    void setPropertyCaptions(const QStringList& captions);
    // The header sort pictures and numbers from the sort list.
    void showSortPictures();
    // Empties the grid (header row only) and hides the scroll bar.
    void clearRows();

    // The handlers of the grid's events, public so that tests drive them as the operator would.
    void onRowChanged(int row);
    void onHome();
    void onEnd();
    void onScrollReleased(int value);
    void onScrollDragged(int value);
    void onResized();

signals:
    // A page was loaded (or failed): whether the grid holds data rows.
    void pageLoaded(bool hasRows);
    // The operator moved the selection within the page.
    void rowSelected(int row);
    // The Delete key on the grid.
    void deleteRequested();
    void doubleClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyStep(const vessar::paging::Step& step);
    // Runs `read` with the table's reading connection, the grid disabled under the busy cursor
    // while the window waits for it.
    void readWaiting(const std::function<void(vessar::db::Session&)>& read);
    // Runs `action` now, or after the read the table waits for (the last one asked for).
    bool deferWhileBusy(std::function<void()> action);
    // A page the operator moved to: taken from the pages read ahead when it is there.
    void movePage(const vessar::paging::PageRequest& request);
    void showPage(const vessar::paging::PageRequest& request, const QString& targetId, bool moved);
    void readAheadAround();
    void showScrollBar();
    void showPositionLabel();
    void showLoadFailure(const QString& reason);

    vessar::ui::StringGrid* m_grid;
    SortNumberHeader* m_header;
    QScrollBar* m_scrollBar;
    QLabel* m_positionLabel;
    QLabel* m_timeLabel;
    vessar::paging::PagedWindow m_window{100};
    UserFilters m_filters;
    UserSortList m_sort{UserSortList::defaultText()};
    UsersPageReader* m_ahead;
    std::unique_ptr<vessar::session::ConnectionThread> m_reader;
    std::function<void()> m_afterBusy;
    qint64 m_loadMs = 0;
    qint64 m_lastFoundId = 0; // the person of the window's last found number
    bool m_loading = false;
    bool m_busy = false;
    bool m_settingScroll = false;
};

} // namespace vessar::people
