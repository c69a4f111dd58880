#pragma once
// The users section ("Пользователи", panel2_1): the toolbar with the search, the filter switch,
// the quick filter and the employees/guests switch; the paged users table; the edit panel below
// it that hosts the person card.
#include "people/ui/peoplehooks.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTimer;
class QToolButton;

namespace vessar::people {

class UsersTable;

class UsersSectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit UsersSectionPanel(QWidget* parent = nullptr);
    ~UsersSectionPanel() override;

    // The section loader: resets the section and loads the first page.
    void OpenSection();

    UsersTable* table() const { return m_table; }

    // Employees/guests switch pictures.
    enum SwitchPicture { Everybody = 34, EmployeesOnly = 35, GuestsOnly = 33 };
    int guestSwitchPicture() const { return m_switchPicture; }
    bool editPanelOpen() const;
    const UserCardHost& cardHost() const { return m_host; }
    QTimer* cardTimer() const { return m_cardTimer; }
    // The card loader's mark (the grid's tag): -1 forces the next load, -100 blocks it.
    int cardMark() const { return m_cardMark; }
    void setCardMark(int mark) { m_cardMark = mark; }

    // The handlers, public so that tests drive them as the operator would.
    void onFindNext();
    void onGuestSwitch();
    void onFilterIcon();
    void onJumpById();
    void onEditPanelButton();
    void onGridDoubleClick(int row);
    void onCardTimer();
    void onSectionClicked();
    // Rebuilds the quick filter menu (as when it drops down).
    void buildQuickFilterMenu();
    void chooseQuickPosition(qint64 id);
    void chooseQuickDepartment(qint64 id);
    // The filter switch: on, the column filters apply (the icon shows it).
    void setFilterOn(bool on);

    QLineEdit* searchField;        // Edit15
    QComboBox* searchColumn;       // ComboBox3
    QToolButton* findNextButton;   // AdvToolBarButton11
    QToolButton* filterIcon;       // Image20
    QToolButton* quickFilterButton; // AdvToolBarButton46
    QMenu* quickFilterMenu;        // fastfilter
    QMenu* quickDepartmentMenu;    // "Подразделение"
    QMenu* quickPositionMenu;      // "Должность"
    QToolButton* guestSwitch;      // AdvToolBarButton26
    QToolButton* editPanelButton;  // AdvToolBarButton24
    QToolButton* jumpButton;       // AdvToolBarButton38
    QFrame* arrowBar;              // Panel8
    QLabel* arrowLabel;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void onPageLoaded(bool hasRows);
    void onRowSelected(int row);
    void setEditPanelOpen(bool open);
    void setGuestPicture(int picture);
    void buildToolbar(QFrame* bar);
    void buildEditPanel();

    UsersTable* m_table;
    QFrame* m_editPanel;  // Panel24
    UserCardHost m_host;
    QTimer* m_cardTimer;  // zadt_1
    int m_cardMark = -1;
    int m_switchPicture = Everybody;
    bool m_menuPanelWatched = false;
};

} // namespace vessar::people
