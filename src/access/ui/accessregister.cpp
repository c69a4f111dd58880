/*
 * Connects the access panels to the main window, the controller property pages and the yearly
 * print by handing over callbacks. Panels are built when the registry calls createPanel, and their
 * data is read when it calls load. The print callback converts the open schedule with PrintedYear,
 * so it works from the editor's data and not from the database.
 */
#include "access/ui/accessregister.h"

#include "access/ui/accessschedulespanel.h"
#include "access/ui/accessschemespanel.h"
#include "access/ui/boundpeopledialog.h"
#include "access/ui/commonzonespanel.h"
#include "access/ui/controllerschemestab.h"
#include "devices/controllerpagehooks.h"
#include "platform/text/network.h"
#include "access/schedulehooks.h"
#include "mainwindow/ui/sectionregistry.h"
#include "printing/ui/scheduleprint.h"

#include <QHash>

namespace vessar::access {

printing::YearSchedule PrintedYear(const OpenSchedule& schedule)
{
    printing::YearSchedule year;
    year.year = schedule.year;
    // Each month gets its full number of empty codes first, so days without an entry print as free
    // and the writes by day number below have a slot to go to.
    for (int month = 1; month <= 12; ++month)
        year.dayCodes[month - 1].assign(printing::MonthLength(schedule.year, month), QString());
    // The days hold mode ids while the print wants codes; the hash avoids searching the modes
    // again for each day.
    QHash<qint64, QString> codes;
    for (const EditorMode& m : schedule.modes)
        codes.insert(m.id, m.code);
    for (const ScheduleDay& d : schedule.days) {
        // Days of another year must be skipped: 29 February of a leap year, for instance, would
        // index past the 28 entries of a common year.
        if (!d.date.isValid() || d.date.year() != schedule.year)
            continue;
        // Months and days count from 1 and the arrays from 0, so 5 March goes to [2][4]. A mode id
        // that is not in the list gives an empty code, the same as a free day.
        year.dayCodes[d.date.month() - 1][d.date.day() - 1] = codes.value(d.modeId);
    }
    return year;
}

void RegisterAccessSchedulesSection()
{
    // "Печать графика": the editor's days as they are now, saved or not.
    SetSchedulePrintHook([](QWidget* parent, const OpenSchedule& schedule) {
        printing::SchedulePrint::printYear(schedule.name, PrintedYear(schedule), parent);
    });
    mainwindow::RegisterSection(mainwindow::Section::AccessSchedules, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new AccessSchedulesPanel(parent); },
        .load = [](QWidget* panel) {
            // A panel of another type casts to null and is left alone.
            if (auto* p = qobject_cast<AccessSchedulesPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

// The page " Cхемы доступа " of the controller property pages and their "Количество ключей *".
static void RegisterControllerPages()
{
    // The static casts below rely on the page being the one that make created, so these callbacks
    // must be replaced together.
    auto& hooks = devices::controllerPageHooks();
    hooks.schemes.make = [](QWidget* parent) -> QWidget* { return new ControllerSchemesTab(parent); };
    hooks.schemes.load = [](QWidget* page, const QString& id) {
        // The tab is given the id in the form FormatMac produces, not as the hook receives it.
        static_cast<ControllerSchemesTab*>(page)->showodo(text::FormatMac(id));
    };
    hooks.schemes.enable = [](QWidget* page, bool on) { static_cast<ControllerSchemesTab*>(page)->setControlsEnabled(on); };
    hooks.showKeyCounts = [](QWidget* parent, const QString& displayId) { ShowControllerKeyCounts(parent, displayId); };
}

void RegisterAccessSchemeSections()
{
    RegisterBoundPeopleHooks();
    RegisterControllerPages();
    mainwindow::RegisterSection(mainwindow::Section::AccessSchemes, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new AccessSchemesPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<AccessSchemesPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    mainwindow::RegisterSection(mainwindow::Section::CommonZones, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new CommonZonesPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<CommonZonesPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

} // namespace vessar::access
