/*
 * Reads fb_tdg_r once into a hash keyed by person and year, so that later lookups need no further
 * query.
 */
#include "reports/reportschedulerows.h"

namespace vessar::reports {

ReportScheduleRows ReportScheduleRows::load(vessar::db::Session& db)
{
    ReportScheduleRows out;
    db.queryEach(QStringLiteral("SELECT userid,gyear1,graph1 FROM fb_tdg_r"), {}, [&](const vessar::db::Row& r) {
        const std::pair<qint64, int> key{r.value(0).toLongLong(), r.value(1).toInt()};
        if (!out.m_first.contains(key)) // a later row of the same person and year changes nothing
            out.m_first.insert(key, r.value(2).isNull() ? QString() : r.value(2).toString().trimmed());
        return true;
    });
    return out;
}

std::optional<QString> ReportScheduleRows::graphOf(qint64 person, int year) const
{
    const auto it = m_first.constFind({person, year});
    // A missing key gives nullopt, while a stored empty text comes back as a value, which keeps
    // the two cases apart.
    if (it == m_first.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace vessar::reports
