#pragma once
// "Журнал Юнитроник" (main panel panel3_4, section 24): the fire panel's events of a period from
// unitronik_logs, newest first, with the panel's event texts and the names of the objects.
#include "platform/ui/periodedits.h"

#include <QWidget>

class QPushButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::integration {

class UnitronikJournalPanel : public QWidget {
    Q_OBJECT
public:
    explicit UnitronikJournalPanel(QWidget* parent = nullptr);

    // The section loader: both dates today, 0:00 to 23:59, the grid emptied.
    void OpenSection();
    // "Показать события" (AdvGlowButton223).
    void onShowEvents();

    // PlannerDatePicker18, AdvEdit12, AdvEdit13 to PlannerDatePicker19, AdvEdit14, AdvEdit15
    vessar::ui::PeriodEdits period;
    QPushButton* showButton;
    vessar::ui::StringGrid* grid; // AdvStringGrid33
};

} // namespace vessar::integration
