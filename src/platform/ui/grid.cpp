/*
 * Shows rows of text in a Qt table view, with ticks, colours, sorting and column widths that
 * follow the content. Callers number rows from 1 with row 0 as the header, while the model behind
 * the view numbers data rows from 0, so the two meet through a shift by one. A setter changes a
 * GridRow and then announces it through cellChanged or rowChanged; between BeginUpdate and its
 * matching EndUpdate those stay silent, and one announcement for the whole table follows. Model
 * signals lead to scheduleFit, which gathers requests and measures the columns later in one pass.
 * Selection signals, resets and removals lead to rowChanged, which goes out only when the row
 * number differs from the last one reported.
 */
#include "platform/ui/grid.h"

#include "platform/text/russiancompare.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QDateTime>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QFont>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace vessar::ui {

namespace {

// One bit each, so a cell's state fits a byte: a ticked bold cell has 4 | 8 | 16 = 28. The tick
// bits of the first 64 columns are not stored in this form but put together by GridRow::flags.
enum CellFlag : quint8 { HasBg = 1, HasFg = 2, HasCheck = 4, Checked = 8, Bold = 16, Italic = 32 };

// What a cell shows besides its text.
struct CellLook {
    // Read only while HasBg (or HasFg for the next field) is set; 0 is itself a colour value and
    // cannot stand for "none".
    QRgb bg = 0;
    QRgb fg = 0;
    quint8 flags = 0;
};

// One data row, built for lists of a hundred thousand rows: the texts stay the list they were
// given in (a bulk fill shares the caller's lists and copies nothing; texts past the list's end
// are empty), looks are made only for rows that have one, and the ticks of the first 64 columns
// are two bit masks, so a tick on every row costs no memory of its own.
struct GridRow {
    QStringList text;
    std::vector<CellLook> look;    // empty, or one per column
    quint64 hasTick = 0, ticked = 0; // columns 0..63; the others keep their tick in `look`

    static constexpr int kMaskedTicks = 64;

    // The reference points into the row's own list or to the shared empty text, so it must not be
    // kept across a change of the row. A negative column is not checked here; the callers check
    // the range.
    const QString& textAt(int col) const
    {
        static const QString empty;
        return col < text.size() ? text.at(col) : empty;
    }
    void setText(int col, const QString& t)
    {
        if (col >= text.size()) {
            // A text past the end reads as empty already, so the list neither grows nor separates
            // from the one it shares.
            if (t.isEmpty())
                return;
            // The gap fills with empty texts: with 2 texts, setting column 4 makes the list 5 long
            // and leaves columns 2 and 3 empty.
            text.resize(col + 1);
        }
        // Writing through the non-const operator detaches a shared list first, so the caller's
        // copy keeps its old text.
        text[col] = t;
    }
    // Joins the two places a tick may be kept. The look is indexed unchecked, which relies on
    // `look` being empty or as long as the column count.
    quint8 flags(int col) const
    {
        quint8 f = look.empty() ? quint8(0) : look[size_t(col)].flags;
        if (col < kMaskedTicks) {
            // The one must be 64 bits wide before the shift; a plain int could not hold the bit of
            // column 40.
            const quint64 bit = quint64(1) << col;
            f |= (hasTick & bit ? HasCheck : 0) | (ticked & bit ? Checked : 0);
        }
        return f;
    }
    // The first look of a row makes entries for all its columns at once, which keeps the rule that
    // the vector is empty or complete. The reference lasts until the vector is resized.
    CellLook& lookAt(int col, int cols)
    {
        if (look.empty())
            look.resize(size_t(cols));
        return look[size_t(col)];
    }
    void setTick(int col, int cols, bool has, bool on)
    {
        // A cell without a box cannot be ticked, so removing the box also clears its state.
        on = on && has;
        if (col < kMaskedTicks) {
            const quint64 bit = quint64(1) << col;
            // Column 3 has the bit 8: giving it a box ors 8 into the mask, taking the box away
            // clears that bit and leaves the other columns alone.
            hasTick = has ? hasTick | bit : hasTick & ~bit;
            ticked = on ? ticked | bit : ticked & ~bit;
        } else if (has || !look.empty()) {
            // Reached for columns from 64 on, and only when a box is added or the row has looks
            // already; taking a box from a row without looks allocates nothing.
            CellLook& l = lookAt(col, cols);
            // Both tick bits are cleared and set anew, while the colour and font bits of the cell
            // stay.
            l.flags = quint8((l.flags & ~(HasCheck | Checked)) | (has ? HasCheck : 0) | (on ? Checked : 0));
        }
    }
    // Fewer columns: what lay past them is dropped.
    void truncate(int cols)
    {
        // Only a longer list is cut; resizing a shorter one would lengthen it and detach it from
        // the list it shares for nothing.
        if (text.size() > cols)
            text.resize(cols);
        if (!look.empty())
            look.resize(size_t(cols));
        // With 64 or more columns the masks lose nothing, and a shift by 64 would be undefined.
        if (cols < kMaskedTicks) {
            // For 3 columns this is 8 - 1 = 7, the bits of columns 0 to 2; for no columns it is 0
            // and all ticks go.
            const quint64 keep = (quint64(1) << cols) - 1;
            hasTick &= keep;
            ticked &= keep;
        }
    }
};

// The value a cell sorts by: numbers and dates sort by value; texts that are not a number or a
// date sort before all that are, among themselves by text.
struct SortKey {
    // Set when the text was read as a number or a date. Text sorting leaves it false, so those
    // keys compare by text alone.
    bool valued = false;
    double value = 0;
    QString text;
    // Whole numbers compare exactly: key numbers up to 2^64 - 1 differ where doubles do not.
    bool whole = false;
    bool negative = false;
    // The digits without the sign; it and `negative` count in a comparison only when `whole` is
    // set on both keys.
    quint64 magnitude = 0;
};

// Takes spaces and no-break spaces as digit grouping and a comma as the decimal mark: "1 234,5"
// gives 1234.5. `ok` must point to a bool, as it is read back here.
double parseNumber(const QString& s, bool* ok)
{
    QString t = s.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const double v = t.toDouble(ok);
    if (!std::isfinite(v))
        *ok = false;
    return *ok ? v : 0.0;
}

// Tries the formats in turn and takes the first that gives a valid date. A format has to match the
// whole trimmed text, so a date with an unreadable tail is not taken as the date alone. An empty
// or unreadable text gives an invalid QDateTime.
QDateTime parseDate(const QString& s)
{
    static const char* const formats[] = {
        "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy H:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy H:mm", "dd.MM.yyyy",
        "d.M.yyyy H:mm:ss",    "d.M.yyyy H:mm",      "d.M.yyyy",         "dd.MM.yy",        "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
    const QString t = s.trimmed();
    if (t.isEmpty())
        return {};
    for (const char* f : formats) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Reads a text once into the form compareKeys needs. The text itself is always kept: it orders
// cells that have no value and settles equal values.
SortKey makeKey(SortType type, const QString& s)
{
    SortKey k;
    k.text = s;
    if (type == SortType::Number) {
        bool ok = false;
        k.value = parseNumber(s, &ok);
        k.valued = ok;
        // The whole number is read from the digits, not from the double, which would have rounded
        // a long key number. The comma is left in, so "12,5" does not pass as whole.
        QString t = s.trimmed();
        t.remove(QLatin1Char(' '));
        t.remove(QChar(0x00A0));
        k.negative = t.startsWith(QLatin1Char('-'));
        if (ok)
            k.magnitude = t.mid(k.negative ? 1 : 0).toULongLong(&k.whole);
    } else if (type == SortType::Date) {
        const QDateTime d = parseDate(s);
        if (d.isValid()) {
            k.valued = true;
            // Milliseconds since the epoch put dates on a number line; a date without a time
            // stands at its midnight.
            k.value = double(d.toMSecsSinceEpoch());
        }
    }
    return k;
}

// Compares in steps: cells without a value first, then whole numbers exactly, then values as
// doubles, and last the texts, so that "5" and "5,0", equal in value, still have a fixed order.
int compareKeys(const SortKey& a, const SortKey& b)
{
    if (a.valued != b.valued)
        return a.valued ? 1 : -1;
    if (a.valued && a.whole && b.whole && (a.negative != b.negative || a.magnitude != b.magnitude)) {
        if (a.negative != b.negative)
            return a.negative ? -1 : 1;
        // Among negative numbers the larger magnitude is the smaller value, hence the flip: for -7
        // and -3, 7 < 3 is false, differs from `negative` being true, and gives -1, so -7 comes
        // first.
        return (a.magnitude < b.magnitude) != a.negative ? -1 : 1;
    }
    if (a.valued && a.value != b.value)
        return a.value < b.value ? -1 : 1;
    // Names in the Russian reader's order: case-blind, Ё with Е.
    return vessar::text::RussianCompare(a.text, b.text);
}

} // namespace

// The grid's data: the header titles and one GridRow per data row. Model row i is grid row i + 1.
class GridModel : public QAbstractTableModel {
public:
    // The grid is the model's parent too, so Qt deletes the model with it.
    GridModel(StringGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols; }

    // Answers the view from the GridRow. An empty variant means "nothing special", and the view
    // then draws the cell in its default way.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const GridRow& r = rows[size_t(index.row())];
        const int col = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return r.textAt(col);
        case Qt::CheckStateRole: {
            const quint8 flags = r.flags(col);
            if (flags & HasCheck)
                return (flags & Checked) ? Qt::Checked : Qt::Unchecked;
            // No value at all, as opposed to Qt::Unchecked, keeps the view from drawing an empty
            // box in cells without a tick.
            return {};
        }
        case Qt::BackgroundRole:
            if (!r.look.empty() && (r.look[size_t(col)].flags & HasBg))
                return QBrush(QColor::fromRgba(r.look[size_t(col)].bg));
            return {};
        case Qt::ForegroundRole:
            if (!r.look.empty() && (r.look[size_t(col)].flags & HasFg))
                return QBrush(QColor::fromRgba(r.look[size_t(col)].fg));
            return {};
        case Qt::FontRole: {
            // Bold and italic are kept only in the look, never in the tick masks, so the look is
            // read directly.
            const quint8 flags = r.look.empty() ? quint8(0) : r.look[size_t(col)].flags;
            if (flags & (Bold | Italic)) {
                // Built from the grid's present font on each call, so styled cells follow a later
                // change of the grid's font or size.
                QFont f = m_grid->font();
                f.setBold(flags & Bold);
                f.setItalic(flags & Italic);
                return f;
            }
            return {};
        }
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The guard is asked whenever the flags are read, not just on a click, and gets the column
        // and the grid row (model row + 1). A refusal leaves the box visible but not clickable.
        if ((rows[size_t(index.row())].flags(index.column()) & HasCheck) && (!guard || guard(index.column(), index.row() + 1)))
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Only the operator's tick reaches here (the view's check box); text is set through
        // the grid's own calls.
        if (!index.isValid() || role != Qt::CheckStateRole)
            return false;
        GridRow& r = rows[size_t(index.row())];
        const int col = index.column(), row = index.row() + 1;
        const quint8 flags = r.flags(col);
        if (!(flags & HasCheck))
            return false;
        // Asked again at the change itself, since a caller of setData need not have looked at the
        // flags.
        if (guard && !guard(col, row))
            return false;
        const bool state = value.toInt() == Qt::Checked;
        // A tick that is in the wanted state counts as done and sends no signals.
        if (bool(flags & Checked) == state)
            return true;
        r.setTick(col, cols, true, state);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        // Sent from here alone, so it tells of ticks set through the view; SetCheckBoxState and
        // AddCheckBox change a tick without it.
        emit m_grid->checkBoxToggled(col, row, state);
        return true;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // Row headings and columns out of range go to the base class; past this check `section` is
        // a valid index into `header`.
        if (o != Qt::Horizontal || section < 0 || section >= cols)
            return QAbstractTableModel::headerData(section, o, role);
        if (role == Qt::DisplayRole)
            return header[section];
        if (role == Qt::DecorationRole) {
            const auto it = headerIcons.find(section);
            return it == headerIcons.end() ? QVariant() : QVariant(it.value());
        }
        return {};
    }

    // --- mutation used by the grid ---
    bool validCell(int col, int row) const { return col >= 0 && col < cols && row >= 0 && row <= int(rows.size()); }

    // The data row of a cell, or null outside the data rows and columns.
    GridRow* rowAt(int col, int row)
    {
        // Row 0 gives null too: the header has no GridRow, and callers that accept it handle it
        // before they come here.
        if (col < 0 || col >= cols || row < 1 || row > int(rows.size()))
            return nullptr;
        // The pointer holds only until rows are added, removed or sorted, as the vector then moves
        // its elements.
        return &rows[size_t(row - 1)];
    }
    const GridRow* rowAt(int col, int row) const { return const_cast<GridModel*>(this)->rowAt(col, row); }

    // Tells the view of one changed cell, with row 0 as the header. During a bulk update nothing
    // is sent; EndUpdate makes up for it through allChanged.
    void cellChanged(int col, int row)
    {
        if (quiet)
            return;
        if (row == 0) {
            emit headerDataChanged(Qt::Horizontal, col, col);
        } else {
            const QModelIndex i = index(row - 1, col);
            emit dataChanged(i, i);
        }
    }

    void rowChanged(int row)
    {
        // Without columns there is no valid index to name in the signal.
        if (quiet || row < 1 || row > int(rows.size()) || cols == 0)
            return;
        emit dataChanged(index(row - 1, 0), index(row - 1, cols - 1));
    }

    // Does not look at `quiet`; EndUpdate clears that flag first, so that repeated requests to the
    // view's side are let through again.
    void allChanged()
    {
        if (cols == 0)
            return;
        emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
        if (!rows.empty())
            emit dataChanged(index(0, 0), index(int(rows.size()) - 1, cols - 1));
    }

    // Adds blank rows at the end or drops the last ones; the rows that stay keep their content.
    void setDataRows(int n)
    {
        const int cur = int(rows.size());
        if (n > cur) {
            // Qt wants the change announced before it happens, with both ends included: going from
            // 3 rows to 5 announces rows 3 to 4.
            beginInsertRows({}, cur, n - 1);
            rows.resize(size_t(n));
            endInsertRows();
        } else if (n < cur) {
            beginRemoveRows({}, n, cur - 1);
            rows.resize(size_t(n));
            endRemoveRows();
        }
    }

    void setCols(int n)
    {
        if (n > cols) {
            beginInsertColumns({}, cols, n - 1);
            cols = n;
            header.resize(n);
            sortTypes.resize(size_t(n), SortType::None);
            // Looks must grow with the columns, since they are indexed unchecked. Texts need not:
            // a list shorter than the column count reads as empty past its end.
            for (GridRow& r : rows)
                if (!r.look.empty())
                    r.look.resize(size_t(n));
            endInsertColumns();
        } else if (n < cols) {
            beginRemoveColumns({}, n, cols - 1);
            cols = n;
            header.resize(n);
            sortTypes.resize(size_t(n));
            for (GridRow& r : rows)
                r.truncate(n);
            // Icons of dropped columns go as well, or they would show up again on new columns with
            // the same numbers.
            for (auto it = headerIcons.begin(); it != headerIcons.end();)
                it = it.key() >= n ? headerIcons.erase(it) : std::next(it);
            endRemoveColumns();
        }
    }

    // A row's texts from a list given whole: the list is kept as it is (shared, not copied)
    // unless it runs past the last column.
    void setRowTexts(GridRow& r, const QStringList& cells) const
    {
        // Only the texts are replaced; ticks and looks of the row stay. With 3 columns and 5 cells
        // the first 3 cells are kept.
        r.text = cells.size() > cols ? cells.first(cols) : cells;
    }

    // `at` may equal the row count, which appends. `count` must be at least 1, since the announced
    // range would otherwise end before it starts.
    void insertDataRows(int at, int count) // at: model row
    {
        beginInsertRows({}, at, at + count - 1);
        rows.insert(rows.begin() + at, size_t(count), GridRow());
        endInsertRows();
    }

    // The range must lie inside the rows and not be empty; RemoveRows clips it before the call.
    void removeDataRows(int at, int count)
    {
        beginRemoveRows({}, at, at + count - 1);
        rows.erase(rows.begin() + at, rows.begin() + at + count);
        endRemoveRows();
    }

    void clearRows()
    {
        // Clearing an empty grid sends no reset, and so causes no new fitting of the columns.
        if (rows.empty())
            return;
        beginResetModel();
        rows.clear();
        endResetModel();
    }

    // Orders the row numbers first and moves the rows once afterwards, then carries the view's
    // indexes over to the new places.
    void sortRows(int col, Qt::SortOrder order)
    {
        // A column without a sort type can still be sorted by a direct call, and then goes by
        // text.
        const SortType type = sortTypes[size_t(col)] == SortType::None ? SortType::Text : sortTypes[size_t(col)];
        const size_t n = rows.size();
        if (n < 2)
            return;
        // Each text is read into a key once per row, not anew in each of the many comparisons.
        std::vector<SortKey> keys;
        keys.reserve(n);
        for (const GridRow& r : rows)
            keys.push_back(makeKey(type, r.textAt(col)));
        std::vector<int> perm(n);
        std::iota(perm.begin(), perm.end(), 0);
        // Descending asks for c > 0 and does not reverse an ascending result, so rows with equal
        // keys keep their present order in both directions.
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            const int c = compareKeys(keys[size_t(a)], keys[size_t(b)]);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });

        // Must come before any row moves: the view saves its selection as persistent indexes at
        // this signal.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newPos(n);
        std::vector<GridRow> sorted;
        sorted.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            // The inverse of `perm`, from the old place to the new. Texts "b", "c", "a" sorted
            // ascending give perm {2, 0, 1}, and newPos becomes {1, 2, 0}: "b" moves to 1, "c" to
            // 2, "a" to 0.
            newPos[size_t(perm[i])] = int(i);
            sorted.push_back(std::move(rows[size_t(perm[i])]));
        }
        rows.swap(sorted);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        // With the persistent indexes moved along, the current cell and the selection stay on the
        // same data, though its row number may have changed.
        for (const QModelIndex& i : from)
            to << index(newPos[size_t(i.row())], i.column());
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    StringGrid* m_grid;
    std::vector<GridRow> rows;
    // Has one title per column, as sortTypes has one entry; setCols resizes both together with
    // `cols`.
    QStringList header;
    int cols = 0;
    QHash<int, QIcon> headerIcons;
    std::vector<SortType> sortTypes;
    // Gets the column and the grid row and returns whether the operator may change that tick; when
    // empty, every tick may be changed.
    std::function<bool(int, int)> guard;
    // Holds back the change signals of cells and rows. Signals for inserted, removed or reset rows
    // go out regardless, as the view must know its row count at all times.
    bool quiet = false;
};

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), m_model(new GridModel(this))
{
    // Comes before the connections below, because setModel creates the selection model they attach
    // to.
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { emit cellClicked(i.column(), i.row() + 1); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit cellDoubleClicked(i.column(), i.row() + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &StringGrid::onHeaderClicked);
    // Row() depends on both the selection and the current cell, so both signals are heard;
    // emitRowChangedIfNeeded drops the doubles.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emitRowChangedIfNeeded(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emitRowChangedIfNeeded(); });
    // A reset empties the selection model without its own signals, so the loss of the row would
    // pass unnoticed.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { emitRowChangedIfNeeded(); });
    // Removing a row above the current one shifts its number, although the selection itself did
    // not change.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { emitRowChangedIfNeeded(); });

    // Column sizing follows the data: replaced rows size every column afresh, added or changed
    // rows only widen.
    // Replaced rows: a clear, a new row count (SetRowCount), the first rows of an empty grid.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { scheduleFit(Fit::Full); });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, [this] { scheduleFit(Fit::Full); });
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, [this] { scheduleFit(Fit::Full); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // As many rows inserted as there are now means the grid was empty before: rows 0 to 4 in a
        // grid of 5 size the columns afresh, while 1 row added to 100 can only widen them.
        scheduleFit(last - first + 1 == m_model->rowCount() ? Fit::Full : Fit::Grow, first, last);
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleFit(Fit::Grow); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // A change of many rows (the end of a bulk update) counts by the rows in view.
        if (to.row() - from.row() > 200)
            scheduleFit(Fit::Grow);
        else
            scheduleFit(Fit::Grow, from.row(), to.row());
    });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this] { scheduleFit(Fit::Grow); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { scheduleFit(Fit::Grow); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int) {
        // A border the operator drags keeps its width from then on.
        if (m_headerPressed && !m_fitting && !m_keptCols.contains(col))
            m_keptCols << col;
    });
    // Mouse events of the header arrive at its viewport, not at the header itself; eventFilter
    // takes m_headerPressed from them.
    horizontalHeader()->viewport()->installEventFilter(this);
    // Rows scrolled into view may need more room.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleFit(Fit::Grow); });
}

StringGrid::~StringGrid() = default;

// --- size ---------------------------------------------------------------------------------

int StringGrid::RowCount() const { return int(m_model->rows.size()) + 1; }
// The count includes the header row: 5 means 4 data rows, and 1 or less leaves only the header.
void StringGrid::SetRowCount(int rows)
{
    m_model->setDataRows(std::max(rows, 1) - 1);
    // Asked for even when the count stays the same and the model sends no signal.
    scheduleFit(Fit::Full); // a new row count is a new list
}
int StringGrid::ColCount() const { return m_model->cols; }
void StringGrid::SetColCount(int cols) { m_model->setCols(std::max(cols, 0)); }

// --- cells --------------------------------------------------------------------------------

QString StringGrid::Cells(int col, int row) const
{
    if (row == 0)
        return col >= 0 && col < m_model->cols ? m_model->header[col] : QString();
    const GridRow* r = m_model->rowAt(col, row);
    // Reading outside the grid quietly gives an empty text, whereas SetCells logs a warning.
    return r ? r->textAt(col) : QString();
}

void StringGrid::SetCells(int col, int row, const QString& text)
{
    if (row == 0) {
        if (col < 0 || col >= m_model->cols) {
            qWarning("StringGrid %s: header cell %d out of range", qPrintable(objectName()), col);
            return;
        }
        m_model->header[col] = text;
        m_model->cellChanged(col, 0);
        return;
    }
    GridRow* r = m_model->rowAt(col, row);
    if (!r) {
        qWarning("StringGrid %s: cell (%d,%d) out of range", qPrintable(objectName()), col, row);
        return;
    }
    r->setText(col, text);
    m_model->cellChanged(col, row);
}

QStringList StringGrid::RowCells(int row) const
{
    // A row with a text for every column is returned as its shared list, with no copying; other
    // rows are built below and padded, so the result has as many entries as there are columns.
    if (row >= 1 && row < RowCount() && m_model->rows[size_t(row - 1)].text.size() == m_model->cols)
        return m_model->rows[size_t(row - 1)].text;
    QStringList out;
    out.reserve(m_model->cols);
    for (int c = 0; c < m_model->cols; ++c)
        out << Cells(c, row);
    return out;
}

void StringGrid::SetRowCells(int row, const QStringList& cells)
{
    if (row == 0) {
        for (int c = 0; c < m_model->cols; ++c)
            m_model->header[c] = c < cells.size() ? cells[c] : QString();
        // One signal covers all titles, so `quiet` is checked here and not through cellChanged.
        if (!m_model->quiet && m_model->cols > 0)
            emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->cols - 1);
        return;
    }
    if (row < 1 || row >= RowCount())
        return;
    m_model->setRowTexts(m_model->rows[size_t(row - 1)], cells);
    m_model->rowChanged(row);
}

// Adds columns when there are more titles than columns but never removes any; columns without a
// title get an empty one.
void StringGrid::SetHeaders(const QStringList& titles)
{
    if (titles.size() > m_model->cols)
        SetColCount(int(titles.size()));
    SetRowCells(0, titles);
}

void StringGrid::SetHeaderIcon(int col, const QIcon& icon)
{
    if (col < 0 || col >= m_model->cols)
        return;
    if (icon.isNull())
        m_model->headerIcons.remove(col);
    else
        m_model->headerIcons.insert(col, icon);
    m_model->cellChanged(col, 0);
}

// Returns the grid row of the first match from the top, or -1. Searching for an empty text also
// finds rows whose list ends before the column.
int StringGrid::FindRow(int col, const QString& text, Qt::CaseSensitivity cs) const
{
    if (col < 0 || col >= m_model->cols)
        return -1;
    for (size_t i = 0; i < m_model->rows.size(); ++i)
        if (QString::compare(m_model->rows[i].textAt(col), text, cs) == 0)
            return int(i) + 1;
    return -1;
}

// --- rows ---------------------------------------------------------------------------------

int StringGrid::AddRow(const QStringList& cells)
{
    // The row count before the insertion is the new row's number: with 3 data rows it is 4, which
    // is model row 3.
    const int row = RowCount();
    m_model->insertDataRows(row - 1, 1);
    if (!cells.isEmpty()) {
        m_model->setRowTexts(m_model->rows.back(), cells);
        // The insertion was announced while the row was still blank, so its texts need a signal of
        // their own to be drawn and measured.
        m_model->rowChanged(row);
    }
    return row;
}

void StringGrid::InsertRows(int row, int count)
{
    // `row` may be RowCount(), which adds the rows at the end; row 0 is refused, so the header
    // stays on top.
    if (count <= 0 || row < 1 || row > RowCount())
        return;
    m_model->insertDataRows(row - 1, count);
}

void StringGrid::RemoveRows(int row, int count)
{
    if (row < 1 || row >= RowCount())
        return;
    // Clips to the rows that exist: with RowCount() 10, removing 5 from row 8 gives min(5, 10 - 8)
    // = 2, rows 8 and 9.
    count = std::min(count, RowCount() - row);
    if (count <= 0)
        return;
    m_model->removeDataRows(row - 1, count);
}

void StringGrid::Clear() { m_model->clearRows(); }

// --- columns ------------------------------------------------------------------------------

void StringGrid::HideColumn(int col)
{
    if (col >= 0 && col < m_model->cols)
        setColumnHidden(col, true);
}

void StringGrid::UnHideColumn(int col)
{
    if (col >= 0 && col < m_model->cols && isColumnHidden(col)) {
        setColumnHidden(col, false);
        // Fitting skips hidden columns, so the width may be out of date by the time the column
        // shows again.
        scheduleFit(Fit::Grow);
    }
}

bool StringGrid::IsHiddenColumn(int col) const { return isColumnHidden(col); }

QList<int> StringGrid::VisibleColumns() const
{
    QList<int> out;
    const QHeaderView* h = horizontalHeader();
    for (int v = 0; v < m_model->cols; ++v) {
        // Walks the places on screen and translates each into a column number, so the list follows
        // the display order: columns shown as 2, 0, 1 with 0 hidden give {2, 1}.
        const int logical = h->logicalIndex(v);
        if (logical >= 0 && !h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

int StringGrid::ColWidths(int col) const { return columnWidth(col); }
// Sets the width once; with automatic fitting on, a later fit may change it. KeepColWidth takes
// the column out of fitting.
void StringGrid::SetColWidth(int col, int width)
{
    if (col >= 0 && col < m_model->cols)
        setColumnWidth(col, width);
}
void StringGrid::SetStretchLastColumn(bool on) { horizontalHeader()->setStretchLastSection(on); }

void StringGrid::KeepColWidth(int col, int width)
{
    if (col < 0 || col >= m_model->cols)
        return;
    if (!m_keptCols.contains(col))
        m_keptCols << col;
    setColumnWidth(col, width);
}

bool StringGrid::IsColWidthKept(int col) const { return m_keptCols.contains(col); }

void StringGrid::SetAutoFitColumns(bool on)
{
    // Switching it off stops new requests and leaves the widths as they are; FitColumns still
    // works, as it does not go through scheduleFit.
    m_autoFit = on;
    if (on)
        scheduleFit(Fit::Full);
}

// The widest a column gets from its cells alone: at an average character of 7 pixels it is 280, at
// 5 pixels the floor of 240 holds.
int StringGrid::ColumnCap() const { return std::max(240, fontMetrics().averageCharWidth() * 40); }

// Lets the style measure the title with its icon and sort mark, so the margins match what is
// drawn.
int StringGrid::HeaderWidthNeeded(int col) const
{
    if (col < 0 || col >= m_model->cols)
        return 0;
    const QHeaderView* h = horizontalHeader();
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.orientation = Qt::Horizontal;
    opt.section = col;
    opt.text = m_model->header[col];
    opt.icon = m_model->headerIcons.value(col);
    opt.fontMetrics = h->fontMetrics();
    // Room for the sort mark where it shows or may show after a click on the title.
    const bool marked = h->isSortIndicatorShown() && h->sortIndicatorSection() == col;
    const bool sortable = m_sortOnClick && ColumnSortType(col) != SortType::None;
    opt.sortIndicator = marked || sortable ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
}

int StringGrid::cellWidthNeeded(const QModelIndex& index) const
{
    QStyleOptionViewItem opt;
    const_cast<StringGrid*>(this)->initViewItemOption(&opt);
    const QAbstractItemDelegate* d = itemDelegateForIndex(index);
    // The grid line is drawn inside the column's width and takes one pixel from the text.
    return d ? d->sizeHint(opt, index).width() + (showGrid() ? 1 : 0) : 0;
}

// Measures at once and drops what was pending. A queued call that still arrives finds Fit::None
// and does nothing.
void StringGrid::FitColumns()
{
    m_fitKind = Fit::None;
    m_fitViewRows = false;
    m_fitFirst = m_fitLast = -1;
    fitColumns(true, -1, -1);
}

// Gathers requests until the queued call runs. A full fit outweighs a growing one; a growing one
// names a row range, or the rows in view when no range is given.
void StringGrid::scheduleFit(Fit kind, int firstRow, int lastRow)
{
    if (!m_autoFit)
        return;
    if (kind == Fit::Full) {
        m_fitKind = Fit::Full;
    } else {
        if (m_fitKind == Fit::None)
            m_fitKind = Fit::Grow;
        if (firstRow < 0) {
            m_fitViewRows = true;
        } else {
            // Ranges merge into one that spans them: rows 3 to 5 and row 40 become 3 to 40.
            m_fitFirst = m_fitFirst < 0 ? firstRow : std::min(m_fitFirst, firstRow);
            m_fitLast = std::max(m_fitLast, lastRow);
        }
    }
    // A call on its way will pick up what was just recorded, so a thousand changed cells lead to
    // one measuring.
    if (m_fitQueued)
        return;
    m_fitQueued = true;
    // Runs once control is back in the event loop, after the caller has finished its changes; Qt
    // drops the call if the grid is destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        m_fitQueued = false;
        if (isVisible() && !IsUpdating())
            runFit(); // a hidden grid is sized when it shows, an updating one at EndUpdate
    }, Qt::QueuedConnection);
}

void StringGrid::runFit()
{
    const Fit kind = m_fitKind;
    const bool viewRows = m_fitViewRows;
    const int first = m_fitFirst, last = m_fitLast;
    // The request is taken and cleared before the fitting, since new widths can scroll the view
    // and schedule another fit, which clearing afterwards would lose.
    m_fitKind = Fit::None;
    m_fitViewRows = false;
    m_fitFirst = m_fitLast = -1;
    if (kind == Fit::Full)
        fitColumns(true, -1, -1);
    else if (kind == Fit::Grow) {
        if (viewRows)
            fitColumns(false, -1, -1);
        if (first >= 0)
            fitColumns(false, first, last);
    }
}

// With `full` each column takes the width it needs, wider or narrower; without it columns only
// widen. Row numbers are model rows here, and a negative first row stands for the rows in view.
void StringGrid::fitColumns(bool full, int firstRow, int lastRow)
{
    const int rowCount = m_model->rowCount();
    if (firstRow < 0) {
        // The rows in view; before the grid is laid out, the first screenful.
        firstRow = std::max(0, rowAt(0));
        const int bottom = rowAt(viewport()->height() - 1);
        // No row at the bottom edge means the rows end above it or have no layout yet; then up to
        // 60 are taken: of 1000 rows starting at 0, the last is min(1000, 60) - 1 = 59.
        lastRow = bottom >= 0 ? bottom : std::min(rowCount, firstRow + 60) - 1;
    }
    // Rows may have been removed since the range was recorded.
    lastRow = std::min(lastRow, rowCount - 1);
    // Rows added far below the view do not count; neither do more than a few screenfuls at once.
    lastRow = std::min(lastRow, firstRow + 200);
    const int cap = ColumnCap();
    // Keeps the sectionResized handler from taking the widths set here for the operator's own.
    m_fitting = true;
    // Per column: the width its title and its capped cells take, and what its longest cell needs.
    std::vector<int> fitted(size_t(m_model->cols), -1), whole(size_t(m_model->cols), 0);
    for (int col = 0; col < m_model->cols; ++col) {
        // Such columns keep -1 in `fitted`, which also leaves them out when spare room is shared
        // below.
        if (isColumnHidden(col) || m_keptCols.contains(col))
            continue;
        int content = 0;
        for (int r = firstRow; r <= lastRow; ++r) {
            const GridRow& gr = m_model->rows[size_t(r)];
            if (gr.textAt(col).isEmpty() && !(gr.flags(col) & HasCheck))
                continue;
            content = std::max(content, cellWidthNeeded(m_model->index(r, col)));
        }
        // The cap holds for the cells only; a title longer than the cap still gets its full width.
        const int width = std::max(HeaderWidthNeeded(col), std::min(content, cap));
        fitted[size_t(col)] = width;
        whole[size_t(col)] = content;
        if (full ? width != columnWidth(col) : width > columnWidth(col))
            setColumnWidth(col, width);
    }
    // Room the columns leave in the grid goes to the capped ones, left to right, up to their
    // longest text: a long name shows whole where the grid has the space for it.
    const QHeaderView* h = horizontalHeader();
    int lastShown = -1;
    for (int v = h->count() - 1; v >= 0 && lastShown < 0; --v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            lastShown = h->logicalIndex(v);
    int room = viewport()->width();
    for (int v = 0; v < h->count(); ++v) {
        const int col = h->logicalIndex(v);
        if (h->isSectionHidden(col))
            continue;
        // A stretched last column counts with its own width, not with the room it fills.
        room -= col == lastShown && h->stretchLastSection() ? std::max(fitted[size_t(col)], 0) : columnWidth(col);
    }
    for (int v = 0; v < h->count() && room > 0; ++v) {
        const int col = h->logicalIndex(v);
        if (h->isSectionHidden(col) || fitted[size_t(col)] < 0 || (col == lastShown && h->stretchLastSection()))
            continue;
        // A column at a cap of 280 whose longest text needs 400 lacks 120; with 50 pixels of room
        // it gets 50, and nothing is left for the next. A column that shows its text whole gives
        // zero or less and is passed over.
        const int more = std::min(whole[size_t(col)] - columnWidth(col), room);
        if (more > 0) {
            setColumnWidth(col, columnWidth(col) + more);
            room -= more;
        }
    }
    m_fitting = false;
}

bool StringGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A text cut by its column shows whole in the tooltip.
        const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
        const QModelIndex i = indexAt(pos);
        if (i.isValid()) {
            const QString text = i.data(Qt::DisplayRole).toString();
            if (!text.isEmpty() && cellWidthNeeded(i) > columnWidth(i.column())) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, viewport(), visualRect(i));
                // Reports the event as handled, so the base class does not replace the tooltip.
                return true;
            }
        }
    }
    return QTableView::viewportEvent(event);
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Only noted; the event goes on to the header, which does the dragging. Width changes
        // between press and release count as the operator's.
        case QEvent::MouseButtonDblClick: m_headerPressed = true; break;
        case QEvent::MouseButtonRelease: m_headerPressed = false; break;
        case QEvent::ToolTip: {
            // A title cut by a width the operator chose shows whole in the tooltip.
            auto* help = static_cast<QHelpEvent*>(event);
            const int col = horizontalHeader()->logicalIndexAt(help->pos());
            if (col >= 0 && HeaderWidthNeeded(col) > columnWidth(col)) {
                QToolTip::showText(help->globalPos(), m_model->header[col], horizontalHeader()->viewport());
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void StringGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // runFit is not called while the grid is hidden, so showing it has to ask again.
    scheduleFit(Fit::Full);
}

void StringGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // More rows in view may need more room, and a wider grid has room for a capped column.
    if (event->size().height() > event->oldSize().height() || event->size().width() > event->oldSize().width())
        scheduleFit(Fit::Grow);
}

// --- tick cells ---------------------------------------------------------------------------

void StringGrid::AddCheckBox(int col, int row, bool state)
{
    GridRow* r = m_model->rowAt(col, row);
    if (!r)
        return;
    // A cell that has a box already gets the given state; the guard is not asked, as it concerns
    // the operator's clicks only.
    r->setTick(col, m_model->cols, true, state);
    m_model->cellChanged(col, row);
}

void StringGrid::RemoveCheckBox(int col, int row)
{
    GridRow* r = m_model->rowAt(col, row);
    if (!r)
        return;
    r->setTick(col, m_model->cols, false, false);
    m_model->cellChanged(col, row);
}

bool StringGrid::HasCheckBox(int col, int row) const
{
    const GridRow* r = m_model->rowAt(col, row);
    return r && (r->flags(col) & HasCheck);
}

bool StringGrid::GetCheckBoxState(int col, int row) const
{
    const GridRow* r = m_model->rowAt(col, row);
    return r && (r->flags(col) & Checked);
}

void StringGrid::SetCheckBoxState(int col, int row, bool state)
{
    GridRow* r = m_model->rowAt(col, row);
    // Changes an existing box only; it does not add one.
    if (!r || !(r->flags(col) & HasCheck))
        return;
    r->setTick(col, m_model->cols, true, state);
    m_model->cellChanged(col, row);
}

void StringGrid::SetCheckBoxGuard(std::function<bool(int, int)> guard) { m_model->guard = std::move(guard); }

// --- colours ------------------------------------------------------------------------------

namespace {
// Background (HasBg) or font (HasFg) colour of a cell; an invalid colour clears it.
void setColour(GridRow& r, int col, int cols, quint8 flag, const QColor& colour)
{
    // Clearing a colour in a row without looks has nothing to undo, so no looks are made for it.
    if (!colour.isValid() && r.look.empty())
        return;
    CellLook& l = r.lookAt(col, cols);
    if (colour.isValid()) {
        (flag == HasBg ? l.bg : l.fg) = colour.rgba();
        l.flags |= flag;
    } else {
        // The colour value stays behind, but without its flag it is not read.
        l.flags &= ~flag;
    }
}
} // namespace

void StringGrid::SetRowColor(int row, const QColor& background)
{
    if (row < 1 || row >= RowCount())
        return;
    // The colour is stored cell by cell, so columns added later do not take it over. The view
    // hears of the row once, after the loop.
    for (int c = 0; c < m_model->cols; ++c)
        setColour(m_model->rows[size_t(row - 1)], c, m_model->cols, HasBg, background);
    m_model->rowChanged(row);
}

void StringGrid::SetCellColor(int col, int row, const QColor& background)
{
    if (GridRow* r = m_model->rowAt(col, row)) {
        setColour(*r, col, m_model->cols, HasBg, background);
        m_model->cellChanged(col, row);
    }
}

QColor StringGrid::CellColor(int col, int row) const
{
    const GridRow* r = m_model->rowAt(col, row);
    if (!r || r->look.empty() || !(r->look[size_t(col)].flags & HasBg))
        return {};
    return QColor::fromRgba(r->look[size_t(col)].bg);
}

void StringGrid::SetRowFontColor(int row, const QColor& color)
{
    if (row < 1 || row >= RowCount())
        return;
    for (int c = 0; c < m_model->cols; ++c)
        setColour(m_model->rows[size_t(row - 1)], c, m_model->cols, HasFg, color);
    m_model->rowChanged(row);
}

void StringGrid::SetCellFontColor(int col, int row, const QColor& color)
{
    if (GridRow* r = m_model->rowAt(col, row)) {
        setColour(*r, col, m_model->cols, HasFg, color);
        m_model->cellChanged(col, row);
    }
}

QColor StringGrid::CellFontColor(int col, int row) const
{
    const GridRow* r = m_model->rowAt(col, row);
    if (!r || r->look.empty() || !(r->look[size_t(col)].flags & HasFg))
        return {};
    return QColor::fromRgba(r->look[size_t(col)].fg);
}

void StringGrid::SetCellFontStyle(int col, int row, bool bold, bool italic)
{
    if (GridRow* r = m_model->rowAt(col, row)) {
        // Plain text is what a row without looks shows anyway, so none are allocated.
        if (r->look.empty() && !bold && !italic)
            return;
        CellLook& l = r->lookAt(col, m_model->cols);
        // Both styles are set together: passing false clears a style that was set before.
        l.flags = quint8((l.flags & ~(Bold | Italic)) | (bold ? Bold : 0) | (italic ? Italic : 0));
        m_model->cellChanged(col, row);
    }
}

bool StringGrid::CellBold(int col, int row) const
{
    const GridRow* r = m_model->rowAt(col, row);
    return r && (r->flags(col) & Bold);
}

bool StringGrid::CellItalic(int col, int row) const
{
    const GridRow* r = m_model->rowAt(col, row);
    return r && (r->flags(col) & Italic);
}

// --- selection ----------------------------------------------------------------------------

void StringGrid::SetRowChangeGuard(std::function<bool(int)> guard) { m_rowGuard = std::move(guard); }

bool StringGrid::rowChangeAllowed(const QModelIndex& target)
{
    // The guard is asked only about a move to a different existing row; a click on empty space or
    // in the current row passes without it.
    if (!m_rowGuard || !target.isValid() || target.row() + 1 == Row())
        return true;
    return m_rowGuard(target.row() + 1);
}

QModelIndex StringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The base class only works out the target here; the view moves to whatever index is returned.
    const QModelIndex target = QTableView::moveCursor(action, modifiers);
    // A refused move keeps the current cell; the guard may have reloaded the rows meanwhile, so
    // the current cell is asked for afresh.
    return rowChangeAllowed(target) ? target : currentIndex();
}

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    if (!rowChangeAllowed(indexAt(event->position().toPoint()))) {
        // The press ends here before the base class sees it, so neither the selection nor the
        // current cell changes.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

// The current cell decides as long as its row is selected, otherwise the first selected row does;
// -1 means no row is selected.
int StringGrid::Row() const
{
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && selectionModel()->isRowSelected(cur.row(), {}))
        return cur.row() + 1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row() + 1;
}

// Does not ask the row guard, which covers keys and mouse only. A number outside the data rows,
// such as 0 or -1, clears the selection.
void StringGrid::SetRow(int row)
{
    if (row < 1 || row >= RowCount()) {
        selectionModel()->clear();
        return;
    }
    const QList<int> visible = VisibleColumns();
    // A shown column is chosen so that the current cell is not in a hidden one.
    const QModelIndex i = m_model->index(row - 1, visible.isEmpty() ? 0 : visible.first());
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

QList<int> StringGrid::SelectedRows() const
{
    QList<int> out;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        out << i.row() + 1;
    // The selection model lists rows by how they were selected, not from top to bottom.
    std::sort(out.begin(), out.end());
    return out;
}

void StringGrid::SetMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void StringGrid::emitRowChangedIfNeeded()
{
    const int row = Row();
    if (row != m_lastRow) {
        // Stored before the signal goes out, so a slot that moves the selection again is compared
        // with the row just reported.
        m_lastRow = row;
        emit rowChanged(row);
    }
}

// --- sorting ------------------------------------------------------------------------------

void StringGrid::SetSortOnHeaderClick(bool on) { m_sortOnClick = on; }

void StringGrid::SetColumnSortType(int col, SortType type)
{
    if (col >= 0 && col < m_model->cols)
        m_model->sortTypes[size_t(col)] = type;
}

SortType StringGrid::ColumnSortType(int col) const
{
    return col >= 0 && col < m_model->cols ? m_model->sortTypes[size_t(col)] : SortType::None;
}

// Sorts the rows as they are now; rows added or changed afterwards are not put in order by it.
void StringGrid::SortByColumn(int col, Qt::SortOrder order)
{
    if (col < 0 || col >= m_model->cols)
        return;
    m_sortColumn = col;
    m_sortOrder = order;
    m_model->sortRows(col, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(col, order);
    scheduleFit(Fit::Grow); // the sort mark takes room in its title
}

void StringGrid::ClearSortIndicator()
{
    // The rows stay in their sorted order; only the mark goes, and the next click on a sortable
    // title starts ascending.
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    horizontalHeader()->setSortIndicatorShown(false);
}

void StringGrid::onHeaderClicked(int col)
{
    // Sent before any sorting, so its slots still see the old row order.
    emit headerClicked(col);
    if (m_sortOnClick && ColumnSortType(col) != SortType::None) {
        // A second click on the column sorted ascending turns it around; any other click starts
        // ascending.
        const Qt::SortOrder order = (col == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                               : Qt::AscendingOrder;
        SortByColumn(col, order);
        return;
    }
    // The header flips its own indicator on a click; keep it showing the grid's real order.
    if (m_sortColumn >= 0)
        horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
    else
        horizontalHeader()->setSortIndicatorShown(false);
}

int StringGrid::CompareTexts(SortType type, const QString& a, const QString& b)
{
    // Uses the keys of sortRows, so the sign agrees with an ascending sort: as numbers "9" and
    // "10" give -1.
    return compareKeys(makeKey(type, a), makeKey(type, b));
}

// --- bulk updates -------------------------------------------------------------------------

void StringGrid::BeginUpdate()
{
    if (m_updateDepth++ == 0) {
        // Taken by the outermost call only; a nested one would record the state this function
        // itself set.
        m_updatesWereEnabled = updatesEnabled();
        setUpdatesEnabled(false);
        m_model->quiet = true;
    }
}

void StringGrid::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, which keeps the depth from going below
    // zero.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        m_model->quiet = false;
        m_model->allChanged();
        setUpdatesEnabled(m_updatesWereEnabled);
        // A fit whose queued call came during the update was skipped but is still recorded in
        // m_fitKind, and needs a new call to be carried out.
        if (m_fitKind != Fit::None && !m_fitQueued)
            scheduleFit(m_fitKind == Fit::Full ? Fit::Full : Fit::Grow);
    }
}

bool StringGrid::IsUpdating() const { return m_updateDepth > 0; }

} // namespace vessar::ui
