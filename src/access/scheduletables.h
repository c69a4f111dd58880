#pragma once
// Where a set of time modes and yearly schedules lives and what its writes do beside the rows.
// The access set (fb_trg, fb_tin, fb_gra, fb_gra2, named by fb_tdg) reaches the controllers: its
// writes queue their change for the server and write the operator journal, its schedules carry a
// code id2 (200 at most) and two default flags per year, and a schedule may go once its year is
// past. The report set (fb_trg_r, fb_tin_r, fb_gra_r, fb_gra2_r, named by fb_tdg_r) never leaves
// the client's database: nothing is queued or journalled, its schedules have no code and no
// limit, one default flag over all years, and a schedule that a person's report row names stays.
#include <QString>

namespace vessar::access {

struct ScheduleTables {
    QString modes;     // time modes: id, id2, name, color, fork
    QString intervals; // their intervals: id, parent, start1, finish
    QString schedules; // yearly schedules: id, name, vyear, prost, flag1 (and id2, flag2)
    QString days;      // assigned days: graf, dat, tr
    QString holders;   // the people's rows naming a schedule in graph1 (and graph2)
    bool reachesControllers = true;

    // The statement with "{modes}", "{intervals}", "{schedules}", "{days}" and "{holders}" put in
    // (the names are this program's constants, never an operator's text).
    QString sql(const char* statement) const;
};

const ScheduleTables& AccessScheduleTables();
const ScheduleTables& ReportScheduleTables();

} // namespace vessar::access
