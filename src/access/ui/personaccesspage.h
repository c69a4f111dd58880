#pragma once
// Page "Доступ" of the person card: the person's accesses (AdvStringGrid36, the card's own grid)
// and the schemes of the selected access with their schedules for this year and the next
// (AdvStringGrid37), edited in memory. The person's save writes them; the page only reads. The
// page also prints the access list and the keys by controller and starts the copy of an access's
// schemes to other people.
#include "access/personaccess.h"
#include "access/schemepick.h"
#include "keys/keypickers.h"

#include <QObject>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QToolButton;
class QWidget;

namespace vessar::ui { class StringGrid; }
namespace vessar::report { struct Report; }

namespace vessar::access {

class PersonAccessPage : public QObject {
    Q_OBJECT
public:
    // Builds the page's buttons and scheme grid around the card's access grid and digest edit.
    PersonAccessPage(QWidget* page, ui::StringGrid* accessGrid, QLineEdit* digest);
    // The page built on a card page, or nullptr.
    static PersonAccessPage* of(QWidget* page);

    // LoadUserAccess: the lists, the person's accesses, the first access's schemes.
    void load(const QString& personId);
    // LoadGuestAccess: the lists only, both grids empty (the card of a new person).
    void loadListsOnly();
    // ShowAccessOdo: the scheme grid from the lines of that access row (nothing for row 0).
    void showAccessOdo(int row);

    // Handlers.
    void onAddAccess();       // AdvToolBarButton101
    void onDetachAccess();    // AdvToolBarButton93
    void onAddSchemes();      // AdvToolBarButton91
    void onDetachScheme();    // AdvToolBarButton92
    void onCopySchemes();     // AdvToolBarButton94
    bool scheduleEditable(int col, int row) const; // AdvStringGrid37CanEditCell
    void onScheduleChosen(int col, int row, int item); // AdvStringGrid37ComboChange
    // AdvStringGrid36MouseUp (right button): sets the menu items for the cell and selects its row;
    // returns the menu to pop up (nullptr: none).
    QMenu* prepareKeyMenu(int col, int row);
    void onPickKey();         // N47
    void onClearKey();        // N48
    void onEditKey();         // N52
    void onPickControlKey();  // N49
    void onClearControlKey(); // N50
    void onPrintAccessList(); // N88
    void onPrintControllerKeys(); // N89

    // What the card tells the page.
    std::function<QString()> personId;       // the person on the card (empty: a new person)
    std::function<QString()> shortName;      // surname and first name
    std::function<QString()> fullName;       // surname, first name and patronymic
    std::function<bool()> guestCard;         // the card is a guest's
    std::function<QString()> currentDigest;  // the digest of the grid as it is now
    // The windows the page opens (tests answer them without a modal loop).
    std::function<std::optional<keys::PickedKey>(const QList<qint64>& excluded, const QString& personId)> pickKey;
    std::function<std::optional<keys::PickedKey>()> pickControlKey;
    std::function<QVector<PickableScheme>(const QVector<qint64>& held)> pickSchemes;
    std::function<void(const QString& keyCell)> editKey;
    std::function<void(int accessNumber, const QVector<SchemeLine>& lines)> copySchemes;
    std::function<void(vessar::report::Report& report, const QString& title)> showReport;
    // The year the lists are built for (tests fix it).
    std::function<int()> currentYear;

    ui::StringGrid* accessGrid;   // AdvStringGrid36
    ui::StringGrid* schemeGrid;   // AdvStringGrid37
    QLineEdit* digest;            // Edit117
    QToolButton* addAccessButton;     // AdvToolBarButton101
    QToolButton* detachAccessButton;  // AdvToolBarButton93
    QToolButton* addSchemesButton;    // AdvToolBarButton91
    QToolButton* detachSchemeButton;  // AdvToolBarButton92
    QToolButton* copySchemesButton;   // AdvToolBarButton94
    QToolButton* printButton;         // AdvGlowMenuButton1 with PopupMenu15
    QMenu* keyMenu;                   // PopupMenu10
    QAction* changeKeyItem;           // N47
    QAction* clearKeyItem;            // N48
    QAction* editKeyItem;             // N52
    QMenu* controlMenu;               // PopupMenu11
    QAction* changeControlItem;       // N49
    QAction* clearControlItem;        // N50
    QComboBox* choices1;              // ComboBox117 (Tag: property "year")
    QComboBox* choices2;              // ComboBox118
    ScheduleChoices choices;          // the lists with their ids (ComboBox117_id, ComboBox118_id)

private:
    void fillLists();
    void setRow(int row, const PersonAccess& a);
    void setKeyCell(int row, const QString& shown, const QString& number, keys::KeyType kind);
    struct ChosenId {
        int row = 0;
        int col = 0;
        QString id;
    };
    void rebuildLines() { rebuildLines(ChosenId{}); }
    void rebuildLines(const ChosenId& chosen);
    void setSchemeButtons(bool access);
    void setHints(const QString& number);
    void loadGuestKeySchemes(int row);
    // Opens the key picker for the access row; true when a key was picked into it.
    bool pickKeyInto(int row);
    void addSchemeRow(const SchemeLine& line);
    bool accessUnchanged();
    bool guestRow(int row) const;
    QVector<SchemeLine> shownLines() const;
    void popCellEditor(int col, int row);
};

// Installs the page into the person card (its loader), and the day view into the card's
// " Показать расписание " page.
void RegisterPersonAccessPage();

} // namespace vessar::access
