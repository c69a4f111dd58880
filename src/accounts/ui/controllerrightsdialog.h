#pragma once
// "Настройка прав": the rights of an observer on each controller (visible, monitoring, change of
// mode, guard, remote button, report), one row per controller; one instance, shown modally by the
// accounts section.
#include "accounts/ui/pickerdialog.h"

#include <QDialog>
#include <QString>

class QAction;
class QMenu;
class QPushButton;
namespace vessar::ui { class StringGrid; }

namespace vessar::accounts {

class ControllerRightsDialog : public PickerDialog<ControllerRightsDialog> {
    Q_OBJECT
public:
    // Grid columns: the controller's name, the six rights boxes, the hidden controller id.
    enum Column { ColName = 0, ColFirstRight = 1, ColLastRight = 6, ColId = 7 };

    explicit ControllerRightsDialog(QWidget* parent = nullptr);

    // Set by the caller before showing: the account whose stored rights are shown, and whether
    // the window serves a new account (then every box starts ticked).
    QString rightsLogin;
    bool forNewAccount = false;

    // The text "Применить" made: 12 digits of the id and 4 of the rights word for every
    // controller that lacks a right; empty when none does.
    QString resultText;

    vessar::ui::StringGrid* rightsGrid;
    QMenu* columnMenu;
    QAction* checkAllAction;   // "Отметить все"
    QAction* uncheckAllAction; // "Снять все отметки"
    QPushButton* applyButton;  // "Применить"

    // Reads the account's u_dvsr (unless forNewAccount) and fills the grid from fb_dvs.
    void fill();
    // A click on the header of a box column opens the popup menu for that column.
    void onHeaderClicked(int col);
    // The column the popup menu acts on (-1 when none).
    int popupColumn() const { return m_popupColumn; }
    void onCheckAll();
    void onUncheckAll();
    // Composes resultText from the ticks and closes with OK.
    void onApply();

private:
    void setColumn(bool state);
    void paintRow(int row);
    int m_popupColumn = -1;
};

} // namespace vessar::accounts
