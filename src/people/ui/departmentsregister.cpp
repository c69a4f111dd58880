/*
 * Hands callbacks to the main window and to the people windows, so that they can open panels and
 * pickers without creating them directly. Nothing is built at registration: panels are made when
 * createPanel is called, and the two picker windows on their first use. Registration must
 * therefore run before a section or picker is asked for.
 */
#include "people/ui/departmentsregister.h"

#include "mainwindow/ui/sectionregistry.h"
#include "people/ui/archivesectionpanel.h"
#include "people/ui/departmentpickerwindow.h"
#include "people/ui/employeepickerwindow.h"
#include "people/ui/departmentssectionpanel.h"
#include "people/ui/peoplehooks.h"
#include "people/ui/vehiclessectionpanel.h"
#include "printing/ui/personcarddialog.h"

#include <QPointer>

namespace vessar::people {

void RegisterDepartmentsSection()
{
    // A double click in the archive prints the archived person's card.
    ArchiveSectionPanel::SetArchivedCardPrinter([](QWidget* parent, qint64 id) {
        printing::PersonCardDialog::open(printing::CardSource::Archive, id, parent);
    });
    mainwindow::RegisterSection(mainwindow::Section::Departments, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new DepartmentsSectionPanel(parent); },
        .load = [](QWidget* panel) {
            // The load callback gets a plain QWidget, so the cast both recovers the panel type and
            // skips a widget of another class.
            if (auto* p = qobject_cast<DepartmentsSectionPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    mainwindow::RegisterSection(mainwindow::Section::Vehicles, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new VehiclesSectionPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<VehiclesSectionPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    // The archive loads nothing when opened: the operator asks for the list.
    mainwindow::RegisterSection(mainwindow::Section::RemoteUsers, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new ArchiveSectionPanel(parent); },
        .load = {},
        .beforeLeave = {},
    });
    VehiclesSectionPanel::SetUserBinder([](QWidget* parent, qint64 car) {
        // The window belongs to the first caller's top-level window and is reused for later
        // callers. If that owner destroys it, the QPointer turns null and a new one is made.
        static QPointer<EmployeePickerWindow> window;
        if (!window)
            window = new EmployeePickerWindow(parent ? parent->window() : nullptr);
        // The kept window still has the vehicle of the previous call, so mode and vehicle are set
        // before fill() and exec().
        window->mode = 7;
        window->vehicle = car;
        window->fill();
        window->exec();
    });
    // One picker window, made on first use and kept; it rebuilds its tree on every showing.
    SetDepartmentPicker([](QWidget* parent, qint64 preselected) -> std::optional<PickedDepartment> {
        static QPointer<DepartmentPickerWindow> window;
        // This picker is kept separately from the employee window above and is remade in the same
        // way once its owner has destroyed it.
        if (!window)
            window = new DepartmentPickerWindow(parent ? parent->window() : nullptr);
        return window->pick(preselected);
    });
}

} // namespace vessar::people
