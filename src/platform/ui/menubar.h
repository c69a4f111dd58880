#pragma once
// The left navigation menu: groups with a caption (only one open at a time) each holding items;
// every item carries its section number. Auto-hiding of the menu is the main window's business.
#include <QFrame>
#include <QIcon>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vessar::ui {

class MenuBar : public QFrame {
    Q_OBJECT
public:
    explicit MenuBar(QWidget* parent = nullptr);

    // Building. Indexes are 0-based and stay as created whatever is hidden later.
    int AddGroup(const QString& caption, const QIcon& icon = {});
    int AddItem(int group, const QString& caption, int section, const QIcon& icon = {});

    int GroupCount() const { return int(m_groups.size()); }
    int ItemCount(int group) const;
    QString GroupCaption(int group) const;
    QString ItemCaption(int group, int item) const;
    int ItemSection(int group, int item) const;  // the item's section number (tag); -1 when no such item

    void SetGroupVisible(int group, bool visible);   // hiding the open group closes it
    bool IsGroupVisible(int group) const;
    void SetItemVisible(int group, int item, bool visible);
    bool IsItemVisible(int group, int item) const;
    void SetGroupEnabled(int group, bool enabled);
    bool IsGroupEnabled(int group) const;
    void SetItemEnabled(int group, int item, bool enabled);
    bool IsItemEnabled(int group, int item) const;

    // Opens a shown group and closes the others; -1 closes all. No signal.
    void OpenGroup(int group);
    int OpenedGroup() const { return m_open; }   // -1 when none

    // The highlighted item of a group; -1 clears. No signal.
    void SetSelectedItem(int group, int item);
    int SelectedItem(int group) const;

    // The width at which every group caption and every item shows whole at the current font
    // (the frame, the margins and room for an item list's scroll bar included).
    int WidthNeeded() const;

    // The buttons themselves (for styling and for tests that click them).
    QAbstractButton* GroupButton(int group) const;
    QAbstractButton* ItemButton(int group, int item) const;

signals:
    // The operator chose an item: it is selected in its group before the signal.
    void itemClicked(int section, int group, int item);
    // The operator opened a group by its caption (a click on the open group's caption does nothing).
    void groupOpened(int group);

private:
    struct Item {
        QToolButton* button = nullptr;
        int section = 0;
        bool visible = true;
    };
    struct Group {
        QToolButton* header = nullptr;
        QScrollArea* body = nullptr;
        QVBoxLayout* itemLayout = nullptr;
        QButtonGroup* buttons = nullptr;
        std::vector<Item> items;
        bool visible = true;
    };
    bool validGroup(int g) const { return g >= 0 && g < int(m_groups.size()); }
    bool validItem(int g, int i) const { return validGroup(g) && i >= 0 && i < int(m_groups[size_t(g)].items.size()); }
    void applyOpen();

    QVBoxLayout* m_layout;
    QWidget* m_filler;
    std::vector<Group> m_groups;
    int m_open = -1;
};

} // namespace vessar::ui
