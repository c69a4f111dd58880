/*
 * Holds the process-wide event hooks and derives from an event what the sub-device icons and the
 * plan hint are to show.
 */
#include "monitoring/monitoringhooks.h"

namespace vessar::monitoring {

MonitoringHooks& monitoringHooks()
{
    static MonitoringHooks h;
    return h;
}

SubIconStates SubDeviceIconStates(const QString& qualifier, const QString& code)
{
    SubIconStates out;
    bool ok = false;
    const int bits = code.toInt(&ok, 16);
    // A code that is not hexadecimal switches no icon.
    if (!ok)
        return out;
    const QString q = qualifier.toUpper();
    if ((q == QLatin1String("E1") || q == QLatin1String("E2")) && bits != 0) {
        // Each bit yields a state, set or not, so icons also go back to normal: E2 with code 05
        // makes 9 and 11 active and 10 and 12 to 16 normal.
        const int first = q == QLatin1String("E1") ? 1 : 9;
        for (int b = 0; b < 8; ++b)
            out.push_back({first + b, ((bits >> b) & 1) != 0});
    } else if (q == QLatin1String("E3") && bits == 0) {
        for (int n = 1; n <= 16; ++n)
            out.push_back({n, false});
    }
    return out;
}

PlanHint EventPlanHint(const ReceivedEvent& ev, const DecodedEvent& decoded)
{
    const bool withKey = ev.frame.hasKey();
    return PlanHint{withKey ? ev.holderName : decoded.text, EventHintColour(decoded.hint, withKey)};
}

} // namespace vessar::monitoring
