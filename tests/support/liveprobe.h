#pragma once
// What a slow action must keep up on the user-interface thread: while it runs, the event link to
// the simulator stays served and a StallMeter ticks. The probe opens the session's event link to
// the simulator (as the logged-in operator of the session state), pushes one live event frame as
// soon as the slow part has begun (the moment `begun()` first holds, checked at every turn of the
// loop) and tells whether the frame was handled before the action returned.
#include "support/stallmeter.h"

#include <QString>

#include <functional>
#include <memory>

namespace serversim { class ServerSim; }
namespace vessar::session { class EventLink; }

namespace testsupport {

class LiveProbe {
public:
    explicit LiveProbe(serversim::ServerSim& sim);
    ~LiveProbe();
    LiveProbe(const LiveProbe&) = delete;
    LiveProbe& operator=(const LiveProbe&) = delete;

    // Opens the link and waits for the server's welcome; false when it does not come.
    bool open();

    struct Outcome {
        bool frameHandledDuring = false; // the frame pushed meanwhile reached the window in time
        int ticksDuring = 0;             // turns of the timer while the action ran
        qint64 longestStallMs = 0;
    };
    // Runs the action; prints "<what>: longest stall: N ms".
    Outcome run(const QString& what, const std::function<bool()>& begun, const std::function<void()>& action);

    // A `begun` condition: the simulator has received a request of the command (any when empty)
    // since this call.
    std::function<bool()> requestArrived(const QString& command = {}) const;
    // A `begun` condition that holds at the first turn of the loop.
    static std::function<bool()> atOnce();

    StallMeter& meter() { return m_meter; }

private:
    serversim::ServerSim& m_sim;
    std::unique_ptr<vessar::session::EventLink> m_link;
    StallMeter m_meter;
    QString m_frame;
    bool m_inAction = false;
    bool m_seenDuring = false;
    int m_welcomes = 0;
    int m_serial = 0;
};

} // namespace testsupport
