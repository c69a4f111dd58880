#pragma once
// The databases of the report schedule tests (one pair for the whole program) and a clean slate
// of the tables the section writes or must leave alone.
#include "support/fbfixture.h"

inline testsupport::TestDatabases& reportScheduleDb()
{
    static testsupport::TestDatabases dbs;
    return dbs;
}

inline void clearReportScheduleTables(vessar::db::Session& s)
{
    for (const char* t : {"fb_trg_r", "fb_tin_r", "fb_gra_r", "fb_gra2_r", "fb_tdg_r", "fb_trg", "fb_tin", "fb_gra", "fb_gra2",
                          "fb_upd", "fb_SYL"})
        s.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
}
