/*
 * Builds the warnings text from two queries over the controllers, one line per row found.
 */
#include "mainwindow/controllerwarnings.h"

#include "platform/db/db.h"

namespace vessar::mainwindow {

QString WarningsListText(vessar::db::Session& db)
{
    QString text;
    const auto noScheme = db.query(QStringLiteral(
        "SELECT name FROM fb_dvs WHERE stat=0 AND vtype<>9 AND vtype<>11 AND id not in (SELECT distinct kont FROM fb_odo2)"));
    for (int i = 0; i < noScheme.size(); ++i)
        text += QStringLiteral("Контроллер \"%1\" не закреплен ни за одной схемой доступа.\r\n").arg(noScheme.value(i, 0).toString());
    // A controller is listed when its last_upd_id is below the highest id in FB_UPD; with that
    // table empty the comparison is null and none is listed.
    const auto stale = db.query(QStringLiteral(
        "SELECT name FROM fb_dvs WHERE last_upd_id<(SELECT max(b.id) FROM FB_UPD b)"));
    for (int i = 0; i < stale.size(); ++i)
        text += QStringLiteral("Контроллер \"%1\" может содержать неактуальные данные.\r\n").arg(stale.value(i, 0).toString());
    return text;
}

} // namespace vessar::mainwindow
