#pragma once
// The main panel of section 11 "Схемы доступа": the list of schemes, adding one, and the editor of
// a scheme's name, default flags and controllers. Attach and detach moves are a working copy until
// "Изменить схему".
#include "access/schemestore.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::access {

class AccessSchemesPanel : public QWidget {
    Q_OBJECT
public:
    explicit AccessSchemesPanel(QWidget* parent = nullptr);

    // The section loader: the add page reset and the list reloaded.
    void OpenSection();
    // Reloads the grid and clears the editor; the row of `selectId` becomes current and opens.
    void loadodolist(std::optional<qint64> selectId = std::nullopt);
    void loadodo2list(int row);

    void onAttach();
    void onDetach();

private:
    void onRowSelected(int row);
    void onAddScheme();
    void onSaveScheme();
    void onDeleteScheme();
    void onKeyCounts();
    void onShowPeople();
    void resetVirtualControls();
    qint64 currentSchemeId() const;
    QVector<SchemeController> attachedControllers() const;

    bool virtualSchemes = false;
    vessar::ui::StringGrid* schemeGrid;
    QTabWidget* pager;
    QLineEdit* newNameEdit;
    QPushButton* addButton;
    QCheckBox* virtualCheck;
    QSpinBox* virtualNumber;
    QLineEdit* nameEdit;
    QCheckBox* employeesDefault;
    QCheckBox* guestsDefault;
    QListWidget* attachedList;
    QListWidget* attachedIds;
    QListWidget* freeList;
    QListWidget* freeIds;
    QListWidget* storedIds;
    QPushButton* attachButton;
    QPushButton* detachButton;
    QPushButton* saveButton;
    QPushButton* deleteButton;
    QPushButton* peopleButton;
    QPushButton* keyCountButton;
    bool loading = false;
};

} // namespace vessar::access
