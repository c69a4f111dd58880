#pragma once
// The section "Должности / Подразделения": the flat list of positions and the department tree,
// with their additions, renames, deletions and the move of a department by drag and drop.
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vessar::ui { class ColorSelector; }

namespace vessar::people {

class DepartmentTreeWidget;

class DepartmentsSectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit DepartmentsSectionPanel(QWidget* parent = nullptr);

    // The section loader: positions, the tree, empty edits, white colours.
    void OpenSection();

    void loadPositions();   // loaddollist
    void loadDepartments(); // loadpodtree

    void onAddPosition();
    void onRenamePosition();
    void onDeletePosition();
    void onPositionClicked();
    void onDepartmentChanged();
    void onAddDepartment();
    void onEditDepartment();
    void onDeleteDepartment();

    QListWidget* positionList;   // ListBox1
    QListWidget* positionIds;    // ListBox1_1 (hidden)
    QLineEdit* newPositionEdit;  // Edit16
    QLineEdit* positionEdit;     // Edit17
    QPushButton* addPositionButton;
    QPushButton* renamePositionButton;
    QPushButton* deletePositionButton;

    DepartmentTreeWidget* tree;  // VST1
    QLineEdit* newNameEdit;      // Edit18
    QLineEdit* newSnameEdit;     // Edit85
    vessar::ui::ColorSelector* newColor;  // AdvOfficeColorSelector4
    QLineEdit* nameEdit;         // Edit19
    QLineEdit* snameEdit;        // Edit95
    vessar::ui::ColorSelector* color;     // AdvOfficeColorSelector5
    QLineEdit* idEdit;           // Edit79
    QPushButton* addDepartmentButton;
    QPushButton* editDepartmentButton;
    QPushButton* deleteDepartmentButton;

private:
    void clearDepartmentEdits();
};

} // namespace vessar::people
