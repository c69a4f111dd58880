#pragma once
// The reactions to a live event that other parts of the monitoring subsystem supply (event
// sounds, camera pop-ups, the photo monitor, the live plans, passage confirmation). The monitoring
// panel calls each hook that is set, at its place in the handling of an event; an empty hook is
// skipped. Set them in the subsystem's registration, before the main window is created.
#include "monitoring/eventreception.h"
#include "monitoring/eventtext.h"

#include <QColor>
#include <QString>
#include <QVector>

#include <functional>
#include <utility>

class QWidget;

namespace vessar::monitoring {

// What the photo monitor gets for an event with a key (ShowEventInCell of the first cell bound to
// the controller, when the holder was found: card.id not empty).
struct PhotoMonitorEvent {
    TUserCard card;
    QString code;        // code text, 2 hexadecimal digits
    QString qualifier;   // qualifier text
    QString dvs;
    bool refusal = false;
    QString readerText;  // the grid's column "Считыватель"
    QString timeText;    // the event time as the grid shows it
};

// Sub-device icon n (1..16) of a controller and whether it shows the active picture.
using SubIconStates = QVector<std::pair<int, bool>>;

struct MonitoringHooks {
    // The event's sound (PlayEventSound family); called for every sound other than None.
    std::function<void(EventSound sound)> playSound;
    // The camera pop-ups bound to the controller (showliniaalarm, which asks showtrassiralarm
    // first): reader 1 or 2, or 0 with kind 0 for the common camera on a break-in.
    std::function<void(const QString& dvs, int reader, int kind)> showliniaalarm;
    // Every event with a key; the photo monitor window is created hidden when it does not exist.
    std::function<void(const PhotoMonitorEvent& event)> photoMonitor;
    // The sub-device icons "monitor_cpico" + dvs + "_" + n of the live plans.
    std::function<void(const QString& dvs, const SubIconStates& states)> subDeviceIcons;
    // The short-lived hint beside the controller's icon on the shown live plan page
    // (showmonevnhint below every icon "monitor_ico" + dvs of the active page).
    std::function<void(const QString& dvs, const QString& text, const QColor& colour)> planHint;
    // A passage confirmation request frame (reciveconfirm).
    std::function<void(const QString& frame)> reciveconfirm;
    // After every welcome of the server: the photo monitor opens when its button asks for it.
    std::function<void()> welcomed;
    // The fire-panel poll timer unitronikmonTimer: true when the link opens, false when it closes.
    std::function<void(bool run)> monitoringTimer;
    // The section loader's further work (camera buttons, the controller-state poll).
    std::function<void(QWidget* panel)> sectionOpened;
};

// The hooks of the process.
MonitoringHooks& monitoringHooks();

// The sub-device icons an event switches: E1 with a code other than 00 sets icons 1..8 from the
// code's bits (bit 0 is icon 1), E2 likewise icons 9..16, E3 with code 00 sets all 16 to normal.
// Empty for every other event.
SubIconStates SubDeviceIconStates(const QString& qualifier, const QString& code);

// The hint's text and colour: with a key the holder name, without one the event text.
struct PlanHint {
    QString text;
    QColor colour;
};
PlanHint EventPlanHint(const ReceivedEvent& ev, const DecodedEvent& decoded);

} // namespace vessar::monitoring
