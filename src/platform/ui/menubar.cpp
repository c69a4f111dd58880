/*
 * Builds a column of caption buttons, each followed by a scrollable list of item buttons, and
 * keeps at most one list open. Groups and items are addressed by their index in m_groups and
 * Group::items, and out-of-range indexes are answered with a neutral value or ignored. m_open
 * holds the open group, and applyOpen() carries it over to the widgets, so code that changes
 * m_open must call it afterwards. Operator clicks go through the same OpenGroup() and
 * SetSelectedItem() as program calls, but only the click handlers emit signals.
 */
#include "platform/ui/menubar.h"

#include <QButtonGroup>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vessar::ui {

MenuBar::MenuBar(QWidget* parent) : QFrame(parent), m_layout(new QVBoxLayout(this)), m_filler(new QWidget(this))
{
    setFrameShape(QFrame::StyledPanel);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    // Takes the free space while no group is open, so the captions stay at the top.
    m_filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_layout->addWidget(m_filler, 1);
}

int MenuBar::AddGroup(const QString& caption, const QIcon& icon)
{
    const int g = int(m_groups.size());
    Group group;
    group.header = new QToolButton(this);
    group.header->setText(caption);
    group.header->setIcon(icon);
    group.header->setIconSize(QSize(32, 32));
    group.header->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    group.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = group.header->font();
    f.setBold(true);
    group.header->setFont(f);

    group.body = new QScrollArea(this);
    group.body->setFrameShape(QFrame::NoFrame);
    group.body->setWidgetResizable(true);
    group.body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(group.body);
    group.itemLayout = new QVBoxLayout(content);
    group.itemLayout->setContentsMargins(4, 4, 4, 4);
    group.itemLayout->setSpacing(2);
    // The stretch stays last in the layout and pushes the items to the top; AddItem inserts in
    // front of it.
    group.itemLayout->addStretch(1);
    group.body->setWidget(content);
    // A new group starts closed, in step with m_open, which adding a group does not change.
    group.body->hide();
    group.buttons = new QButtonGroup(this);
    // Exclusive within this group only, so each group keeps its own selected item.
    group.buttons->setExclusive(true);

    // Before the filler: captions and bodies in creation order.
    const int at = m_layout->indexOf(m_filler);
    // The header takes the filler's place and moves it down by one, so at + 1 is again just before
    // the filler. For the first group at is 0: header 0, body 1, filler 2; the second group then
    // starts at 2.
    m_layout->insertWidget(at, group.header);
    m_layout->insertWidget(at + 1, group.body, 1);

    // The handler captures the index and not a reference to the Group, because m_groups may move
    // its elements when it grows. The index stays valid since groups are only appended.
    connect(group.header, &QToolButton::clicked, this, [this, g] {
        if (m_open == g || !IsGroupVisible(g))
            return;
        OpenGroup(g);
        emit groupOpened(g);
    });
    m_groups.push_back(group);
    return g;
}

int MenuBar::AddItem(int group, const QString& caption, int section, const QIcon& icon)
{
    if (!validGroup(group))
        return -1;
    Group& g = m_groups[size_t(group)];
    const int i = int(g.items.size());
    auto* b = new QToolButton(g.body->widget());
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setCheckable(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g.itemLayout->insertWidget(g.itemLayout->count() - 1, b); // before the trailing stretch
    // The button id equals the item index, which lets SelectedItem() return checkedId() directly.
    g.buttons->addButton(b, i);
    g.items.push_back({b, section, true});
    // The selection is set before the signal, so a receiver that asks SelectedItem() already gets
    // the new item.
    connect(b, &QToolButton::clicked, this, [this, group, i] {
        SetSelectedItem(group, i);
        emit itemClicked(m_groups[size_t(group)].items[size_t(i)].section, group, i);
    });
    return i;
}

int MenuBar::ItemCount(int group) const { return validGroup(group) ? int(m_groups[size_t(group)].items.size()) : 0; }

QString MenuBar::GroupCaption(int group) const
{
    return validGroup(group) ? m_groups[size_t(group)].header->text() : QString();
}

QString MenuBar::ItemCaption(int group, int item) const
{
    return validItem(group, item) ? m_groups[size_t(group)].items[size_t(item)].button->text() : QString();
}

int MenuBar::ItemSection(int group, int item) const
{
    return validItem(group, item) ? m_groups[size_t(group)].items[size_t(item)].section : -1;
}

void MenuBar::SetGroupVisible(int group, bool visible)
{
    if (!validGroup(group))
        return;
    Group& g = m_groups[size_t(group)];
    g.visible = visible;
    g.header->setVisible(visible);
    // Closing is recorded in m_open, so showing the group again later does not reopen it.
    if (!visible && m_open == group)
        m_open = -1;
    applyOpen();
}

bool MenuBar::IsGroupVisible(int group) const { return validGroup(group) && m_groups[size_t(group)].visible; }

void MenuBar::SetItemVisible(int group, int item, bool visible)
{
    if (!validItem(group, item))
        return;
    Item& it = m_groups[size_t(group)].items[size_t(item)];
    it.visible = visible;
    it.button->setVisible(visible);
}

bool MenuBar::IsItemVisible(int group, int item) const
{
    // Reads the stored flag and not QWidget::isVisible(), which is false for each item of a closed
    // group.
    return validItem(group, item) && m_groups[size_t(group)].items[size_t(item)].visible;
}

void MenuBar::SetGroupEnabled(int group, bool enabled)
{
    if (!validGroup(group))
        return;
    // Disabling the body disables the item buttons in it as well. Qt keeps an item's own disabled
    // state, so an item switched off separately stays off when the group is enabled again.
    m_groups[size_t(group)].header->setEnabled(enabled);
    m_groups[size_t(group)].body->setEnabled(enabled);
}

bool MenuBar::IsGroupEnabled(int group) const { return validGroup(group) && m_groups[size_t(group)].header->isEnabled(); }

void MenuBar::SetItemEnabled(int group, int item, bool enabled)
{
    if (validItem(group, item))
        m_groups[size_t(group)].items[size_t(item)].button->setEnabled(enabled);
}

bool MenuBar::IsItemEnabled(int group, int item) const
{
    // The effective state: false also while the item's group is disabled.
    return validItem(group, item) && m_groups[size_t(group)].items[size_t(item)].button->isEnabled();
}

void MenuBar::OpenGroup(int group)
{
    // A hidden or unknown group leads to -1, so such a call closes the group that was open.
    m_open = IsGroupVisible(group) ? group : -1;
    applyOpen();
}

void MenuBar::applyOpen()
{
    for (int g = 0; g < int(m_groups.size()); ++g)
        m_groups[size_t(g)].body->setVisible(g == m_open);
    // Filler and open body take turns as the stretching widget; with both shown they would share
    // the free height.
    m_filler->setVisible(m_open < 0);
}

void MenuBar::SetSelectedItem(int group, int item)
{
    if (!validGroup(group))
        return;
    Group& g = m_groups[size_t(group)];
    if (validItem(group, item)) {
        // setChecked() does not emit clicked(), so no itemClicked follows. The exclusive group
        // unchecks the previous item.
        g.items[size_t(item)].button->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its last button by itself.
    g.buttons->setExclusive(false);
    for (Item& it : g.items)
        it.button->setChecked(false);
    g.buttons->setExclusive(true);
}

int MenuBar::SelectedItem(int group) const { return validGroup(group) ? m_groups[size_t(group)].buttons->checkedId() : -1; }

int MenuBar::WidthNeeded() const
{
    int inner = 0;
    // Hidden and closed groups and hidden items count too, so the result does not change when they
    // are shown or hidden.
    for (const Group& g : m_groups) {
        inner = std::max(inner, g.header->sizeHint().width());
        const QMargins m = g.itemLayout->contentsMargins();
        const int bar = g.body->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g.body->verticalScrollBar());
        // An item hint of 150 with margins 4 + 4, a scroll bar of 16 and a frameless body gives
        // 174. The menu's own margins 2 + 2 and a frame width of 1 on both sides make it 180.
        for (const Item& it : g.items)
            inner = std::max(inner, it.button->sizeHint().width() + m.left() + m.right() + bar + 2 * g.body->frameWidth());
    }
    const QMargins m = m_layout->contentsMargins();
    return inner + m.left() + m.right() + 2 * frameWidth();
}

QAbstractButton* MenuBar::GroupButton(int group) const { return validGroup(group) ? m_groups[size_t(group)].header : nullptr; }

QAbstractButton* MenuBar::ItemButton(int group, int item) const
{
    return validItem(group, item) ? m_groups[size_t(group)].items[size_t(item)].button : nullptr;
}

} // namespace vessar::ui
