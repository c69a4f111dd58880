#pragma once
// The live plans above the monitoring grid (AdvOfficePager_Monitor): one read-only page per
// stored plan with its controller, sub-device, camera and fire-panel icons. Controller icons show
// the state the poll reads and carry the command menu PopupMenu2; sub-device plates light up on
// events; event hints appear beside controller icons. Icons are found by id, never by position.
#include "devices/statepoll.h"
#include "monitoring/planmodel.h"
#include "monitoring/planobjects.h"

#include <QHash>
#include <QPointer>
#include <QTabWidget>

class QLabel;
class QMenu;
class QAction;
class QTimer;

namespace vessar::db { class Session; }

namespace vessar::monitoring {

class LivePlanPager : public QTabWidget {
    Q_OBJECT
public:
    explicit LivePlanPager(QWidget* parent = nullptr);
    ~LivePlanPager() override;

    // MonitoringPlanRebuild: the pages and icons from the database, for the signed-in operator.
    // Everything is built aside and swapped in only when complete; a database error leaves the
    // shown pages as they were and is thrown (DbError).
    void rebuild(vessar::db::Session& main, vessar::db::Session& image);
    // The same from plans already read.
    void rebuildFrom(const PlanSet& set);

    // The loaders' share: the camera and fire-panel icons of every page are replaced by those of
    // `objects` (none for a switched-off system); controller icons and their states stay.
    void replaceObjects(const PlanObjects& objects);

    // The live icon of a controller, sub-device ("000B3C1A2B3C_5"), camera or fire-panel object.
    QLabel* icon(IconKind kind, const QString& id) const;
    // The appearance key of a controller icon; nothing when the controller has no live icon.
    std::optional<QString> iconWord(const QString& controllerId) const;
    void applyAppearance(const QString& controllerId, const vessar::devices::PlanIconChange& change);
    // Number of controller icons on a page (the poll skips a page with none).
    int controllerCount(int page) const;
    // The plan hint "monitor_hint" + id beside the controller's icon on the active page, for 2 s
    // (its one-shot timer "monitor_hint_timer" + id); a newer hint of the same controller replaces
    // it, the hints of other controllers stay for their own time.
    void showHint(const QString& controllerId, const QString& text, const QColor& colour);
    // Lights or dims the sub-device plates of a controller.
    void setSubDevices(const QString& controllerId, const QVector<std::pair<int, bool>>& states);

    // Makes this pager the one the state poll, the event reactions and the saved layout use.
    void installHooks();

    // The controller the command menu was opened for.
    QString menuController() const { return m_menuController; }
    QMenu* iconMenu;       // PopupMenu2
    QAction* pushAction;   // "Нажать кнопку"
    QMenu* modeMenu;       // "Перевести в режим"
    QMenu* guardMenu;      // "Охрана"
    QMenu* cameraMenu;     // PopupMenu6 of a live Linia camera icon
    QMenu* firePanelMenu;  // PopupMenu1 of a live Unitronik icon

    // Runs one item of the command menu for a controller and shows the outcome.
    void pushButton(const QString& controllerId);
    void setMode(const QString& controllerId, int mode);
    // The right button on a controller's icon: its menu, unless the operator may give no command.
    void openIconMenu(const QString& controllerId, const QPoint& globalPos);

signals:
    // The active page changed: the state poll starts over.
    void pageChanged(int page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page;
    QLabel* placeObjectIcon(Page& page, const PlanIcon& icon);
    void openCamera(const QLabel* label);
    QWidget* buildPage(const QString& caption, const QByteArray& picture, Page& page);
    QLabel* placeIcon(QWidget* picture, IconKind kind, const QString& id, const PlanIcon& icon, const QString& pictureName);

    struct Page {
        QWidget* picture = nullptr;
        int count = 0;
        QHash<QString, QLabel*> icons[5]; // by IconKind
    };
    QVector<Page> m_pages;
    QString m_menuController;
    QString m_menuCamera;
    QString m_menuCameraCaption;
    QString m_menuObject;
    QString m_menuObjectHint;
    bool m_planless = true; // no stored plan: the one blank page carries no icons
    struct Hint {
        QPointer<QLabel> label;
        QPointer<QTimer> timer;
    };
    void removeHint(const QString& controllerId);
    void removeAllHints();
    QHash<QString, Hint> m_hints; // by controller id
};

} // namespace vessar::monitoring
