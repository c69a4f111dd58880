#pragma once
// "Выбор подразделения": the department tree from which the accounts section adds one department
// to a department list (one instance, shown modally).
#include "accounts/ui/pickerdialog.h"

#include <QDialog>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace vessar::accounts {

// The department lists of the accounts section the picker serves.
enum class DepartmentPickerMode : quint8 {
    None = 0,
    AnalystAdd = 1,    // analyst list of the add page
    AnalystEdit = 2,   // analyst list of the edit page
    PersonnelAdd = 3,  // personnel-officer list of the add page
    PersonnelEdit = 4, // personnel-officer list of the edit page
};

class DepartmentPickerDialog : public PickerDialog<DepartmentPickerDialog> {
    Q_OBJECT
public:
    explicit DepartmentPickerDialog(QWidget* parent = nullptr);

    // Which list the chosen department goes to. Set by the caller before showing.
    DepartmentPickerMode mode = DepartmentPickerMode::None;

    // The department chosen by the last double click (empty until one was chosen in this showing).
    QString chosenName;
    QString chosenId;

    QTreeWidget* departmentTree;   // the shown tree, root "ОРГАНИЗАЦИЯ"
    QTreeWidget* departmentIdTree; // hidden: the same shape with the department ids, root "1001"

    // Fills both trees from fb_pod (main connection).
    void fill();
    // A double click on the selected node: a department (not the root) is chosen and the window
    // closes with OK; on the root or with nothing selected nothing happens.
    void onDepartmentDoubleClicked();
};

} // namespace vessar::accounts
