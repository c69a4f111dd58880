/*
 * Adapts the shared access schedule pages to the report section. One setup object carries the
 * report tables, a map of control names and two hooks, and the panel's constructor hands it to the
 * base class, which supplies the pages. The hooks are given as functions, so each hook object is
 * made only when its function is first called. The setup and the hooks are function-local statics:
 * they are built once, stay unchanged and live until the program ends, so references to them
 * remain valid after the functions return.
 */
#include "reports/ui/reportschedulespanel.h"

#include "access/boundpeople.h"
#include "access/ui/accessregister.h"
#include "access/ui/boundpeopledialog.h"
#include "access/ui/schedulespage.h"
#include "access/ui/timemodespage.h"
#include "printing/ui/scheduleprint.h"

namespace vessar::reports {

namespace {

// "Печать графика": the open report schedule as the editor shows it, with the report modes' intervals.
const access::ScheduleHook& printHook()
{
    // The lambda captures nothing and takes all it needs from its arguments, so one hook object
    // serves every panel. The year to print is worked out from the open schedule passed in, not
    // from a stored copy, and the last argument selects the report interval tables instead of
    // those of the access schedules.
    static const access::ScheduleHook hook = [](QWidget* parent, const access::OpenSchedule& schedule) {
        printing::SchedulePrint::printYear(schedule.name, access::PrintedYear(schedule), parent,
                                           printing::IntervalTables::Report);
    };
    return hook;
}

// "Показать пользователей": TForm33 in its report-schedule mode.
const access::ScheduleHook& peopleHook()
{
    // Only the schedule's id is passed on, not its name or days. The id does not say by itself
    // which kind of schedule it belongs to, so the mode has to go with it.
    static const access::ScheduleHook hook = [](QWidget* parent, const access::OpenSchedule& schedule) {
        access::ShowBoundPeople(parent, access::BoundMode::ReportSchedule, schedule.id);
    };
    return hook;
}

} // namespace

// Every call returns the same object, so all panels of this section share one setup and must treat
// it as read-only.
const access::SchedulePagesSetup& ReportSchedulePages()
{
    // In each pair the left name is the one used by the access section and the right name is its
    // counterpart here, for example Edit23 becomes Edit72. The right names cannot be computed from
    // the left ones: Edit20 becomes Edit70, but Edit51 becomes AdvEdit5, and the twelve calendars
    // just gain an "r". Names with a suffix mostly follow their base name, as ComboBox4_1 goes to
    // ComboBox28_1 because ComboBox4 goes to ComboBox28. CheckBox19_2 is an exception, being the
    // partner of CheckBox9. Both columns are free of duplicates, and a new pair should keep them
    // so.
    static const access::SchedulePagesSetup setup{
        &access::ReportScheduleTables(),
        {
            // the section's pager
            {QStringLiteral("AdvOfficePager4"), QStringLiteral("AdvOfficePager15")},
            // " Временные режимы "
            {QStringLiteral("AdvStringGrid15"), QStringLiteral("AdvStringGrid20")},
            {QStringLiteral("AdvOfficePager13"), QStringLiteral("AdvOfficePager16")},
            {QStringLiteral("Edit20"), QStringLiteral("Edit70")},
            {QStringLiteral("AdvGlowButton21"), QStringLiteral("AdvGlowButton118")},
            {QStringLiteral("Edit21"), QStringLiteral("Edit71")},
            {QStringLiteral("AdvOfficeColorSelector1"), QStringLiteral("AdvOfficeColorSelector2")},
            {QStringLiteral("ListBox3"), QStringLiteral("ListBox15")},
            {QStringLiteral("ListBox3_1"), QStringLiteral("ListBox15_1")},
            {QStringLiteral("Edit51"), QStringLiteral("AdvEdit5")},
            {QStringLiteral("Edit52"), QStringLiteral("AdvEdit6")},
            {QStringLiteral("Edit53"), QStringLiteral("AdvEdit7")},
            {QStringLiteral("Edit54"), QStringLiteral("AdvEdit8")},
            {QStringLiteral("AdvGlowButton24"), QStringLiteral("AdvGlowButton106")},
            {QStringLiteral("AdvGlowButton25"), QStringLiteral("AdvGlowButton107")},
            {QStringLiteral("Label114"), QStringLiteral("Label189")},
            {QStringLiteral("AdvGlowButton22"), QStringLiteral("AdvGlowButton119")},
            {QStringLiteral("AdvGlowButton23"), QStringLiteral("AdvGlowButton103")},
            // " Графики "
            {QStringLiteral("Splitter1"), QStringLiteral("Splitter2")},
            {QStringLiteral("Panel2"), QStringLiteral("Panel35")},
            {QStringLiteral("SectionListBox1"), QStringLiteral("SectionListBox2")},
            {QStringLiteral("ListBox4_1"), QStringLiteral("ListBox16_1")},
            {QStringLiteral("HTMLabel1"), QStringLiteral("HTMLabel2")},
            {QStringLiteral("Edit23"), QStringLiteral("Edit72")},
            {QStringLiteral("AdvSpinEdit5"), QStringLiteral("AdvSpinEdit16")},
            {QStringLiteral("AdvGlowButton29"), QStringLiteral("AdvGlowButton110")},
            {QStringLiteral("GroupBox10"), QStringLiteral("GroupBox9")},
            {QStringLiteral("PlannerCalendar1"), QStringLiteral("PlannerCalendar1r")},
            {QStringLiteral("PlannerCalendar2"), QStringLiteral("PlannerCalendar2r")},
            {QStringLiteral("PlannerCalendar3"), QStringLiteral("PlannerCalendar3r")},
            {QStringLiteral("PlannerCalendar4"), QStringLiteral("PlannerCalendar4r")},
            {QStringLiteral("PlannerCalendar5"), QStringLiteral("PlannerCalendar5r")},
            {QStringLiteral("PlannerCalendar6"), QStringLiteral("PlannerCalendar6r")},
            {QStringLiteral("PlannerCalendar7"), QStringLiteral("PlannerCalendar7r")},
            {QStringLiteral("PlannerCalendar8"), QStringLiteral("PlannerCalendar8r")},
            {QStringLiteral("PlannerCalendar9"), QStringLiteral("PlannerCalendar9r")},
            {QStringLiteral("PlannerCalendar10"), QStringLiteral("PlannerCalendar10r")},
            {QStringLiteral("PlannerCalendar11"), QStringLiteral("PlannerCalendar11r")},
            {QStringLiteral("PlannerCalendar12"), QStringLiteral("PlannerCalendar12r")},
            {QStringLiteral("AdvGlowButton28"), QStringLiteral("AdvGlowButton111")},
            {QStringLiteral("AdvGlowButton26"), QStringLiteral("AdvGlowButton112")},
            {QStringLiteral("AdvGlowButton30"), QStringLiteral("AdvGlowButton113")},
            {QStringLiteral("AdvGlowButton245"), QStringLiteral("AdvGlowButton246")},
            {QStringLiteral("Label48"), QStringLiteral("Label48r")},
            {QStringLiteral("AdvOfficePager7"), QStringLiteral("AdvOfficePager17")},
            {QStringLiteral("Label58"), QStringLiteral("Label195")},
            {QStringLiteral("ComboBox4"), QStringLiteral("ComboBox28")},
            {QStringLiteral("ComboBox4_1"), QStringLiteral("ComboBox28_1")},
            {QStringLiteral("ComboBox4_2"), QStringLiteral("ComboBox28_2")},
            {QStringLiteral("ComboBox4_3"), QStringLiteral("ComboBox28_3")},
            {QStringLiteral("AdvSpinEdit1"), QStringLiteral("AdvSpinEdit17")},
            {QStringLiteral("AdvSpinEdit2"), QStringLiteral("AdvSpinEdit18")},
            {QStringLiteral("AdvGlowButton27"), QStringLiteral("AdvGlowButton115")},
            {QStringLiteral("Label113"), QStringLiteral("Label202")},
            {QStringLiteral("ComboBox5"), QStringLiteral("ComboBox29")},
            {QStringLiteral("ComboBox5_1"), QStringLiteral("ComboBox29_1")},
            {QStringLiteral("AdvSpinEdit6"), QStringLiteral("AdvSpinEdit19")},
            {QStringLiteral("AdvGlowButton32"), QStringLiteral("AdvGlowButton116")},
            {QStringLiteral("ComboBox34"), QStringLiteral("ComboBox63")},
            {QStringLiteral("ComboBox62"), QStringLiteral("ComboBox64")},
            {QStringLiteral("AdvGlowButton161"), QStringLiteral("AdvGlowButton162")},
            {QStringLiteral("AdvGlowButton59"), QStringLiteral("AdvGlowButton117")},
            {QStringLiteral("CheckBox8"), QStringLiteral("CheckBox19")},
            {QStringLiteral("CheckBox9"), QStringLiteral("CheckBox19_2")},
            {QStringLiteral("ComboBox20"), QStringLiteral("ComboBox31")},
            {QStringLiteral("Label140"), QStringLiteral("Label209")},
            {QStringLiteral("Label141"), QStringLiteral("Label210")},
            {QStringLiteral("Label142"), QStringLiteral("Label213")},
            {QStringLiteral("Label143"), QStringLiteral("Label214")},
        },
        &printHook,
        &peopleHook,
    };
    // The two page names, AdvOfficePage25 and AdvOfficePage28, are not in the map above; the
    // panel's constructor sets them.
    return setup;
}

// The setup goes to the base constructor, so the tables and names are already known while the base
// part is being built.
ReportSchedulesPanel::ReportSchedulesPanel(QWidget* parent) : access::AccessSchedulesPanel(parent, ReportSchedulePages())
{
    // Both pages come from the base class, so they can be named only after its constructor has
    // run. The pointers are used without a check, which requires the base to have created both
    // pages by then.
    timeModes()->setObjectName(QStringLiteral("AdvOfficePage25"));
    schedules()->setObjectName(QStringLiteral("AdvOfficePage28"));
}

} // namespace vessar::reports
