/*
 * Puts the table names of the access or the report set into SQL written with placeholders, so that
 * one statement text serves both.
 */
#include "access/scheduletables.h"

namespace vessar::access {

QString ScheduleTables::sql(const char* statement) const
{
    // With the report set, "delete from {days}" becomes "delete from fb_gra2_r".
    QString text = QString::fromUtf8(statement);
    text.replace(QStringLiteral("{modes}"), modes);
    text.replace(QStringLiteral("{intervals}"), intervals);
    text.replace(QStringLiteral("{schedules}"), schedules);
    text.replace(QStringLiteral("{days}"), days);
    text.replace(QStringLiteral("{holders}"), holders);
    return text;
}

const ScheduleTables& AccessScheduleTables()
{
    // The values go by field order, so moving a field in the struct would silently swap tables.
    static const ScheduleTables t{QStringLiteral("fb_trg"), QStringLiteral("fb_tin"), QStringLiteral("fb_gra"),
                                  QStringLiteral("fb_gra2"), QStringLiteral("fb_tdg"), true};
    return t;
}

const ScheduleTables& ReportScheduleTables()
{
    static const ScheduleTables t{QStringLiteral("fb_trg_r"), QStringLiteral("fb_tin_r"), QStringLiteral("fb_gra_r"),
                                  QStringLiteral("fb_gra2_r"), QStringLiteral("fb_tdg_r"), false};
    return t;
}

} // namespace vessar::access
