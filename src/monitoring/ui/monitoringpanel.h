#pragma once
// "Мониторинг" (main panel panel3_1, section 4): the live events. The toolbar starts and stops
// monitoring (AdvToolBarButton5) and switches autoscroll (AdvToolBarButton87); the grid
// AdvStringGrid2 shows the last 99 events, oldest at the top; the photo panel Panel55 at its right
// (1 pixel wide until the operator widens it with the splitter) shows the key holder's photo in
// ImageEnView1. The grid's pop-up menu PopupMenu5 chooses the columns; a double click copies a
// cell.
//
// reciveevent is the handler of the event link's event frames: reception and filtering
// (eventreception.h), then the row and the reactions; the reactions of other parts of the
// subsystem go through monitoringHooks() (monitoringhooks.h).
#include "monitoring/eventreception.h"
#include "monitoring/eventtext.h"
#include "monitoring/ui/photoview.h"

#include <QPointer>
#include <QWidget>

namespace vessar::session { class EventLink; }
class QMenu;
class QSplitter;
class QToolButton;

namespace vessar::db { class Session; }
namespace vessar::ui { class StringGrid; }

namespace vessar::monitoring {

// The grid's columns.
enum MonitoringColumn {
    ColTime = 0, ColController, ColHolder, ColEvent, ColReader, ColTabnum, ColPosition, ColDepartment,
    ColDop1, ColDop2, ColDop3, ColDop4, ColBalance, ColAddress, ColKey, MonitoringColumnCount
};
// The most rows the grid holds, the header row included.
inline constexpr int kMonitoringRowLimit = 100;
// The monitoring button's pictures, as the event link names them.
inline constexpr int kMonitoringStoppedImage = 7;
inline constexpr int kMonitoringRunningImage = 8;

class MonitoringPanel : public QWidget {
    Q_OBJECT
public:
    explicit MonitoringPanel(QWidget* parent = nullptr);
    ~MonitoringPanel() override;
    // The panel of the main window that holds w (or is w), or nullptr.
    static MonitoringPanel* of(QWidget* w);

    // Connects the panel to the event link: the link hands its event frames to reciveevent, the
    // monitoring button starts and stops the link and shows its state.
    void attachEventLink(vessar::session::EventLink* link);
    vessar::session::EventLink* eventLink() const;

    // ---- routines
    // The section loader.
    void OpenSection();
    // One event frame of the event link. Every error ends the handling of this frame silently.
    void reciveevent(const QString& frame);
    // The row and the reactions of an event that passed the drops.
    void ShowEvent(const ReceivedEvent& ev);
    // The holder's photo beside the grid (only while the photo panel is wider than 20 pixels).
    void ShowHolderPhoto(const ReceivedEvent& ev);

    // ---- handlers
    void onCellDoubleClicked(int row, int col);
    // A column menu item was clicked: show or hide its column (the last shown one stays).
    void onColumnMenuItem(int column);
    void onAutoscroll();

    // ---- state
    bool photoPanelShown() const;
    // The photo panel's width (the splitter), as the saved layout sets it.
    void setPhotoPanelWidth(int width);
    // The monitoring button's picture: 7 stopped, 8 running.
    int monitoringImage() const { return m_monitoringImage; }
    // Column titles 8 to 11 and their menu items from the captions of the extra person properties.
    void SetPropertyCaptions(const QStringList& captions);

    // ---- widgets (each keeps its documented name as objectName)
    QWidget* toolBar;
    QToolButton* monitoringButton;  // starts and stops the event link
    QToolButton* autoscrollButton;  // down at start
    QSplitter* gridSplitter;
    vessar::ui::StringGrid* eventGrid;
    QWidget* photoPanel;
    PhotoView* photoView;
    // Reads the holder's photos on a thread of its own with its own image connection.
    class HolderPhotoReader* photoReader;
    QMenu* columnMenu;
    QSplitter* planSplitter;         // the live plans above, the grid below
    class LivePlanPager* livePlans; // AdvOfficePager_Monitor

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setMonitoringButton(int image, const QString& hint);
    // A photo read for the view arrived (the default picture for userId 0).
    void photoArrived(qint64 userId, const QByteArray& photo);

    QPointer<vessar::session::EventLink> m_link;
    int m_monitoringImage = kMonitoringStoppedImage;
    int m_photoWidth = 1;
    bool m_sized = false;
    bool m_scrollPosted = false;
    // The picture the view waits for or shows ("0": the default one); empty: none.
    QString m_photoWanted;
};

} // namespace vessar::monitoring
