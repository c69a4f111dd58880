#pragma once
// "Модули и интеграция" (main panel panel1_7, section 22): the pager AdvOfficePager19 with one
// page per outside system, each with the check box of its module switch, the table of the
// system's objects (the Unitronik page: its object tree) and "Сохранить изменения". Editing the
// objects belongs to the pages' own systems; this panel fills the pages and saves the switches.
#include "integration/modulepages.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QHBoxLayout;
class QVBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::integration {

class ModulesSectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ModulesSectionPanel(QWidget* parent = nullptr);

    // The section loader: the first page becomes active and is filled.
    void OpenSection();
    // Fills the page from the database and its box from the switch in memory. Throws DbError.
    void FillModulesSection(int page);
    // The save of a page: writes the switch from the box and, except on the Unitronik page, fills
    // the active page again. A failed write is shown and changes nothing.
    void SaveModulePage(int page);
    // True while the terminal page's save button carries an unsaved change.
    bool HasUnsavedChanges(int page) const;
    // The main menu leaves the section: the page shown asks about its unsaved work.
    void BeforeLeaveSection();

    // ---- handlers ------------------------------------------------------------------------
    void onPageChanged(int page); // AdvOfficePager19Change
    void onSwitchClicked(int page);

    // ---- components ----------------------------------------------------------------------
    struct Page {
        QWidget* widget = nullptr;
        QVBoxLayout* layout = nullptr;     // the page's column: box, table, button row
        QHBoxLayout* buttonRow = nullptr;  // the row of buttons under the table
        QCheckBox* switchBox = nullptr;
        vessar::ui::StringGrid* grid = nullptr;      // not on the Unitronik page
        QPushButton* saveButton = nullptr;
        // terminal pages: add, edit, full sync, delete
        QPushButton* addButton = nullptr;
        QPushButton* editButton = nullptr;
        QPushButton* syncButton = nullptr;
        QPushButton* deleteButton = nullptr;
        bool filling = false;   // the box's click reaction is suppressed while set
        bool unsaved = false;
    };
    QTabWidget* pager = nullptr;
    std::array<Page, kModulePageCount> pages{};
    QLineEdit* unitronikText = nullptr;   // Edit25 (hidden)
    QCheckBox* unitronikFetched = nullptr; // CheckBox60 (hidden)
    QTreeWidget* unitronikTree = nullptr;  // TreeView6
    // BuildUnitronikTree on the page: the tree from the text, enabled when every object found its
    // place; otherwise the text is emptied and "Невозможно построить дерево" shown.
    void fillUnitronikTree(const QString& text);

private:
    void buildPage(ModulePage page);
    // The page shown now; -1 before the first is shown.
    int m_current = -1;
    bool m_opening = false;
};

} // namespace vessar::integration
