#pragma once
// The databases of the access tests (one pair for the whole program) and a clean slate of the
// tables the section writes.
#include "access/accessrefusal.h"
#include "support/fbfixture.h"

#include <functional>

inline testsupport::TestDatabases& accessDb()
{
    static testsupport::TestDatabases dbs;
    return dbs;
}

inline void clearAccessTables(vessar::db::Session& s)
{
    for (const char* t : {"fb_trg", "fb_tin", "fb_gra", "fb_gra2", "fb_tdg", "fb_upd", "fb_SYL"})
        s.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
}

// The refusal text of an access operation; empty when it ran through.
inline QString accessRefusalOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const vessar::access::AccessRefusal& e) {
        return e.message();
    }
    return {};
}
