#pragma once
// The register suite of the people tests (one fresh pair of databases, the session pointed at
// them, the main connections open) with the operator's limits cleared for every test and two
// small helpers.
#include "people/registersuite.h"

namespace integrationtest {

class IntegrationSuite : public peopletest::RegisterSuite {
protected:
    static void OpenSession(std::initializer_list<const char*> emptiedTables)
    {
        RegisterSuite::OpenSession(emptiedTables);
        vessar::session::state().workstation() = {};
    }
    static void Exec(const QString& sql, const vessar::db::Params& params = {})
    {
        vessar::session::DbExec(vessar::session::pFIBDatabase1(), sql, params);
    }
    static vessar::db::Session& Db() { return vessar::session::pFIBDatabase1(); }
};

} // namespace integrationtest
