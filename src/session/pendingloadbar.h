#pragma once
// The pending-load bar warn_panel2 with its button AdvGlowButton57.
#include <QObject>

namespace vessar::session {

// The state of the bar and of its button "Начать полную загрузку данных". The pending-load test
// of the controller subsystem and the warning tick write it; the main window mirrors it on the
// widgets. User-interface thread only.
class PendingLoadBar : public QObject {
    Q_OBJECT
public:
    static PendingLoadBar& instance();
    bool barVisible() const { return m_bar; }
    bool buttonVisible() const { return m_button; }
    void setBarVisible(bool on);
    void setButtonVisible(bool on);
    void reset(); // both hidden, as at start

signals:
    void changed(bool barVisible, bool buttonVisible);

private:
    bool m_bar = false;
    bool m_button = false;
};

inline constexpr char kPendingLoadBarText[] = "Выполняется загрузка данных в контроллеры.";
inline constexpr char kFullLoadButtonText[] = "Начать полную загрузку данных";

} // namespace vessar::session
