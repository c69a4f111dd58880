/*
 * Keeps the process-wide filter state and converts between the ticked controller list, the
 * bracketed device set and the saved list of unticked controllers. The item text carries the id:
 * FilterItemText writes it at the end and FilterItemDeviceId cuts it out again, so the two must
 * change together. LoadFilterControllerList sets the ticks from a device set, and
 * DeviceSetFromItems turns ticks back into one.
 */
#include "monitoring/monitoringfilter.h"

#include "platform/db/russianorder.h"
#include "platform/db/db.h"
#include "platform/text/network.h"
#include "session/sessionstate.h"

using vessar::text::FormatMac;
using vessar::text::RemoveColons;

namespace vessar::monitoring {

MonitoringFilterState& MonitoringFilter()
{
    static MonitoringFilterState s;
    return s;
}

// Assigns in place, so references already taken from MonitoringFilter() stay valid and see the
// reset values.
void ResetMonitoringFilter() { MonitoringFilter() = MonitoringFilterState{}; }

QString FilterItemDeviceId(const QString& itemText)
{
    // name + " (" + 17 characters + ")"
    if (itemText.size() < 18)
        return {};
    // Counting from the end lets the name contain brackets of its own: the last 18 characters are
    // the id and the closing ")", of which 17 are taken.
    return RemoveColons(itemText.mid(itemText.size() - 18, 17));
}

QString NormalizeCodeList(const QString& text)
{
    QString out = text;
    out.remove(u' ');
    return out;
}

bool CodeListFormatOk(const QString& normalized)
{
    // Splitting an empty text would give one empty part, which the length test below would refuse.
    if (normalized.isEmpty())
        return true;
    // Empty parts are kept by the split, so a doubled or trailing comma fails the check.
    const QStringList parts = normalized.split(u',');
    for (const QString& p : parts)
        if (p.size() != 4)
            return false;
    return true;
}

std::optional<QChar> FilterCodeKey(QChar key)
{
    if ((key >= u'0' && key <= u'9') || (key >= u'A' && key <= u'F') || key == u'*' || key == u',' || key == QChar(8))
        return key;
    if (key >= u'a' && key <= u'f')
        return key.toUpper();
    return std::nullopt;
}

QString FilterItemText(const QString& name, const QString& id)
{
    return name + QStringLiteral(" (") + FormatMac(id) + QStringLiteral(")");
}

bool DeviceSetShows(const QString& deviceSet, const QString& id)
{
    if (deviceSet.isEmpty())
        return true;
    if (deviceSet == QLatin1String("[none]"))
        return false;
    // The brackets force a match on the whole id, so part of an id or a run across two entries
    // does not count.
    return deviceSet.contains(QLatin1Char('[') + id + QLatin1Char(']'));
}

QString DeviceSetFromItems(const QList<FilterListItem>& items)
{
    if (items.isEmpty())
        return {};
    QString set;
    int ticked = 0;
    for (const FilterListItem& item : items) {
        if (!item.ticked)
            continue;
        ++ticked;
        set += QLatin1Char('[') + FilterItemDeviceId(item.text) + QLatin1Char(']');
    }
    // Stored as "no restriction" rather than as a full list, so a controller that is not among the
    // items is shown too.
    if (ticked == items.size())
        return {};
    if (ticked == 0)
        return QStringLiteral("[none]");
    return set;
}

QList<FilterListItem> LoadFilterControllerList(vessar::db::Session& db, const QString& deviceSet, quint16 operatorType)
{
    QList<FilterListItem> out;
    const vessar::db::Result r = db.query(QStringLiteral("SELECT id,name FROM fb_dvs ORDER by ") + vessar::db::RussianOrder(QStringLiteral("name")));
    const vessar::session::WorkstationState& s = vessar::session::state().workstation();
    for (const vessar::db::Row& row : r.rows) {
        const QString id = row.value(0).toString();
        if (!vessar::session::DeviceAllowed(id))
            continue;
        // An observer with no device lists at all is not restricted by this test.
        if (operatorType == 3 && !s.ObserverDeviceLists.isEmpty() && vessar::session::ObserverDenied(0, id))
            continue;
        out << FilterListItem{FilterItemText(row.value(1).toString(), id), DeviceSetShows(deviceSet, id)};
    }
    return out;
}

QString ExcludedControllersText(const QList<FilterListItem>& items)
{
    QString out;
    // The tails are joined without a separator: 0123456789AB adds 6789AB, and the layout decoder
    // cuts the line every six characters.
    for (const FilterListItem& item : items)
        if (!item.ticked)
            out += FilterItemDeviceId(item.text).right(6);
    return out;
}

void UntickExcluded(QList<FilterListItem>& items, const QStringList& parts)
{
    for (const QString& part : parts) {
        for (FilterListItem& item : items) {
            // The layout decoder upper-cases its parts while the id keeps the case of the item
            // text, hence the comparison without case.
            if (FilterItemDeviceId(item.text).right(6).compare(part, Qt::CaseInsensitive) == 0) {
                item.ticked = false;
                break;
            }
        }
    }
}

} // namespace vessar::monitoring
