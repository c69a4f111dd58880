/*
 * Binds member variables as the output columns of a SOCI statement and builds an event from the
 * row they hold. SOCI keeps references to these members, so the object must stay alive and in
 * place while the statement fetches.
 */
#include "database/archivecolumnsfetch.h"

#include <soci/soci.h>

namespace vessar::database {

void ArchiveColumnsFetch::bindInto(soci::statement& st)
{
    // The order of these calls decides which column lands in which member.
    st.exchange(soci::into(m_id, m_ind[0]));
    st.exchange(soci::into(m_dt, m_ind[1]));
    st.exchange(soci::into(m_dvs, m_ind[2]));
    st.exchange(soci::into(m_evn, m_ind[3]));
    st.exchange(soci::into(m_evnh, m_ind[4]));
    st.exchange(soci::into(m_uid, m_ind[5]));
    st.exchange(soci::into(m_idh, m_ind[6]));
    st.exchange(soci::into(m_usr, m_ind[7]));
}

ArchiveEvent ArchiveColumnsFetch::event() const
{
    // Only the indicator tells a NULL; the member itself may hold an older value.
    const auto isNull = [this](int i) { return m_ind[i] == soci::i_null; };
    ArchiveEvent e;
    e.id = isNull(0) ? 0 : m_id;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
    if (!isNull(1))
        e.dt = QDateTime(QDate(m_dt.tm_year + 1900, m_dt.tm_mon + 1, m_dt.tm_mday),
                         QTime(m_dt.tm_hour, m_dt.tm_min, m_dt.tm_sec));
    e.dvs = isNull(2) ? QString() : QString::fromUtf8(m_dvs.c_str());
    e.evn = isNull(3) ? 0 : static_cast<int>(m_evn);
    e.evnh = isNull(4) ? 0 : static_cast<int>(m_evnh);
    e.uid = isNull(5) ? QString() : QString::fromUtf8(m_uid.c_str());
    e.idh = isNull(6) ? 0 : m_idh;
    e.usr = isNull(7) ? 0 : m_usr;
    return e;
}

} // namespace vessar::database
