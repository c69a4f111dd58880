#pragma once
// The controls of the monitoring panel beside the start button and autoscroll: "Очистить таблицу"
// (AdvToolBarButton6), "Настроить фильтр" (AdvToolBarButton7) with the filter panel,
// "Применить фильтр" (AdvToolBarButton8), "Открыть фотомонитор" (AdvToolBarButton20),
// "Открыть видеомонитор" (AdvToolBarButton45, hidden), and "Запомнить расположение элементов
// (Alt+Ctrl+F)" (AdvToolBarButton51) whose menu PopupMenu3 has "Сбросить". The layout is saved in
// fb_uzp.u_fav (monitoringlayout.h) and applied when the main window is shown.
#include "monitoring/monitoringcontrolhooks.h"
#include "monitoring/monitoringlayout.h"

#include <QObject>
#include <QPointer>


class QMenu;
class QToolButton;
class QWidget;

namespace vessar::monitoring {

class FilterPanel;
class MonitoringPanel;

class MonitoringToolbar : public QObject {
    Q_OBJECT
public:
    // Adds the buttons to the panel's toolbar and the filter panel above its grid.
    explicit MonitoringToolbar(MonitoringPanel* panel);
    // The controls of a panel, or nullptr.
    static MonitoringToolbar* of(const QWidget* panel);

    // ---- handlers
    void onClearGrid();
    void onFilterSetup();   // fill the controller list and show the filter panel
    void onApplyFilter();   // switch MonitoringFilterOn
    void onPhotoMonitor();
    void onVideoMonitor();
    // Saves the layout; true when it was stored.
    bool onSaveLayout();
    // "Сбросить"; true when the layout was emptied.
    bool onResetLayout();
    // Ctrl+Alt+F: saves the layout while the monitoring panel is visible; otherwise nothing.
    void onLayoutHotKey();

    // The layout of the controls as they stand now.
    MonitoringLayout currentLayout();
    // Applies a saved layout to the panel (the main window's start). mainWindow may be nullptr
    // (no menu pin box then).
    void applyLayout(const MonitoringLayout& layout, QWidget* mainWindow);
    // How long the start waits for the event link (5000 ms; tests shorten it).
    static void setStartWaitMs(int ms);

    FilterPanel* filterPanel() const { return m_filter; }
    MonitoringPanel* panel() const { return m_panel; }

    // ---- widgets (each keeps its documented name as objectName)
    QToolButton* clearGridButton;
    QToolButton* filterSetupButton;
    QToolButton* applyFilterButton;
    QToolButton* photoMonitorButton;
    QToolButton* videoMonitorButton;
    QToolButton* saveLayoutButton;
    QMenu* saveLayoutMenu;

private:
    void setFilterButton(bool on);
    QWidget* mainWindow() const;

    QPointer<MonitoringPanel> m_panel;
    FilterPanel* m_filter;
};

// The start step of the main window: reads the operator's layout and, when there is one and the
// menu group "3. События" is visible, opens the monitoring section and applies it.
void ApplySavedLayoutAtStart(QWidget* mainWindow);

// Registers the controls with the main window: the toolbar and filter panel of the monitoring
// panel, the confirmation handler, the saved layout at start and Ctrl+Alt+F.
void RegisterMonitoringControls();

} // namespace vessar::monitoring
