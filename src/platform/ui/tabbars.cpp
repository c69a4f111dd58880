/*
 * Mirrors the tabs of a QTabWidget in a separate tab bar that lies in a scroll area without scroll
 * bars. sync() copies count, texts, visibility, enabled state and current tab from the pager to
 * the strip; in the other direction only the chosen index travels. It runs on the pager's
 * currentChanged, when the strip is shown and on a timer, and it calls showCurrent() if the layout
 * or the current tab differed. Two arrow buttons scroll the same area through scrollByTab().
 */
#include "platform/ui/tabbars.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace vessar::ui {

namespace {

// Has no Q_OBJECT macro: its connections use lambdas, and TabStripBar() recognises it with
// dynamic_cast.
class TabStrip : public QWidget {
public:
    TabStrip(QTabWidget* pager, QWidget* parent) : QWidget(parent), m_pager(pager)
    {
        setObjectName(pager->objectName() + QStringLiteral("Tabs"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_area = new QScrollArea(this);
        m_area->setFrameShape(QFrame::NoFrame);
        m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The bar keeps its own full width instead of being squeezed into the viewport; sync()
        // therefore has to resize it by hand.
        m_area->setWidgetResizable(false);
        // Made without a parent because setWidget() below takes ownership of it.
        m_bar = new QTabBar;
        m_bar->setObjectName(QStringLiteral("TabStripBar"));
        m_bar->setUsesScrollButtons(false);
        m_bar->setExpanding(false);
        m_bar->setElideMode(Qt::ElideNone);
        m_bar->setDrawBase(false);
        m_area->setWidget(m_bar);
        row->addWidget(m_area, 1);
        m_back = arrow(Qt::LeftArrow, QStringLiteral("TabStripBack"), -1);
        m_forward = arrow(Qt::RightArrow, QStringLiteral("TabStripForward"), +1);
        row->addWidget(m_back);
        row->addWidget(m_forward);

        pager->tabBar()->hide();
        // Adding, removing or selecting tabs in sync() also fires this signal. The m_syncing test
        // keeps those changes from being sent back to the pager as if the user had clicked.
        connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
            if (!m_syncing && m_pager && index >= 0)
                m_pager->setCurrentIndex(index);
        });
        connect(pager, &QTabWidget::currentChanged, this, [this] { sync(); });
        connect(m_area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateArrows(); });
        // The pager's tabs change without a signal (a module shows or hides its page): looked at
        // now and then while the strip is on view.
        m_watch.setInterval(300);
        connect(&m_watch, &QTimer::timeout, this, [this] { sync(); });
        // Fills the strip at once, so the bar has its tabs and the strip its height before it is
        // first shown.
        sync();
    }

    QTabBar* bar() const { return m_bar; }

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Show:
            // The timer runs only between Show and Hide, so the sync() here catches up with what
            // changed while the strip was hidden.
            m_watch.start();
            sync();
            break;
        case QEvent::Hide:
            m_watch.stop();
            break;
        case QEvent::Resize:
            // Put off to the next turn of the event loop, when the layout has given the scroll
            // area its new width; showCurrent() measures the viewport.
            QTimer::singleShot(0, this, [this] { showCurrent(); });
            break;
        default:
            break;
        }
        return QWidget::event(e);
    }

private:
    QToolButton* arrow(Qt::ArrowType type, const QString& name, int step)
    {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(type);
        b->setAutoRaise(true);
        // Holding the button down repeats clicked, so the row keeps scrolling tab by tab.
        b->setAutoRepeat(true);
        connect(b, &QToolButton::clicked, this, [this, step] { scrollByTab(step); });
        return b;
    }

    // The pager's tabs, texts, shown tabs and chosen tab into the strip.
    void sync()
    {
        // The pager may be destroyed before the strip, while the timer still runs.
        if (!m_pager)
            return;
        m_syncing = true;
        bool changed = false;
        // Tabs are added and removed at the end only; the loop below then corrects texts and
        // states by index, so a page removed from the middle comes out right as well.
        while (m_bar->count() > m_pager->count()) {
            m_bar->removeTab(m_bar->count() - 1);
            changed = true;
        }
        while (m_bar->count() < m_pager->count()) {
            m_bar->addTab(QString());
            changed = true;
        }
        for (int i = 0; i < m_pager->count(); ++i) {
            if (m_bar->tabText(i) != m_pager->tabText(i)) {
                m_bar->setTabText(i, m_pager->tabText(i));
                changed = true;
            }
            if (m_bar->isTabVisible(i) != m_pager->isTabVisible(i)) {
                m_bar->setTabVisible(i, m_pager->isTabVisible(i));
                changed = true;
            }
            // Does not set changed: a disabled tab keeps its place, so no new layout is needed.
            if (m_bar->isTabEnabled(i) != m_pager->isTabEnabled(i))
                m_bar->setTabEnabled(i, m_pager->isTabEnabled(i));
        }
        // Compared only after the tabs are in step, because removing or hiding tabs can make the
        // bar choose another current tab by itself.
        const bool moved = m_bar->currentIndex() != m_pager->currentIndex();
        if (moved)
            m_bar->setCurrentIndex(m_pager->currentIndex());
        m_syncing = false;
        if (changed) {
            // The bar takes the width of its new contents, and the strip takes the bar's height.
            m_bar->adjustSize();
            setFixedHeight(m_bar->sizeHint().height());
        }
        if (changed || moved)
            showCurrent();
    }

    // The tab's left and right edge in the row, or nothing for a hidden tab.
    std::pair<int, int> edges(int index) const
    {
        const QRect r = m_bar->tabRect(index);
        // Both edges are inclusive pixels, hence the + 1 and - 1 where they are compared with the
        // view's width.
        return {r.left(), r.right()};
    }

    int neighbour(int from, int step) const
    {
        // Steps over hidden tabs; -1 means that no shown tab is left on that side, and bring()
        // ignores it.
        for (int i = from + step; i >= 0 && i < m_bar->count(); i += step)
            if (m_bar->isTabVisible(i))
                return i;
        return -1;
    }

    // Scrolls just so far that the chosen tab and, as far as there is room, its neighbours are in
    // view: the chosen tab first, then its right neighbour, then its left one.
    void showCurrent()
    {
        const int index = m_bar->currentIndex();
        QScrollBar* scroll = m_area->horizontalScrollBar();
        const int view = m_area->viewport()->width();
        const bool wider = m_bar->width() > view;
        m_back->setVisible(wider);
        m_forward->setVisible(wider);
        if (index < 0 || !m_bar->isTabVisible(index)) {
            updateArrows();
            return;
        }
        int offset = scroll->value();
        // Moves offset as little as needed to show the span from this tab to the chosen one. With
        // a view of 200, offset 0 and the chosen tab at 150 to 249, offset becomes 249 - 200 + 1 =
        // 50. A right neighbour at 250 to 329 makes a span of 180, which fits, and offset becomes
        // 130. Since the span includes the chosen tab, bringing in a neighbour never pushes it
        // out.
        auto bring = [&](int tab) {
            if (tab < 0)
                return;
            const auto [left, right] = edges(tab);
            const int from = std::min(left, edges(index).first);
            const int to = std::max(right, edges(index).second);
            if (to - from + 1 > view)
                return; // no room for it beside the chosen tab
            if (from < offset)
                offset = from;
            else if (to > offset + view - 1)
                offset = to - view + 1;
        };
        bring(index);
        bring(neighbour(index, +1));
        bring(neighbour(index, -1));
        scroll->setValue(offset);
        // Needed although valueChanged is connected: an unchanged value emits nothing, yet the
        // scroll range may be different now.
        updateArrows();
    }

    void scrollByTab(int step)
    {
        QScrollBar* scroll = m_area->horizontalScrollBar();
        const int offset = scroll->value();
        const int view = m_area->viewport()->width();
        int target = offset;
        if (step < 0) {
            // The tab cut at the left edge, or the one before it, comes in whole.
            for (int i = m_bar->count() - 1; i >= 0; --i)
                if (m_bar->isTabVisible(i) && edges(i).first < offset) {
                    target = edges(i).first;
                    break;
                }
        } else {
            for (int i = 0; i < m_bar->count(); ++i)
                if (m_bar->isTabVisible(i) && edges(i).second > offset + view - 1) {
                    target = edges(i).second - view + 1;
                    break;
                }
        }
        scroll->setValue(target);
    }

    void updateArrows()
    {
        QScrollBar* scroll = m_area->horizontalScrollBar();
        m_back->setEnabled(scroll->value() > scroll->minimum());
        m_forward->setEnabled(scroll->value() < scroll->maximum());
    }

    // Becomes null when the pager is destroyed; sync() and the click handler test it.
    QPointer<QTabWidget> m_pager;
    QScrollArea* m_area = nullptr;
    QTabBar* m_bar = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QTimer m_watch;
    bool m_syncing = false;
};

} // namespace

QWidget* MakeScrollingTabStrip(QTabWidget* pager, QWidget* parent)
{
    return new TabStrip(pager, parent);
}

QTabBar* TabStripBar(QWidget* strip)
{
    // Gives null for a null pointer as well as for a widget of another type.
    auto* s = dynamic_cast<TabStrip*>(strip);
    return s ? s->bar() : nullptr;
}

} // namespace vessar::ui
