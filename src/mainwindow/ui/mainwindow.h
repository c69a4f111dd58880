#pragma once
// "Вессар Контроль доступа": the main window, a frame around the sections. Across the top the
// header (header_images, or the link banner offlinepanel), on the left the menu InspectorBar1 in
// AdvPanel2, in the middle mainpanel with the 26 section panels and the block panel, at the
// bottom the reminder bar warn_panel, the pending-load bar warn_panel2 and the status bar
// AdvOfficeStatusBar1. The sections themselves come from the section registry (sections.h).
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
namespace vessar::session { struct jsonansw; }

namespace vessar::db { class Session; }
namespace vessar::ui { class MenuBar; class StatusBar; }

// ---- Logic of the frame without widgets ----------------------------------------------------

// The warnings list: one line per controller in no access scheme, then one per controller that
// may hold stale data, each ending with CRLF. Throws DbError.
QString WarningsListText(vessar::db::Session& db);
// The server information message of a getserverinfo reply, or nothing when the reply has an
// error, an empty answer or an answer that is not a JSON object.
std::optional<QString> ServerInfoText(const vessar::session::jsonansw& reply, const QString& clientVersion, const QString& cuid);
// The "bye" request text of the session.
QString ByeRequestText(const QString& uniqueId, const QString& accessKey);
// The version text of this program (status-bar panel 11): GetFileVersionText of the program.
QString ClientVersionText();

// The keep-alive of the session as the main window drives it: started at creation, asked to end
// and joined at close. The login work supplies the real one (KeepAliveThread); tests may replace it.
struct KeepAlive {
    std::function<void()> start;
    std::function<void()> stopAndJoin;
    std::function<bool()> running;
};
void SetKeepAliveFactory(std::function<KeepAlive()> factory);

class MainWindow;
// The main window as start-up makes it: created and its creation handler run. nullptr when the
// program cannot go on (the operator has been told why). Start-up registers it with
//   startup::RegisterStartupWindow(startup::StartupWindow::MainWindow, [] { return CreateMainWindow(); });
// (RegisterMainWindow() does exactly that).
MainWindow* CreateMainWindow();
void RegisterMainWindow();

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(vessar::session::LinkTimings timings = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The creation handler: connects the databases, runs the creation steps, builds the section
    // panels and starts the keep-alive. False when the program cannot go on; the operator has then
    // been told why ("... Приложение будет закрыто.") and the window must not be shown.
    bool FormCreate();
    // The show handler (runs once, on the first show): the menu of the operator, the start section,
    // the section switches, the subsystems' start work, the warning and banner timers.
    void FormShow();
    bool shownOnce() const { return m_shown; }

    // ---- navigation
    // Hides the 26 panels and the block panel, then shows panel `index` (1..26).
    void ShowMainPanel(int index);
    // Runs the section's loader; the panels' visibility is not changed.
    void OpenSection(int section);
    void InspectorBar1ItemClick(int section, int group, int item);
    void InspectorBar1PanelOpen(int group);
    void AdvOfficeStatusBar1PanelClick(int index);
    void Image6Click();
    // The panel shown now: 1..26, 0 for the block panel, -1 for none.
    int VisibleSection() const;
    // Whether the panel of the section carries the help keyword "*" (switched off).
    bool SectionBlocked(int section) const;
    QWidget* MainPanel(int section) const;

    // ---- the left menu's auto-hide (runs while CheckBox23 is not ticked)
    // One poll of the auto-hide with the cursor at `pos` of the client area; true when the width
    // changed (the next poll then waits 500 ms).
    bool MenuAutoHideTick(const QPoint& pos);
    bool menuAutoHideRunning() const;

    // ---- close
    // "Вы действительно хотите закрыть программу?"; true for Yes.
    bool FormCloseQuery();
    // The shut-down steps; runs once.
    void FormClose();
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
    QCheckBox* menuPinBox() const { return CheckBox23; }
    // The full-load button of the pending-load bar ("AdvGlowButton57").
    QPushButton* fullLoadButton() const { return AdvGlowButton57; }
    // The status bar ("AdvOfficeStatusBar1").
    vessar::ui::StatusBar* statusPanels() const { return AdvOfficeStatusBar1; }
    // The hot key Ctrl+Alt+F ("HotKeyCtrlAltF"); made by FormCreate, nullptr before and after close.
    QShortcut* layoutHotKey() const { return HotKeyCtrlAltF; }

    // ---- widgets (documented names)
    QFrame* header;
    QFrame* header_images;
    QLabel* offlinepanel;
    QFrame* AdvPanel2;
    vessar::ui::MenuBar* InspectorBar1;
    QCheckBox* CheckBox23;
    QLabel* Label329;
    QWidget* mainpanel;
    QWidget* blockpanel;
    std::array<QWidget*, 27> MainPanels{}; // index 1..26
    QFrame* warn_panel;
    QLabel* warn_label;
    QToolButton* Image6;
    QFrame* warn_panel2;
    QLabel* warn_label2;
    QPushButton* AdvGlowButton57;
    vessar::ui::StatusBar* AdvOfficeStatusBar1;
    QShortcut* HotKeyCtrlAltF = nullptr;
    QTimer* clocktimer;
    QTimer* menuhidetimer;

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
    void showStart(int section, bool blocked);
    void failCreation(const QString& text);
    void stopMenuAutoHide();
    void startMenuAutoHide();

    vessar::session::LinkMonitor* m_links;
    KeepAlive m_keepAlive;
    bool m_created = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_byeSent = false;
    bool m_menuPaused = false;
};
