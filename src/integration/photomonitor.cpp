/*
 * Computes what the photo monitor shows: cell positions, caption texts, the time a person spent
 * inside, and the menu for binding a controller to a cell. The layout and text functions depend on
 * their arguments alone, while LastEntryAt, ReadPhoto and CellMenuItems query the session they are
 * given. Photos are read through a separate image session, not the one holding events and
 * controllers.
 */
#include "integration/photomonitor.h"

#include "devices/devicetree.h"
#include "platform/db/db.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"
#include "session/workstationstate.h"

#include <iterator>

namespace vessar::integration {

using vessar::db::Params;

CellGrid CellGridFor(int count)
{
    switch (count) {
    case 2: return {2, 1};
    case 4: return {4, 1};
    case 8: return {4, 2};
    case 15: return {5, 3};
    default: return {1, 1};
    }
}

// Columns step by w + 1 and start at -1; rows below the first start at r * h + 1. Index 7 of 15 at
// 200 x 267 is column 2, row 1, so x is 401 and y is 268.
QRect CellRect(int index, int count, int w, int h)
{
    const CellGrid g = CellGridFor(count);
    const int c = index % g.cols;
    const int r = index / g.cols;
    const int top = r == 0 ? 0 : r * h + 1;
    return QRect(c * w + c - 1, top, w, h);
}

QSize CellAreaSize(int count)
{
    const int w = kCellWidth, h = kCellHeight;
    if (count == 8)
        return {4 * w + 3, 2 * h};
    if (count == 15)
        return {5 * w + 3, 3 * h};
    // Right only for the single-row counts: 4 gives 4 * 200 + 3 = 803 by 267. A new count with
    // several rows needs its own branch above.
    return {count * w + count - 1, h};
}

int CellCountChoice(int count)
{
    for (int i = 0; i < int(std::size(kCellCounts)); ++i)
        if (kCellCounts[i] == count)
            return i;
    return -1;
}

int PhotoMonitorSeconds(const QString& setting)
{
    bool ok = false;
    const int v = setting.trimmed().toInt(&ok);
    // " 30 " gives 30; "0", "-5", an empty text and a number too large for int give 600.
    return ok && v > 0 ? v : 600;
}

std::optional<QString> ExtraLineText(int kind, const vessar::monitoring::TUserCard& card, const QString& cellCaption)
{
    switch (kind) {
    case ExtraNone: return QStringLiteral(" ");
    case ExtraTabnum: return card.tabnum;
    case ExtraPosition: return card.dolj;
    case ExtraDepartment: return card.podr;
    case 4: return card.dop1;
    case 5: return card.dop2;
    case 6: return card.dop3;
    case 7: return card.dop4;
    // Cuts the last 19 characters, so a caption of 30 keeps 11. The qMax matters for shorter ones:
    // left() with a negative count would return the whole caption.
    case ExtraController: return cellCaption.left(qMax(0, int(cellCaption.size()) - 19));
    default: return std::nullopt;
    }
}

QString BottomBandText(const QString& timeText, const QString& direction, const vessar::monitoring::TUserCard& card)
{
    return QStringLiteral("[") + timeText + QStringLiteral("] ") + direction + QStringLiteral("\r\n") + card.lname +
           QLatin1Char(' ') + card.fname;
}

QString TimeInsideText(std::optional<qint64> seconds)
{
    if (!seconds)
        return QStringLiteral("-");
    // A negative span is shown as "0:00". Minutes do not roll over into hours.
    const qint64 s = qMax<qint64>(0, *seconds);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool IsExitPassage(const QString& direction, const QString& code)
{
    return direction == QStringLiteral("выход") && (code == QLatin1String("03") || code == QLatin1String("05"));
}

// The join is there for vor, which decides the code that counts as an entry: 5 when vor is 2, 3
// when vor is 1. Sorting by time descending makes the single row returned the newest.
std::optional<QDateTime> LastEntryAt(vessar::db::Session& db, const QString& dvs, const QString& userId)
{
    const auto r = vessar::session::DbQuery(
        db,
        QStringLiteral("SELECT FIRST 1 a.dt FROM fb_evn a, fb_dvs c WHERE a.dvs=c.id AND a.dvs=:dvs AND a.usr=:user AND "
                       "a.evnh=0 AND ((a.evn=5 AND c.vor=2) OR (a.evn=3 AND c.vor=1)) ORDER BY 1 DESC"),
        Params{{QStringLiteral("dvs"), dvs}, {QStringLiteral("user"), userId.toLongLong()}});
    if (r.isEmpty())
        return std::nullopt;
    return r.value(0, 0).toDateTime();
}

QByteArray ReadPhoto(vessar::db::Session& imageDb, qint64 userId)
{
    const auto r = vessar::session::DbQuery(imageDb, QStringLiteral("SELECT photo FROM uph WHERE userid=:user"),
                                            Params{{QStringLiteral("user"), userId}});
    // A missing row and a NULL photo look the same to the caller.
    return r.isEmpty() ? QByteArray() : r.value(0, 0).toByteArray();
}

QVector<CellMenuItem> CellMenuItems(vessar::db::Session& db, const QString& sectionHint, const QString& boundList,
                                    const QString& allowedDevices, int operatorType, const QStringList& observerLists)
{
    // The same walk of sections and controllers as the plan editor's menu; a bound controller
    // and a control board (type 9) are the ones it does not place.
    const QVector<vessar::devices::PlanMenuItem> items = vessar::devices::N71Click(db, sectionHint, boundList, {});
    QVector<CellMenuItem> out;
    for (const auto& it : items) {
        // Sections skip the access filters below, so one may be listed although its controllers
        // are hidden.
        if (it.tag == 2) {
            out << CellMenuItem{it.caption, it.hint, true, it.submenu, true};
            continue;
        }
        if (!vessar::session::DeviceAllowedIn(allowedDevices, it.hint))
            continue;
        // For operator type 3, a denial in either list is enough to hide the controller.
        if (operatorType == 3 && (vessar::session::ObserverDeniedIn(observerLists, 0, it.hint) ||
                                  vessar::session::ObserverDeniedIn(observerLists, 1, it.hint)))
            continue;
        // A controller that cannot be placed stays in the menu, but disabled.
        out << CellMenuItem{it.caption + QStringLiteral(" (") + vessar::text::FormatMac(it.hint) + QLatin1Char(')'), it.hint,
                            false, false, it.placesController};
    }
    return out;
}

} // namespace vessar::integration
