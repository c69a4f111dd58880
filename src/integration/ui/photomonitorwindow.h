#pragma once
// The photo monitor TForm8 ("Фотомонитор", always on top): up to 15 cells, each bound by the
// operator to one controller, showing the photo and name of the last key holder who passed it.
// The live events reach it through the monitoring hooks (integrationregister.cpp); it reads the
// last entries ("Время внутри") and the photos on threads of their own, each with its own
// connection made anew each time the window is shown, so that a slow database never holds the
// window: a cell shows its new person's name at once, and the photo and the time inside once they
// are read.
#include "integration/photomonitor.h"
#include "monitoring/monitoringhooks.h"
#include "monitoring/monitoringlayout.h"

#include <QFont>
#include <QElapsedTimer>
#include <QImage>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QCheckBox;
class QMenu;
class QMenuBar;
class QTimer;

namespace vessar::db { class Session; }
namespace vessar::session { class ConnectionThread; }

namespace vessar::integration {

class PhotoCell;

class PhotoMonitorWindow : public QWidget {
    Q_OBJECT
public:
    explicit PhotoMonitorWindow(QWidget* parent = nullptr);
    ~PhotoMonitorWindow() override;

    // ---- cells ---------------------------------------------------------------------------
    int cellCount() const { return m_count; }
    PhotoCell* cell(int index) const { return index >= 0 && index < m_cells.size() ? m_cells[index] : nullptr; }
    // ComboBox1Change: every cell made anew for the count, all bindings dropped.
    void rebuildCells(int count);
    // "Выбрать контроллер": ignored when the controller is bound already.
    void bindCell(int index, const QString& controllerId, const QString& caption);
    // "Освободить ячейку".
    void freeCell(int index);
    QString boundList() const { return m_bound; }
    // The first cell bound to the controller, -1 when none.
    int cellForController(const QString& controllerId) const;
    // The entries of a cell's controller menu under a section (empty: the top).
    QVector<CellMenuItem> controllerMenuItems(const QString& sectionHint);

    // ---- events --------------------------------------------------------------------------
    void ShowEventInCell(int index, const vessar::monitoring::PhotoMonitorEvent& event);
    void onCellTimer(int index);

    // ---- options -------------------------------------------------------------------------
    int extraLine() const { return m_extra; }
    void setExtraLine(int kind);
    bool keepProportions() const { return m_keep; }
    void setKeepProportions(bool on);
    bool autoFont() const { return m_autoFont; }
    void onAutoFont();
    void onChooseFont();
    int photoMonitorSeconds() const { return m_seconds; }

    // ---- the saved layout ----------------------------------------------------------------
    vessar::monitoring::PhotoMonitorLayout layoutState() const;
    void applyLayout(const vessar::monitoring::PhotoMonitorLayout& layout);

    // The text of the main window's clock panel (the caption shows it).
    void SetClockText(std::function<QString()> clockText) { m_clockText = std::move(clockText); }
    // "Now" for "Время внутри" (default: the local clock).
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void updateCaption();
    bool hasDefaultPicture() const { return m_defaultRead; }
    // Photo reads asked for and not yet answered.
    int photosReading() const { return m_photosReading; }
    // "Время внутри" reads asked for and not yet answered.
    int entriesReading() const { return m_entriesReading; }

    QMenuBar* menuBar = nullptr;
    QMenu* viewMenu = nullptr;
    QActionGroup* countGroup = nullptr;
    QActionGroup* extraGroup = nullptr;
    QAction* autoFontAction = nullptr;
    QAction* chooseFontAction = nullptr;
    QAction* proportionsAction = nullptr;
    QMenu* cellMenu = nullptr;
    QAction* freeAction = nullptr;
    QCheckBox* resizeLock = nullptr; // CheckBox1 (hidden)
    QWidget* area = nullptr;         // the photo area holding the cells

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutCells();
    void applyFonts();
    void fillControllerMenu(QMenu* menu, const QString& sectionHint);
    // Reads the person's photo (the default picture when he has none or it is no picture; the
    // default picture alone for an empty id) for the cell; the answer shows in the cell if it
    // still shows that person and no newer read was asked for it.
    void readPhoto(int index, const QString& person, bool hasPhoto);
    void photoRead(int index, quint64 serial, const QString& person, const QImage& photo, bool isDefault);
    // "Время внутри" of an exit passage, read on the entries thread; the answer shows in the cell
    // if it still shows that person and no newer exit was read for it.
    void readTimeInside(int index, const vessar::monitoring::PhotoMonitorEvent& event);
    void timeInsideRead(int index, quint64 serial, const QString& person, const std::optional<QString>& text);
    void closeConnections();

    QVector<PhotoCell*> m_cells;
    int m_count = 1;
    QString m_bound;
    int m_extra = 0;
    bool m_keep = false;
    bool m_autoFont = true;
    QFont m_chosenFont;
    QColor m_chosenColour = Qt::black;
    int m_seconds = 600;
    QImage m_default;
    bool m_defaultRead = false;
    int m_menuCell = -1;
    std::unique_ptr<vessar::session::ConnectionThread> m_photos;
    std::unique_ptr<vessar::session::ConnectionThread> m_entries; // the last entries, main database
    QVector<quint64> m_entryReads; // per cell: the serial of the last entry read asked for
    int m_entriesReading = 0;
    QVector<quint64> m_cellReads; // per cell: the serial of the last read asked for
    quint64 m_readSerial = 0;
    int m_photosReading = 0;
    QVector<QElapsedTimer> m_readStarted; // per cell: since the event that asked for the read
    QTimer* m_captionTimer = nullptr;
    std::function<QString()> m_clockText;
    std::function<QDateTime()> m_now;
};

} // namespace vessar::integration
