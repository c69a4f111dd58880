/*
 * Holds the plan data together: finds the map of an icon kind, gathers a page's icons, renumbers
 * pages, and converts between the id forms of sub-devices. Icons refer to their page by its index
 * in the page list, so taking out a page means rewriting the icons of the later ones. The key
 * helpers come as a pair, one cutting the front of an id for storage and the other putting it
 * back.
 */
#include "monitoring/planmodel.h"

namespace vessar::monitoring {

// Reuses the switch of the const overload. The cast to const picks that overload; without it the
// method would call itself without end. Casting the result back is sound because this object is
// not const.
QMap<QString, PlanIcon>& PlanSet::icons(IconKind kind)
{
    return const_cast<QMap<QString, PlanIcon>&>(static_cast<const PlanSet*>(this)->icons(kind));
}

const QMap<QString, PlanIcon>& PlanSet::icons(IconKind kind) const
{
    switch (kind) {
    case IconKind::Controller: return controllers;
    case IconKind::SubDevice: return subDevices;
    case IconKind::Linia: return linia;
    case IconKind::Trassir: return trassir;
    case IconKind::Unitronik: return unitronik;
    }
    return controllers;
}

// Within a kind the icons come in ascending order of their map key, so the result is the same for
// the same data.
QVector<PlanIcon> PlanSet::iconsOnPage(int plan) const
{
    QVector<PlanIcon> out;
    for (IconKind k : {IconKind::Controller, IconKind::SubDevice, IconKind::Linia, IconKind::Trassir, IconKind::Unitronik})
        for (const PlanIcon& icon : icons(k))
            if (icon.plan == plan)
                out.append(icon);
    return out;
}

// Removing page 1 erases the icons with plan 1, turns plan 2 into 1 and leaves plan 0 alone. An
// index outside the list changes nothing.
void PlanSet::removePage(int index)
{
    if (index < 0 || index >= pages.size())
        return;
    pages.remove(index);
    for (IconKind k : {IconKind::Controller, IconKind::SubDevice, IconKind::Linia, IconKind::Trassir, IconKind::Unitronik}) {
        QMap<QString, PlanIcon>& map = icons(k);
        for (auto it = map.begin(); it != map.end();) {
            if (it->plan == index) {
                // erase returns the following entry, so the loop must not advance again here or it
                // would skip one.
                it = map.erase(it);
                continue;
            }
            if (it->plan > index)
                --it->plan;
            ++it;
        }
    }
}

// The comparison is case-sensitive, and an id too short to have these characters is not CAN.
bool IsCanController(const QString& controllerId)
{
    return controllerId.mid(2, 2) == QLatin1String("CA");
}

QString SubDeviceKey(const QString& controllerId, int n)
{
    return controllerId.mid(6, 6) + QLatin1Char('_') + QString::number(n);
}

std::optional<SubDeviceRef> SubDeviceFromKey(const QString& key)
{
    // Exactly six characters must stand before the first underscore; the number is then read from
    // position 7.
    if (key.indexOf(QLatin1Char('_')) != 6)
        return std::nullopt;
    bool ok = false;
    const int n = key.mid(7).toInt(&ok);
    // Refuses keys such as "1A2B3C_" or "1A2B3C_x", where no whole number follows.
    if (!ok)
        return std::nullopt;
    SubDeviceRef ref;
    // SubDeviceKey drops the first six characters of the id, and this fixed prefix takes their
    // place. The round trip therefore gives back the original for ids that begin with 000B3C.
    ref.controllerId = QStringLiteral("000B3C") + key.left(6);
    ref.fullId = QStringLiteral("000B3C") + key;
    ref.number = n;
    return ref;
}

QString SubDeviceStoredKey(const QString& fullId)
{
    return fullId.mid(6);
}

namespace {
// The live and editor prefixes differ for each kind, so both icons of one object can exist under
// distinct names.
QString prefix(IconKind kind, bool live)
{
    switch (kind) {
    case IconKind::Controller: return live ? QStringLiteral("monitor_ico") : QStringLiteral("plan_ico");
    case IconKind::SubDevice: return live ? QStringLiteral("monitor_cpico") : QStringLiteral("plan_cpico");
    case IconKind::Linia: return live ? QStringLiteral("monitor_linia_ico") : QStringLiteral("plan_linia_ico");
    case IconKind::Trassir: return live ? QStringLiteral("monitor_trassir_ico") : QStringLiteral("plan_trassir_ico");
    case IconKind::Unitronik: return live ? QStringLiteral("monitor_unitronik_ico") : QStringLiteral("plan_unitronik_ico");
    }
    return {};
}
} // namespace

QString EditorIconName(IconKind kind, const QString& id)
{
    return prefix(kind, false) + id;
}

QString LiveIconName(IconKind kind, const QString& id)
{
    return prefix(kind, true) + id;
}

int IconSize(IconKind kind)
{
    switch (kind) {
    case IconKind::SubDevice: return 16;
    case IconKind::Unitronik: return 24;
    default: return 32;
    }
}

} // namespace vessar::monitoring
