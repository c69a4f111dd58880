#pragma once
// What other parts of the people register plug into the users section: the person card in the
// edit panel (the card timer zadt_1 calls it), the department picker of the filter dialog, and
// the grid a client-side filter dialog works on. Until a part registers, the section works
// without it: no card is shown, the department button stays disabled.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

// The widgets of the edit panel the card works in.
struct UserCardHost {
    QWidget* panel = nullptr;        // Panel24
    QTabWidget* pager = nullptr;     // AdvOfficePager3: the card's pages
    QLabel* caption = nullptr;       // Panel1
    QPushButton* saveButton = nullptr;   // AdvGlowButton12 "Сохранить изменения"
    QPushButton* deleteButton = nullptr; // AdvGlowButton14 "Удалить пользователя"
    QPushButton* cardButton = nullptr;   // AdvGlowButton242 "Карточка пользователя"
};

struct UserCardHooks {
    // Builds the card's pages and actions into the host; once, when the section panel is made.
    std::function<void(const UserCardHost& host)> build;
    // Loads the card of the selected row (its 22 cells; empty when the table has no row). Runs
    // from the card timer while the edit panel is open.
    std::function<void(const UserCardHost& host, const QStringList& row)> load;
    // True while a new person is being entered (the card's "Отменить" button is visible).
    std::function<bool()> newPersonPending;
    // Runs when the section opens (after the table is emptied, before the first page loads):
    // the report-schedule choice and the card's own reset.
    std::function<void(const UserCardHost& host)> sectionOpened;
};
void SetUserCardHooks(UserCardHooks hooks);
const UserCardHooks& userCardHooks();

// The department picker: the preselected department id (0: none); returns the chosen department
// (id 0 with an empty name when the organisation's root was chosen), nothing when cancelled.
struct PickedDepartment {
    qint64 id = 0;
    QString name;
};
using DepartmentPicker = std::function<std::optional<PickedDepartment>(QWidget* parent, qint64 preselected)>;
void SetDepartmentPicker(DepartmentPicker picker);
const DepartmentPicker& departmentPicker();

// Actions of the section's toolbar buttons that other parts build ("AdvToolBarButton25" new
// person, ...). A button without an action stays disabled.
void SetUsersToolbarAction(const QString& buttonName, std::function<void(QWidget* panel)> action);
std::function<void(QWidget* panel)> usersToolbarAction(const QString& buttonName);

// The grid the client-side filter dialog filters in a mode (11: the report people list).
using FilterGridSource = std::function<vessar::ui::StringGrid*()>;
void SetFilterGridSource(int mode, FilterGridSource source);
vessar::ui::StringGrid* filterGrid(int mode);

} // namespace vessar::people
