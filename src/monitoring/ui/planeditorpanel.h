#pragma once
// "Редактор планов" (panel1_3, section 3): one page per plan in AdvOfficePager_Plans, the plan
// name in Edit4, the buttons AdvToolBarButton3 (new page), AdvToolBarButton1 (picture) and
// AdvToolBarButton2 (save). The placement menu AdvPopupMenu1 of a plan picture places
// controllers and their sub-devices (N2), cameras (N37, N77) and fire-panel objects (N9) at the
// last click; icons are dragged, turned and removed through their own menus. Nothing reaches the
// database before the save, which then rebuilds the live plans.
#include "monitoring/planmodel.h"
#include "monitoring/planobjects.h"
#include "monitoring/planplacement.h"

#include <QPoint>
#include <QWidget>

class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;

namespace vessar::db { class Session; }

namespace vessar::monitoring {

class PlanEditorIcon;

class PlanEditorPanel : public QWidget {
    Q_OBJECT
public:
    explicit PlanEditorPanel(QWidget* parent = nullptr);

    // The stored plans and the placement sources for the signed-in operator. Throws DbError.
    void load(vessar::db::Session& main, vessar::db::Session& image);
    const PlanSet& plans() const { return m_set; }
    // The loaders' share: the camera and fire-panel lists the placement menu offers, and, while
    // nothing is left unsaved, their placed icons.
    void reloadObjects(const PlanObjects& objects);

    // ---- handlers
    void onNewPage();
    // The picture of the active page from a JPEG file the operator picks.
    void onLoadPicture();
    // Checks, stores, rebuilds the live plans and reloads; true when stored.
    bool onSave();
    void onClosePage(int index);
    // Places an icon of the kind with that id at the last click point of the active page.
    void place(IconKind kind, const QString& id);
    void remove(IconKind kind, const QString& id);
    void rotate(IconKind kind, const QString& id, bool clockwise);
    // The placement menu as it would open now on the active page.
    QMenu* buildPlacementMenu();
    void setClickPoint(const QPoint& p) { m_click = p; }

    // ---- widgets (each keeps its documented name as objectName)
    QToolButton* newPageButton;  // AdvToolBarButton3
    QToolButton* pictureButton;  // AdvToolBarButton1
    QToolButton* saveButton;     // AdvToolBarButton2
    QLineEdit* nameEdit;         // Edit4
    QTabWidget* pager;           // AdvOfficePager_Plans
    QMenu* placementMenu;        // AdvPopupMenu1

    PlanEditorIcon* icon(IconKind kind, const QString& id) const;

private:
    void render();
    void changed();
    void openIconMenu(PlanEditorIcon* icon, const QPoint& globalPos);
    void fillControllerMenu(QMenu* menu, const QString& hint);

    PlanSet m_set;
    QVector<CameraRow> m_linia;
    QVector<CameraRow> m_trassir;
    QVector<UnitronikObject> m_unitronik;
    QPoint m_click;
};

} // namespace vessar::monitoring
