#pragma once
// The fetch targets of the archive columns (ArchiveEventColumns(), in that order) on a raw SOCI
// statement, and the event of the row fetched last: NULL numbers read as 0, NULL texts as empty,
// a NULL time as an invalid moment, a time to the whole second.
#include "database/archiverecord.h"

#include <soci/soci-backend.h>

#include <ctime>
#include <string>

namespace soci { class statement; }

namespace vessar::database {

class ArchiveColumnsFetch {
public:
    // Adds the eight into() targets to the statement, after whatever it already has.
    void bindInto(soci::statement& st);
    ArchiveEvent event() const;

private:
    long long m_id = 0, m_evn = 0, m_evnh = 0, m_idh = 0, m_usr = 0;
    std::tm m_dt{};
    std::string m_dvs, m_uid;
    soci::indicator m_ind[8] = {};
};

} // namespace vessar::database
