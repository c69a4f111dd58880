/*
 * Joins the deviation documents panel to the main window and to the employee picker. Registration
 * hands over functions that create the panel and load it, and gives the panel a callback that runs
 * the picker modally and returns what was chosen.
 */
#include "reports/ui/reportsregister.h"

#include "mainwindow/ui/sectionregistry.h"
#include "people/ui/employeepickerwindow.h"
#include "reports/ui/deviationdocspanel.h"

#include <QPointer>

namespace vessar::reports {

void RegisterDeviationDocumentsSection()
{
    mainwindow::RegisterSection(mainwindow::Section::DeviationDocuments, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new DeviationDocsPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<DeviationDocsPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    // The employee fields of the two editing pages are filled from "Выбор сотрудника" (modes 3
    // and 5); one picker window, made on first use and kept.
    DeviationDocsPanel::SetEmployeePicker([](QWidget* parent, int mode) -> std::optional<ChosenEmployee> {
        static QPointer<people::EmployeePickerWindow> window;
        if (!window)
            window = new people::EmployeePickerWindow(parent ? parent->window() : nullptr);
        std::optional<ChosenEmployee> chosen;
        // The target captures the local `chosen` by reference, so it may stay installed only for
        // the length of exec(); the empty target set afterwards keeps a later pick from writing to
        // a dead variable. If the target is not called, `chosen` stays empty.
        people::EmployeePickerWindow::SetEmployeeTarget(mode, [&chosen](const people::PickedEmployee& picked) {
            chosen = ChosenEmployee{picked.id, picked.fullName};
        });
        window->mode = mode;
        window->fill();
        window->exec();
        people::EmployeePickerWindow::SetEmployeeTarget(mode, {});
        return chosen;
    });
}

} // namespace vessar::reports
