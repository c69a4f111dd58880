#pragma once
// The paged list of the key pickers: a grid holding one page of at most 100 keys of a longer
// list, sliding its page when the selection reaches an edge. The list is not counted: a full page
// means there may be more.
#include "keys/keypickers.h"
#include "platform/paging/pagedwindow.h"

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QTimer;

namespace vessar::ui { class StringGrid; }

namespace vessar::keys {

class PagedPickerGrid : public QObject {
    Q_OBJECT
public:
    explicit PagedPickerGrid(ui::StringGrid* grid);

    // Fills grid rows 1..n with list rows first..last and answers n (throws DbError).
    std::function<int(int first, int last)> fill;
    // Shows a failure of a load.
    std::function<void(const QString&)> failed;

    // Rows 1-100 with the first row selected; false when the load failed.
    bool loadFirst();
    // The grid's row change guard.
    bool onRowChanging(int newRow);
    // The grid was resized (topRow: the top visible row before): the selection is scrolled into
    // view, and a grid showing more rows than the page holds is filled again from that row.
    void onResized(int topRow);
    int lastDurationMs() const { return m_lastMs; }

    // The quick filter: each change of the field builds the condition and, when it differs from
    // the one applied, starts the timer; the timer reloads with the field and the grid disabled
    // and colours the field light red when a condition finds nothing.
    void watchSearch(QLineEdit* edit, QTimer* timer, bool withHolder, std::function<void()> reload);
    void onSearchChanged();
    void onSearchTimer();
    // An empty field without a condition (on every showing).
    void resetSearch();
    const PickerFilter& filter() const { return m_filter; }
    const paging::PagedWindow& paging() const { return m_paging; }

private:
    bool load(const paging::PageRequest& request, const QString& selectKey);
    int visibleRows() const;

    ui::StringGrid* m_grid;
    QLineEdit* m_edit = nullptr;
    QTimer* m_timer = nullptr;
    bool m_withHolder = false;
    std::function<void()> m_reload;
    PickerFilter m_filter;
    paging::PagedWindow m_paging{100};
    int m_lastMs = 0;
    bool m_loading = false;
};

} // namespace vessar::keys
