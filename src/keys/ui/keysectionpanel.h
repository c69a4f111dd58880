#pragma once
// "Ключи" (main panel panel2_2, section 9): the key table AdvStringGrid5 over the key directory,
// one page of 100 rows at a time under a type filter, a quick search, a key range and a sort
// column, with the jump to a key and the export to a workbook; the key card below it (KeyCard).
// The page arithmetic is the paged-window controller's; the reads are keytablequery.h's.
#include "keys/keygroup.h"
#include "keys/keytablequery.h"
#include "platform/paging/pagedwindow.h"

#include <QDateTime>
#include <QVector>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::keys {

class KeyCard;
class KeyRangeDialog;

// Table columns.
enum KeyColumn {
    ColTick = 0, ColUid = 1, ColKey = 2, ColExpiry = 3, ColBlocked = 4, ColIssued = 5, ColHolder = 6, ColComment = 7,
    ColLimit = 8, ColExpt = 9, ColSystem = 10, ColHolderId = 11, ColGuest = 12, ColRepeat = 13, ColScheme = 14,
    ColExtCode = 15, KeyColumnCount = 16
};

class KeySectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit KeySectionPanel(QWidget* parent = nullptr);
    ~KeySectionPanel() override;

    // The section loader: the edit page, filters and search cleared, sort by key ascending, rows
    // 1-100 with the first row selected.
    void OpenSection();

    // Loads one page (fast_update_keytable): `selectId` is the key to select when it is on the page.
    void LoadPage(const vessar::paging::PageRequest& request, std::optional<qint64> selectId = std::nullopt);
    // Rows 1-100 under the current conditions, the first row on top.
    void LoadFirstPage();
    // The page loaded now again, selecting the key (after a save).
    void ReloadCurrentPage(std::optional<qint64> selectId);
    // fast_keytable_jumpto: filters and search cleared, sort by key, the page of the key opened
    // with the key selected; "Ключ №... не найден!" when it is not in the directory.
    void JumpToKey(const QString& keyText);
    // update_keytable: every key under the type filter and range at once (no search, no paging),
    // the key with this stored id text selected.
    void UpdateKeyTable(const QString& keyIdText);

    // The id of a grid row's key (0 when none).
    qint64 RowKeyId(int row) const;
    // The group-processing entry of a grid row as the table shows it (key 0 when none).
    SelectedKey RowEntry(int row) const;
    const vessar::paging::PagedWindow& Paging() const { return m_paging; }
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_sortDescending; }
    KeyTableFilter Filter() const;
    // The statement text of the last count (the grid's help keyword).
    QString LastCountStatement() const { return m_lastCount; }
    int VisibleRows() const;

    // Handlers.
    void onTypeFilterChanged();
    void onApplySearch();
    void onRange();
    void onJump();
    void onExport();
    void onHeaderClicked(int col);
    bool onRowChanging(int newRow);
    void onHome();
    void onEnd();
    // topRow: the top visible row before the resize.
    void onResized(int topRow);

    // Where the panel shows its dialogs (tests replace it): the range dialog is run and answers
    // with its exec() result.
    std::function<int(QDialog*)> runDialog;
    // The time the expiry tint is judged against.
    std::function<QDateTime()> now;

    ui::StringGrid* keyGrid;
    QComboBox* typeFilterCombo;
    QLineEdit* searchEdit;
    QComboBox* searchFieldCombo;
    QToolButton* searchButton;
    QToolButton* rangeButton;
    QToolButton* jumpButton;
    QToolButton* exportButton;
    QLabel* footerLabel;
    QLabel* durationLabel;
    KeyCard* card;
    KeyRangeDialog* rangeDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resetFilters();
    void fillRow(int row, const KeyListRow& key, const QDateTime& at);
    void showFooter();
    void showSortIndicator();
    void runStep(const vessar::paging::Step& step);
    void finishLoad(qint64 started);

    vessar::paging::PagedWindow m_paging{100};
    QVector<qint64> m_rowIds; // the key of each grid row (index 0: header)
    QVector<SelectedKey> m_rowEntries; // the same rows as group processing ticks them
    int m_sortColumn = 2;
    bool m_sortDescending = false;
    QString m_searchKeyword;
    QString m_rangeKeyword;
    QString m_lastCount;
    int m_lastDurationMs = 0;
    bool m_loading = false;
};

} // namespace vessar::keys
