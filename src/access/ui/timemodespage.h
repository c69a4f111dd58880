#pragma once
// Page " Временные режимы " of the section "Графики доступа" (and, with the report setup, of the
// section "Графики для отчетов"): the list of time modes, adding a mode, and the editor of a
// mode's name, colour and intervals.
#include "access/timemodestore.h"
#include "access/ui/schedulepagessetup.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vessar::ui { class StringGrid; class ColorSelector; }

namespace vessar::access {

class IntervalTimeEdits;

class TimeModesPage : public QWidget {
    Q_OBJECT
public:
    explicit TimeModesPage(QWidget* parent = nullptr, const SchedulePagesSetup& setup = AccessSchedulePages());

    // Reloads the grid and resets the editor; the row of `selectId` becomes current and opens.
    void loadtrglist(std::optional<qint64> selectId = std::nullopt);
    // The intervals and colour of the mode in grid row `row` into the editor.
    void loadtinlist(int row);
    void sumtinlist();

private:
    void onRowSelected(int row);
    void onAddMode();
    void onAddInterval();
    void onRemoveInterval();
    void onSaveMode();
    void onDeleteMode();
    QVector<StoredInterval> editorIntervals() const;
    qint64 currentModeId() const;
    const ScheduleTables& tables() const { return *m_setup.tables; }

    SchedulePagesSetup m_setup;

    vessar::ui::StringGrid* modeGrid;
    QTabWidget* editorPager;
    QLineEdit* newNameEdit;
    QPushButton* addModeButton;
    QLineEdit* nameEdit;
    vessar::ui::ColorSelector* colorSelector;
    QListWidget* intervalList;
    QListWidget* intervalIds;
    QLineEdit* startHourEdit;
    QLineEdit* startMinuteEdit;
    QLineEdit* endHourEdit;
    QLineEdit* endMinuteEdit;
    IntervalTimeEdits* timeEdits;
    QPushButton* addIntervalButton;
    QPushButton* removeIntervalButton;
    QLabel* totalLabel;
    QPushButton* saveModeButton;
    QPushButton* deleteModeButton;
    bool loading = false;
};

} // namespace vessar::access
