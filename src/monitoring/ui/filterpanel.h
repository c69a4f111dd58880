#pragma once
// The monitoring filter's editor FilterSetupPanel (hidden until "Настроить фильтр"): four pages
// "Контроллеры" (CheckListBoxFilter1 with "Отметить все" / "Снять все отметки"), "События" (the
// code list Edit28 and its mode ComboBox120), "Условия" (chb_usl1 .. chb_usl8 with their text
// boxes) and "Направление" (CheckListBox1 "Вход", "Выход"), and the button "ОК". The code list,
// the device set and their mode take effect with "ОК"; the direction and the conditions as they
// stand. The filter applies only while MonitoringFilterOn (button "Применить фильтр").
#include "monitoring/confirmation.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vessar::db { class Session; }

namespace monitoring {

// ---- the rules without widgets ----------------------------------------------------------------

// The code list with every blank removed.
QString NormalizeCodeList(const QString& text);
// An empty list, or parts (split at ",") of exactly 4 characters each.
bool CodeListFormatOk(const QString& normalized);
inline constexpr char kCodeListFormatError[] = "Неверный формат событий.";
// The key filter of the code list: 0-9, A-F, "*", "," and backspace pass, a-f become A-F, any
// other key is swallowed (nothing).
std::optional<QChar> FilterCodeKey(QChar key);

// name + " (" + FormatMac(id) + ")".
QString FilterItemText(const QString& name, const QString& id);
// Whether the device set shows the controller ("" = all, "[none]" = none).
bool DeviceSetShows(const QString& deviceSet, const QString& id);
// "[" + id + "]" per ticked item in list order; "" when every item is ticked or the list is empty;
// "[none]" when none is.
QString DeviceSetFromItems(const QList<FilterListItem>& items);
// The controllers of fb_dvs ("SELECT id,name FROM fb_dvs ORDER by name") the operator may see
// (AllowedDevices; for an observer not entry 0 of ObserverDeviceLists), ticked by the device set.
// Throws DbError.
QList<FilterListItem> LoadFilterControllerList(vessar::db::Session& db, const QString& deviceSet,
                                               quint16 operatorType);
// Line 2 of the saved layout: the last 6 hexadecimal digits of each unticked item's id.
QString ExcludedControllersText(const QList<FilterListItem>& items);
// Unticks, for each 6-digit part, the first item whose id ends with it.
void UntickExcluded(QList<FilterListItem>& items, const QStringList& parts);

// ---- the panel ---------------------------------------------------------------------------------

class FilterPanel : public QWidget {
    Q_OBJECT
public:
    explicit FilterPanel(QWidget* parent = nullptr);

    // "Настроить фильтр": fills the controller list from the main database and FilterDeviceSet;
    // shows the panel only when showPanel. Throws DbError.
    void AdvToolBarButton7Click(bool showPanel);
    // "ОК": false (and the message "Неверный формат событий.") when the code list is refused.
    bool AdvGlowButton5Click();
    void AdvGlowButton158Click(); // tick all
    void AdvGlowButton216Click(); // untick all

    QList<FilterListItem> items() const;
    void setItems(const QList<FilterListItem>& items);
    // Writes the direction, the conditions and the code mode into the filter state.
    void syncLiveState();

    // ---- widgets (documented names)
    QTabWidget* FilterPages;
    QListWidget* CheckListBoxFilter1;
    QPushButton* AdvGlowButton158;
    QPushButton* AdvGlowButton216;
    QComboBox* ComboBox120;
    QLineEdit* Edit28;
    std::array<QCheckBox*, 8> chb_usl{};   // chb_usl1 .. chb_usl8
    std::array<QLineEdit*, 8> uslEdits{};  // Edit2, Edit27, Edit33, Edit34, Edit35, Edit40, Edit41, Edit42
    QListWidget* CheckListBox1;
    QPushButton* AdvGlowButton5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace monitoring
