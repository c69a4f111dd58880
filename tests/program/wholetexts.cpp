/*
 * Compares the room each text has on screen with the room it takes at the widget's font and style,
 * and describes each one that falls short in a line. CutTexts walks a window's child widgets,
 * drops those out of sight and picks a check by class. The checks work out a shown and a needed
 * size in pixels and pass both to one Cut object, which counts and compares. That object refers to
 * the caller's list and counter, so it must not outlive the call. Sizes mean something once the
 * layout is done, so CutTextsOnceSettled repeats the walk while texts are still cut.
 */
#include "wholetexts.h"

#include "platform/ui/grid.h"
#include "platform/ui/windows.h"
#include "support/shellfixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {


// The part of `w` its parents leave in sight, in w's coordinates; inside a scrolled view its own
// rectangle (scrolling shows the rest).
QRect shownRect(const QWidget* w)
{
    QRect r = w->rect();
    QPoint offset;
    // After each step offset is the corner of w in the parent's coordinates, so the parent's
    // rectangle moved by -offset is in w's own. A widget 100 px wide at x = 60 in a parent 120 px
    // wide keeps 60 px.
    for (const QWidget* cur = w; !cur->isWindow() && cur->parentWidget(); cur = cur->parentWidget()) {
        const QWidget* parent = cur->parentWidget();
        // What lies outside a viewport can be scrolled to, so the climb ends there; what parents
        // inside the scrolled contents have clipped by then stays clipped.
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()); area && area->viewport() == parent)
            return r;
        offset += cur->pos();
        r = r.intersected(parent->rect().translated(-offset));
    }
    return r;
}

// Texts are measured as they are drawn, without the marks of the shortcut letters. The doubled
// ampersand stands for a real one, so it is parked as a control character while the single ones
// go: "R&&D &List" becomes "R&D List".
QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Gives the words a label shows, so that a report line holds no tags. Automatic format is settled
// with the same Qt test for rich text that a label relies on.
QString plainText(const QString& text, Qt::TextFormat format)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// Whether `w` sits in a pane the operator has folded away (a parent one pixel or less high or
// wide, such as the users section's edit panel when closed): nothing of it is shown.
bool inFoldedPane(const QWidget* w)
{
    // The walk starts at the parent, so a widget that is itself a pixel wide is still checked, and
    // it stops before the window.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (p->width() <= 1 || p->height() <= 1)
            return true;
    return false;
}

// Takes the result of each comparison. The counter may be null; when given it goes up for whole
// texts too, so a caller can tell "nothing cut" from "nothing looked at". A size equal to the need
// passes.
struct Cut {
    QStringList& lines;
    int* checked;
    void operator()(const QWidget* w, const char* kind, const QString& text, int shown, int need)
    {
        if (checked)
            ++*checked;
        if (shown < need)
            lines << QStringLiteral("%1 / %2 (%3): \"%4\" (%5 of %6 px)")
                         .arg(w->window()->objectName(), w->objectName(), QString::fromLatin1(kind), text)
                         .arg(shown)
                         .arg(need);
    }
};

// The need comes from the style, so it follows the margins and frame of whatever style is active.
// Icon and menu mark share the row with the text and are added to its width first.
void checkButton(QAbstractButton* b, Cut& cut)
{
    const QString text = withoutMnemonic(b->text());
    if (text.trimmed().isEmpty())
        return;
    const QFontMetrics fm = b->fontMetrics();
    int need = 0;
    if (auto* push = qobject_cast<QPushButton*>(b)) {
        // The contents with the button's margins and frame (without the style's least width,
        // which a short text does not need).
        QStyleOptionButton opt;
        opt.initFrom(push);
        opt.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        // An auto-default button may get extra room around it from the style, so the flag has to
        // be set before the style is asked for the size.
        if (push->autoDefault() || push->isDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        int w = 0;
        // A text of several lines needs the width of its longest line; the height passed to the
        // style below does not matter, as the width alone is read back.
        for (const QString& line : text.split(QLatin1Char('\n')))
            w = std::max(w, fm.horizontalAdvance(line));
        if (!push->icon().isNull())
            w += push->iconSize().width() + 4;
        if (push->menu())
            w += push->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, push);
        need = push->style()->sizeFromContents(QStyle::CT_PushButton, &opt, QSize(w, fm.height()), push).width();
    } else if (auto* tool = qobject_cast<QToolButton*>(b)) {
        // With icons alone the text is not drawn, so it cannot be cut.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        need = tool->sizeHint().width();
    } else {
        need = b->sizeHint().width(); // check and radio boxes: the mark and the text
    }
    cut(b, "button", text, shownRect(b).width(), need);
}

// A wrapped label runs out of height, a plain one mostly out of width, so the two are measured
// differently. Each label is reported once at most.
void checkLabel(QLabel* l, Cut& cut)
{
    const QString text = plainText(l->text(), l->textFormat()).trimmed();
    if (text.isEmpty() || !l->pixmap().isNull())
        return;
    const QRect shown = shownRect(l);
    // The height is asked for at the label's present width: a text that wraps to three lines there
    // needs three lines of height, even if a wider label would need one.
    if (l->wordWrap()) {
        cut(l, "label", text, shown.height(), l->heightForWidth(l->width()));
        return;
    }
    const QSize need = l->sizeHint();
    // Height is compared once the width is known to be enough; either branch counts the label
    // once.
    if (shown.width() < need.width())
        cut(l, "label", text, shown.width(), need.width());
    else
        cut(l, "label (height)", text, shown.height(), need.height());
}

// The title shares its row with the check mark of a checkable box, so the mark's width and a gap
// are added to the need.
void checkGroupBox(QGroupBox* g, Cut& cut)
{
    const QString text = withoutMnemonic(g->title());
    if (text.trimmed().isEmpty())
        return;
    int need = g->fontMetrics().horizontalAdvance(text) + 2 * 6;
    if (g->isCheckable())
        need += g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g) + 4;
    cut(g, "group", text, shownRect(g).width(), need);
}

void checkTabBar(QTabBar* bar, Cut& cut)
{
    const QRect barShown = shownRect(bar);
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    // Scroll buttons matter when the tabs want more than the bar has; a bar with room for its tabs
    // is judged by what is in sight, like other widgets.
    const bool scrolls = bar->usesScrollButtons() && bar->sizeHint().width() > bar->width();
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QString text = withoutMnemonic(bar->tabText(i));
        if (text.trimmed().isEmpty())
            continue;
        int need = bar->fontMetrics().horizontalAdvance(text) + space;
        if (!bar->tabIcon(i).isNull())
            need += bar->iconSize().width() + 4;
        const QRect tab = bar->tabRect(i);
        // A bar that scrolls shows its other tabs when scrolled: only the tab's own width counts.
        const int shown = scrolls ? tab.width() : tab.intersected(barShown).width();
        // A tab scrolled wholly out of sight is passed over and not counted. Without scrolling, a
        // tab from x = 150 to 230 in a bar shown up to 200 has 50 px.
        if (scrolls && !tab.intersects(barShown))
            continue;
        cut(bar, "tab", text, shown, need);
    }
}

// Sections are judged by their own width, not by what the view leaves in sight. With a margin of
// 4, a title of 60 px needs 68; the sort mark at a font height of 15 adds 15 + 12, making 95.
void checkHeader(QHeaderView* h, Cut& cut)
{
    if (h->orientation() != Qt::Horizontal || !h->model())
        return;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QFontMetrics fm = h->fontMetrics();
    for (int col = 0; col < h->count(); ++col) {
        if (h->isSectionHidden(col) || h->sectionSize(col) == 0)
            continue;
        const QString text = h->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        int need = margin + fm.horizontalAdvance(text) + margin;
        if (!h->model()->headerData(col, Qt::Horizontal, Qt::DecorationRole).isNull())
            need += h->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, h) + margin;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == col)
            need += fm.height() + 3 * margin; // the mark takes a square of the title's height
        cut(h, "column", text, h->sectionSize(col), need);
    }
}

// The cells of a grid's rows in view. A column takes the width its texts need up to the grid's
// width: a cell text is cut when its column is narrower than the text while the grid has the room
// for it beside the other columns (a stretched last column counted with only what it needs).
void checkGridCells(vessar::ui::StringGrid* g, Cut& cut)
{
    const QHeaderView* h = g->horizontalHeader();
    const QAbstractItemModel* m = g->model();
    if (!m || m->rowCount() == 0)
        return;
    // rowAt gives -1 where there is no row: at the top that becomes row 0, at the bottom it means
    // the rows end above the edge, so the last row of the model is taken.
    const int first = std::max(0, g->rowAt(0));
    int last = g->rowAt(g->viewport()->height() - 1);
    if (last < 0)
        last = m->rowCount() - 1;
    // Zero stands for an empty cell, which has nothing to cut.
    auto textNeed = [&](int row, int col) {
        const QModelIndex i = m->index(row, col);
        return i.data(Qt::DisplayRole).toString().isEmpty() ? 0 : g->sizeHintForIndex(i).width();
    };
    std::vector<int> shown;
    // Columns are collected in the order they stand on screen, as logical indexes, so that the
    // last entry is the rightmost column even after columns were moved.
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)) && h->sectionSize(h->logicalIndex(v)) > 0)
            shown.push_back(h->logicalIndex(v));
    if (shown.empty())
        return;
    // The width a column really claims. A stretched last column swallows the spare width, so it
    // counts with its header and cell needs, capped at its present size; otherwise the other
    // columns would seem to have no room to grow.
    auto counted = [&](int col) {
        if (col != shown.back() || !h->stretchLastSection())
            return h->sectionSize(col);
        int need = g->HeaderWidthNeeded(col);
        for (int r = first; r <= last; ++r)
            need = std::max(need, textNeed(r, col));
        return std::min(need, h->sectionSize(col));
    };
    int taken = 0;
    for (int col : shown)
        taken += counted(col);
    for (int col : shown) {
        // The width this column could have with the others left as they are. In a 300 px view with
        // columns of 100, 80 and a stretched one needing 50, taken is 230 and the first column has
        // room for 170.
        const int room = g->viewport()->width() - (taken - counted(col));
        for (int r = first; r <= last; ++r) {
            const int need = textNeed(r, col);
            if (need == 0)
                continue;
            // The need is capped at the room: with 170 to be had, a text of 150 in a 100 px column
            // is cut, and a text of 200 stops counting as cut once the column is 170 wide.
            cut(g, "cell", m->index(r, col).data(Qt::DisplayRole).toString(), h->sectionSize(col), std::min(need, room));
        }
    }
}

} // namespace

// A null or hidden window gives an empty list and leaves the counter alone, so an empty list by
// itself does not prove that texts were checked.
QStringList CutTexts(QWidget* window, int* checked)
{
    QStringList lines;
    if (!window || !window->isVisible())
        return lines;
    Cut cut{lines, checked};
    // A caption exists on a top-level window with a frame; an embedded widget or a frameless
    // window has none to measure.
    if (window->isWindow() && !(window->windowFlags() & Qt::FramelessWindowHint)
        && !window->windowTitle().isEmpty()) {
        const int need = vessar::ui::CaptionWidth(window);
        cut(window, "caption", window->windowTitle(), window->width(), need);
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Dialogs owned by the window are found among its children too, but they are windows of
        // their own and are left out.
        if (!w->isVisible() || w->window() != window->window() || inFoldedPane(w))
            continue;
        // The first matching class decides. A grid's header is a child widget itself, so it gets
        // its turn in this loop and the grid check deals with cells alone.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            checkButton(b, cut);
        else if (auto* l = qobject_cast<QLabel*>(w))
            checkLabel(l, cut);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            checkGroupBox(g, cut);
        else if (auto* bar = qobject_cast<QTabBar*>(w))
            checkTabBar(bar, cut);
        else if (auto* h = qobject_cast<QHeaderView*>(w))
            checkHeader(h, cut);
        else if (auto* g = qobject_cast<vessar::ui::StringGrid*>(w))
            checkGridCells(g, cut);
    }
    return lines;
}

// Here root must not be null, and headers in folded panes or in child windows count as long as
// they are visible.
QStringList CutHeaderTitles(QWidget* root, int* checked)
{
    QStringList lines;
    Cut cut{lines, checked};
    for (QHeaderView* h : root->findChildren<QHeaderView*>())
        if (h->isVisible())
            checkHeader(h, cut);
    return lines;
}

QStringList CutTextsOnceSettled(QWidget* window, int* checked, int waitMs)
{
    int count = 0;
    QStringList lines;
    waitUntil([&] {
        // Each pass starts from zero, so the caller's counter grows by the texts of the last pass
        // and not by the sum of all passes.
        count = 0;
        lines = CutTexts(window, &count);
        return lines.isEmpty();
    }, waitMs);
    // Added, not assigned, so one counter can run over several windows.
    if (checked)
        *checked += count;
    return lines;
}

} // namespace testsupport
