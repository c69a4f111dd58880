#pragma once
// "Вессар Контроль доступа": the main window, a frame around the sections. Across the top the
// header (the brand strip, or the link banner), on the left the section menu with its pin, in the
// middle the panel host with the 26 section panels and the block panel, at the bottom the
// reminder bar, the pending-load bar and the status bar. The sections themselves come from the
// section registry (sectionregistry.h).
#include "mainwindow/keepalive.h"
#include "mainwindow/section.h"
#include "mainwindow/sectionmenu.h"
#include "session/linkmonitor.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QShortcut;
class QTimer;
class QToolButton;
class QWidget;

namespace vessar::db { class Session; }
namespace vessar::ui { class MenuBar; class StatusBar; }

namespace vessar::mainwindow {

class MainWindow;
// The menu of the logged-in operator: his type, [dops] dalmarsk2 and [setup] disable_section, with
// the fire-panel journal item as the module switch `moduleUnitronik` says.
MenuPlan OperatorMenuPlan(bool moduleUnitronik);

// The main window as start-up makes it: created and its creation handler run. nullptr when the
// program cannot go on (the operator has been told why). Start-up registers it as its main window.
MainWindow* CreateMainWindow();

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(vessar::session::LinkTimings timings = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The creation handler: connects the databases, runs the creation steps, builds the section
    // panels and starts the keep-alive. False when the program cannot go on; the operator has then
    // been told why ("... Приложение будет закрыто.") and the window must not be shown.
    bool create();
    // The show handler (runs once, on the first show): the menu of the operator, the start section,
    // the section switches, the subsystems' start work, the warning and banner timers.
    void onFirstShow();
    bool shownOnce() const { return m_shown; }

    // ---- navigation
    // Hides the 26 panels and the block panel, then shows the section's panel.
    void showSectionPanel(Section section);
    // Runs the section's loader; the panels' visibility is not changed.
    void openSection(Section section);
    // The left menu's item (section number 1..26, group, item) and group handlers.
    void onMenuItemClicked(int section, int group, int item);
    void onMenuGroupOpened(int group);
    void onStatusPanelClicked(int index);
    void onCloseReminder();
    // The panel shown now: its section number 1..26, 0 for the block panel, -1 for none.
    int visibleSection() const;
    // Whether the panel of the section carries the help keyword "*" (switched off).
    bool sectionBlocked(Section section) const;
    QWidget* sectionPanel(Section section) const;

    // ---- the left menu's auto-hide (runs while the menu pin is not ticked)
    // One poll of the auto-hide with the cursor at `pos` of the client area; true when the width
    // changed (the next poll then waits 500 ms).
    bool menuAutoHideTick(const QPoint& pos);
    bool menuAutoHideRunning() const;
    // The open menu's width: 180, wider where a caption needs it to show whole.
    int menuOpenWidth() const { return m_menuOpenWidth; }

    // ---- close
    // "Вы действительно хотите закрыть программу?"; true for Yes.
    bool confirmClose();
    // The shut-down steps; runs once.
    void shutDown();
    bool closed() const { return m_closed; }
    // Whether the last shut-down sent "bye" (tests).
    bool byeSent() const { return m_byeSent; }
    // Whether the keep-alive of the session runs.
    bool keepAliveRunning() const;

    vessar::session::LinkMonitor* links() const { return m_links; }

    // ---- what other modules use of the frame
    // The main window that holds `w` (or is it), or nullptr.
    static MainWindow* of(QWidget* w);
    // The pin of the left menu ("CheckBox23"): ticked, the menu stays open.
    QCheckBox* menuPinBox() const { return m_menuPinBox; }
    // The full-load button of the pending-load bar ("AdvGlowButton57").
    QPushButton* fullLoadButton() const { return m_fullLoadButton; }
    // The status bar ("AdvOfficeStatusBar1").
    vessar::ui::StatusBar* statusPanels() const { return m_statusPanels; }
    // The hot key Ctrl+Alt+F ("HotKeyCtrlAltF"); made by create(), nullptr before and after close.
    QShortcut* layoutHotKey() const { return m_layoutHotKey; }
    // The left menu ("InspectorBar1").
    vessar::ui::MenuBar* sectionMenu() const { return m_sectionMenu; }

    // ---- widgets (their objectNames are the documented names)
    QFrame* header;                    // "header"
    QFrame* brandStrip;                // "header_images"
    QLabel* linkBanner;                // "offlinepanel": the server or the database is gone
    QFrame* menuPanel;                 // "AdvPanel2", holds the left menu and its pin
    QLabel* menuPinLabel;              // "Label329"
    QWidget* panelHost;                // "mainpanel"
    QWidget* blockPanel;               // "blockpanel": shown instead of a switched-off section
    QFrame* reminderBar;               // "warn_panel"
    QLabel* reminderLabel;             // "warn_label"
    QToolButton* reminderCloseButton;  // "Image6"
    QFrame* pendingLoadBar;            // "warn_panel2"
    QLabel* pendingLoadLabel;          // "warn_label2"
    QTimer* clockTimer;                // "clocktimer"
    QTimer* menuHideTimer;             // "menuhidetimer"

signals:
    // The server information reply was shown (or found unusable); for tests.
    void serverInfoFinished(bool shown);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildHeader(QWidget* central);
    void buildStatusBar();
    void buildPanels();
    void applyMenuPlan();
    void updateClock();
    void runBeforeLeave();
    void hideAllPanels();
    void showStart(Section section, bool blocked);
    void failCreation(const QString& text);
    void stopMenuAutoHide();
    void startMenuAutoHide();

    vessar::ui::MenuBar* m_sectionMenu;
    QCheckBox* m_menuPinBox;
    QPushButton* m_fullLoadButton;
    vessar::ui::StatusBar* m_statusPanels;
    QShortcut* m_layoutHotKey = nullptr;
    std::array<QWidget*, kSectionCount + 1> m_sectionPanels{}; // index 1..26
    vessar::session::LinkMonitor* m_links;
    KeepAlive m_keepAlive;
    bool m_created = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_byeSent = false;
    bool m_menuPaused = false;
    int m_menuOpenWidth = kMenuWidth;
};

} // namespace vessar::mainwindow
