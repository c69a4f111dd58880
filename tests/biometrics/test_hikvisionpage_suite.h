#pragma once
// The Hikvision tests' suite: one fresh pair of databases, the session pointed at them, the
// workstation's switches cleared, and the family's tables dropped before each test, so every test
// starts where a first switch-on would.
#include "people/registersuite.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

namespace hikvisiontest {

class HikvisionSuite : public peopletest::RegisterSuite {
protected:
    void SetUp() override
    {
        OpenSession({"FB_MIN", "FB_DVS"});
        vessar::session::state().workstation() = {};
        DropTables();
    }
    static void DropTables()
    {
        for (auto [image, table] : {std::pair{false, "HIKVISION_BIO_DVS"}, std::pair{true, "HIKVISION_FACES"},
                                    std::pair{true, "HIKVISION_FINGERS"}}) {
            auto& db = image ? Image() : Main();
            if (db.scalar(QStringLiteral("select count(*) from RDB$RELATIONS WHERE RDB$RELATION_NAME=:t"),
                          {{QStringLiteral("t"), QLatin1String(table)}})
                    .toInt() > 0)
                db.exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
        }
    }
    static vessar::db::Session& Main() { return vessar::session::pFIBDatabase1(); }
    static vessar::db::Session& Image() { return vessar::session::pFIBDatabase2(); }
    static void AddController(const QString& id, const QString& name)
    {
        Main().exec(QStringLiteral("INSERT INTO fb_dvs (id, name) VALUES (:i, :n)"),
                    {{QStringLiteral("i"), id}, {QStringLiteral("n"), name}});
    }
};

} // namespace hikvisiontest
