#pragma once
// The monitoring filter's editor FilterSetupPanel (hidden until "Настроить фильтр"): four pages
// "Контроллеры" (CheckListBoxFilter1 with "Отметить все" / "Снять все отметки"), "События" (the
// code list Edit28 and its mode ComboBox120), "Условия" (chb_usl1 .. chb_usl8 with their text
// boxes) and "Направление" (CheckListBox1 "Вход", "Выход"), and the button "ОК". The code list,
// the device set and their mode take effect with "ОК"; the direction and the conditions as they
// stand. The filter applies only while MonitoringFilterOn (button "Применить фильтр").
#include "monitoring/monitoringfilter.h"

#include <QList>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vessar::monitoring {

class FilterPanel : public QWidget {
    Q_OBJECT
public:
    explicit FilterPanel(QWidget* parent = nullptr);

    // "Настроить фильтр": fills the controller list from the main database and FilterDeviceSet;
    // shows the panel only when showPanel. Throws DbError.
    void loadControllers(bool showPanel);
    // "ОК": false (and the message "Неверный формат событий.") when the code list is refused.
    bool onOk();
    void onTickAll();
    void onUntickAll();

    QList<FilterListItem> items() const;
    void setItems(const QList<FilterListItem>& items);
    // Writes the direction, the conditions and the code mode into the filter state.
    void syncLiveState();

    // ---- widgets (each keeps its documented name as objectName)
    QTabWidget* filterPages;
    QListWidget* controllerList;
    QPushButton* tickAllButton;
    QPushButton* untickAllButton;
    QComboBox* codeModeBox;
    QLineEdit* codeListEdit;
    // In the order of MonitoringFilterState::conditions.
    std::array<QCheckBox*, 8> conditionBoxes{};
    std::array<QLineEdit*, 8> conditionEdits{};
    QListWidget* directionList;
    QPushButton* okButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vessar::monitoring
