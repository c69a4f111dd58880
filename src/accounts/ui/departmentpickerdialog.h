#pragma once
// "Выбор подразделения": the department tree from which the accounts section adds one department
// to a department list (one instance, shown modally).
#include <QDialog>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

class DepartmentPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DepartmentPickerDialog(QWidget* parent = nullptr);
    // The one window, made on first use.
    static DepartmentPickerDialog* instance(QWidget* owner = nullptr);

    // Which list the chosen department goes to: 1 analyst list of the add page, 2 analyst list of
    // the edit page, 3 personnel-officer list of the add page, 4 personnel-officer list of the
    // edit page. Set by the caller before showing.
    quint8 Mode = 0;

    // The department chosen by the last double click (empty until one was chosen in this showing).
    QString ChosenName;
    QString ChosenId;

    QTreeWidget* TreeView3; // the shown tree, root "ОРГАНИЗАЦИЯ"
    QTreeWidget* TreeView4; // hidden: the same shape with the department ids, root "1001"

    // Fills both trees from fb_pod (main connection).
    void FormShow();
    // A double click on the selected node: a department (not the root) is chosen and the window
    // closes with OK; on the root or with nothing selected nothing happens.
    void TreeView3DblClick();

protected:
    void showEvent(QShowEvent* e) override;
};
