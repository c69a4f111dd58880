#pragma once
// A virtual X server with a window manager, for tests that check what the real window system makes
// of the program's windows (where the window manager puts them, with its frames): Xvfb on a display
// number it picks itself, free at that moment, and openbox on it. Both are started as child
// programs and ended by their process ids, the window manager first.
#include "support/childprogram.h"

#include <QRect>
#include <QString>

namespace testsupport {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server with one screen of `width` x `height` at 24 bits, then the window manager,
    // and waits (up to limitMs each) until the server takes connections and the window manager has
    // announced itself on the root window. False, with the reason in `error`, when either failed.
    bool start(int width, int height, QString* error, int limitMs = 20000);
    // The display's name for DISPLAY (":<n>"); empty before start().
    QString name() const { return m_name; }
    // Ends the window manager, then the server.
    void stop();

private:
    ChildProgram m_server;
    ChildProgram m_windowManager;
    QString m_name;
};

// A top-level window as the X server and the window manager have it (read with xwininfo and xprop
// on `display`).
struct ManagedWindow {
    bool viewable = false; // mapped, with its parents mapped
    QRect client;          // the window's own area, in screen coordinates
    // The frame the window manager put around it (_NET_FRAME_EXTENTS), and whether it set one yet.
    bool framed = false;
    int left = 0, right = 0, top = 0, bottom = 0;
    QRect frame() const { return client.adjusted(-left, -top, right, bottom); }
};
// Reads the window `id` on `display`; `error` gets the tools' output when it could not be read.
ManagedWindow ReadManagedWindow(const QString& display, unsigned long id, QString* error = nullptr);

} // namespace testsupport
