#pragma once
// "Устройства" (main panel panel1_1, section 1): the controllers as the table AdvStringGrid1
// (panel DvsPanelGrid) or as the section tree VST2 (panel DvsPanelTree), switched by
// AdvToolBarButton95; the controller search of the toolbar; the group commands of the toolbar
// and the tree menus; the live state poll (wathdog, every 3 s); and the property pager
// AdvOfficePager1 below (devicepropertypager.h). The work is in the module's logic (devicetable.h,
// devicetree.h, statepoll.h, groupoperations.h, servicecommands.h); windows hold no SQL.
#include "devices/devicetable.h"
#include "devices/devicetree.h"
#include "devices/groupoperations.h"
#include "devices/servicecommands.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;
class QTreeView;

namespace vessar::db { class Session; }
namespace vessar::ui { class StringGrid; }

namespace vessar::devices {

class DevicePropertyPager;
class DeviceTreeModel;

class DevicesSectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit DevicesSectionPanel(QWidget* parent = nullptr);
    ~DevicesSectionPanel() override;
    // The panel of the main window that holds w (or is w), or nullptr.
    static DevicesSectionPanel* of(QWidget* w);

    // Where the panel reads and writes; default the main connection pFIBDatabase1.
    void SetDatabase(std::function<vessar::db::Session&()> session);
    vessar::db::Session& db() const;
    // How a server task runs; default the task window (ServerTaskDialog::run).
    void SetTaskRunner(ServiceTaskRunner runner);

    // ---- routines
    // What the operator's type allows (read from the session when the panel is made): type 2 sees
    // the pages " Изменить режим работы контроллера " and " Дополнительно " only, type 3 the mode
    // page only and no full load of all controllers, and an observer whose first right is "1"
    // neither the pager nor the toolbar.
    void ApplyOperatorLimits();
    // Which property pages the operator type and the video module switches leave visible.
    void ApplyPageVisibility();
    // The section loader: the table or the tree, whichever is on view.
    void OpenSection();
    void FillDeviceTable(const QString& focusId, bool loadPages);
    void showdvsingrid(const QString& id);
    void FillDeviceTree(const QString& focusId);
    void showdvsintree(const QString& id);
    // One tick of the live poll (the timer wathdog); also run when monitoring opens.
    void wathdogTimer();
    bool treeViewShown() const;

    // ---- handlers
    void onSwitchView(bool tree);              // AdvToolBarButton95
    void onSearchTick();                       // fastsearch4
    void onSearchNext();                       // AdvToolBarButton74
    void onSearchPrevious();                   // AdvToolBarButton77
    void onGridRowChanged(int row);
    void onPagesTimer();                       // zadt_3: the selected row's pages
    void onTreePagesTimer();                   // zadt_33: the focused node's pages
    void onTreeCurrentChanged(const QModelIndex& current);
    void onTreeExpanded(const QModelIndex& index);
    void onTreeCollapsed(const QModelIndex& index);
    void onTreeDoubleClicked(const QModelIndex& index);
    // Opens the menu of the node (the section menu or the controller menu); returns it (popped
    // up at pos unless pos is null).
    QMenu* onTreeContextMenu(const QModelIndex& index, const QPoint* globalPos);
    // Section menu commands on the focused node.
    void onCreateSection();
    void onDeleteSection();
    void onRenameSection();
    void onSectionGroup(GroupOperation op);
    // Controller menu commands on the focused node.
    void onDeviceMode(int mode, const QString& itemText);
    void onDeviceFullLoad();
    void onDeviceClearReenter();
    void onDeviceTestSignal();
    // Toolbar: the three modes and the full load of all controllers; the status window.
    void onAllGroup(GroupOperation op);
    void onSyncStatus();                       // AdvToolBarButton78
    void onExtraCommand();                     // AdvGlowButton128
    // A drop of a controller node on a section node.
    void onMoveController(const QModelIndex& node, const QModelIndex& target);

    // The focused tree node (its index), or an invalid index.
    QModelIndex focusedNode() const;
    DeviceTreeModel* treeModel() const { return m_treeModel; }
    const ControllerSearch& search() const { return m_search; }
    bool controllerChosen() const { return m_chosen; }
    bool searchFailed() const { return m_searchFailed; }

    // ---- widgets (each keeps its documented name as objectName)
    QWidget* toolBar = nullptr;                // "AdvDockPanel12"
    QToolButton* viewSwitchButton = nullptr;   // "AdvToolBarButton95"
    QToolButton* allControlButton = nullptr;
    QToolButton* allOpenButton = nullptr;
    QToolButton* allClosedButton = nullptr;
    QToolButton* allFullLoadButton = nullptr;  // "AdvToolBarButton72"
    QToolButton* syncStatusButton = nullptr;   // "AdvToolBarButton78"
    QLineEdit* searchEdit = nullptr;           // "Edit104"
    QToolButton* searchNextButton = nullptr;   // "AdvToolBarButton74"
    QToolButton* searchPrevButton = nullptr;   // "AdvToolBarButton77"
    QToolButton* searchCounter = nullptr;      // "AdvToolBarButton96"
    QComboBox* searchHits = nullptr;           // "ComboBox6" (hidden)
    QWidget* gridPanel = nullptr;              // "DvsPanelGrid"
    vessar::ui::StringGrid* grid = nullptr;    // "AdvStringGrid1"
    QLabel* footer = nullptr;                  // the count below the grid
    QWidget* treePanel = nullptr;              // "DvsPanelTree"
    QTreeView* tree = nullptr;                 // "VST2"
    QLabel* treeCaption = nullptr;             // "Panel57"
    DevicePropertyPager* pager = nullptr;      // "AdvOfficePager1"
    QMenu* sectionMenu = nullptr;              // "VST2PopupMenu"
    QMenu* deviceMenu = nullptr;               // "VST2PopupMenuDvs"
    QAction* createSectionAction = nullptr;
    QAction* deleteSectionAction = nullptr;
    QAction* renameSectionAction = nullptr;
    QTimer* pagesTimer = nullptr;              // "zadt_3"
    QTimer* treePagesTimer = nullptr;          // "zadt_33"
    QTimer* pollTimer = nullptr;               // "wathdog"
    QTimer* searchTimer = nullptr;             // "fastsearch4"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildTable();
    void buildTree();
    void buildMenus();
    void showTableEmptyState();
    void showPager();
    void loadChildren(const QModelIndex& index);
    void selectNode(const QModelIndex& index);
    void showFoundController(const QString& id);
    void updateSearchWidgets();
    void pollTable();
    void pollTree();
    void applyPageAction(int action);
    bool chosenIsCan() const;
    void runGroup(GroupOperation op, qint64 section);
    void showDbError(const QString& what, const std::exception& e);

    std::function<vessar::db::Session&()> m_db;
    ServiceTaskRunner m_runTask;
    DeviceTreeModel* m_treeModel = nullptr;
    ControllerSearch m_search;
    bool m_searchFailed = false;
    int m_pagesRow = 0; // the row whose pages were loaded last (the grid's tag)
    // A controller was chosen (FillDeviceTable got an id or the operator moved the selection);
    // kept here rather than in the header cell of column 0, which the operator sees.
    bool m_chosen = false;
    bool m_filling = false;
    bool m_pagerBarred = false;
};

} // namespace vessar::devices
