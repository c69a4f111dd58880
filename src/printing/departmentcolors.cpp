/*
 * Loads department pass colours into a list headed by two entries for people without a department,
 * an order the lookup relies on when it is told to skip them.
 */
#include "printing/departmentcolors.h"

#include "platform/db/db.h"
#include "platform/text/colortext.h"
#include "session/settings.h"

namespace vessar::printing {

namespace {
QString departmentColorsSql() { return QStringLiteral("SELECT id,color FROM fb_pod"); }
} // namespace

DepartmentColors LoadDepartmentColors(vessar::db::Session& main) {
    using vessar::session::SettingKey;
    using vessar::session::Settings;
    // Here a missing [badge] color means white, not "no colour" as in the pass window.
    const QString stored = Settings::text(SettingKey::BadgeColor);
    const QColor none = vessar::text::StringToColor(stored.isEmpty() ? QStringLiteral("clWhite") : stored).value_or(QColor(Qt::white));
    DepartmentColors out{{QString(), none}, {QStringLiteral("0"), none}};
    const auto r = main.query(departmentColorsSql());
    for (int i = 0; i < r.size(); ++i) {
        const QString c = r.value(i, 1).toString().trimmed();
        // An empty or unreadable department colour becomes white, not the configured colour held
        // in none.
        out.push_back({r.value(i, 0).toString(), c.isEmpty() ? QColor(Qt::white)
                                                             : vessar::text::StringToColor(c).value_or(QColor(Qt::white))});
    }
    return out;
}

std::optional<QColor> ColorOfDepartment(const DepartmentColors& colors, const QString& departmentId, bool departmentsOnly) {
    // Starts at 2 to pass over the entries for the empty id and "0"; with no department rows the
    // loop then finds nothing.
    for (size_t i = departmentsOnly ? 2 : 0; i < colors.size(); ++i)
        if (colors[i].id == departmentId) return colors[i].color;
    return std::nullopt;
}

} // namespace vessar::printing
