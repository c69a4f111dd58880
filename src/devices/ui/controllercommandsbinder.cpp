#include "devices/ui/controllercommandsbinder.h"
#include "devices/controllerpagehooks.h"
#include "devices/ui/controllersettingspage.h"

#include "devices/controllerdeletion.h"
#include "devices/controllers.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "devices/devicetable.h"
#include "devices/directcommands.h"
#include "devices/ui/bitcalculatordialog.h"
#include "devices/ui/controlleraddpage.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "platform/text/network.h"
#include "platform/ui/grid.h"
#include "platform/db/operatorerror.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::devices {

namespace {

// Inserts w into the page's layout before its closing stretch.
void addToPage(QWidget* page, QWidget* w)
{
    auto* l = qobject_cast<QVBoxLayout*>(page->layout());
    if (!l)
        return;
    l->insertWidget(qMax(0, l->count() - 1), w);
}

} // namespace

ControllerCommandsBinder::ControllerCommandsBinder(DevicesSectionPanel& panel) : QObject(&panel), m_panel(panel)
{
    setObjectName(QStringLiteral("controllerCommands"));
    DevicePropertyPager* pager = panel.pager;

    QWidget* addTab = pager->page(DevicePage::Add);
    addPage = new ControllerAddPage(&panel, addTab);
    if (auto* l = qobject_cast<QVBoxLayout*>(addTab->layout()))
        l->insertWidget(0, addPage, 1);

    QWidget* edit = pager->page(DevicePage::Edit);
    ControllerSettingsPage* settings = ControllerSettingsPage::of(pager);
    auto* editButtons = new QWidget(edit);
    auto* eb = new QHBoxLayout(editButtons);
    eb->setContentsMargins(0, 0, 0, 0);
    deleteButton = new QPushButton(QStringLiteral("Удалить"), editButtons);
    deleteButton->setObjectName(QStringLiteral("AdvGlowButton3"));
    eb->addWidget(deleteButton);
    if (settings && settings->tabReaders) {
        // The calculator belongs to the reader tab of the settings pages.
        bitCalculatorButton = settings->tabReaders->bitCalculatorButton;
        controllerPageHooks().bitCalculator = [this](QWidget*) { OpenBitCalculator(&m_panel); };
    } else {
        bitCalculatorButton = new QPushButton(QStringLiteral("Битовый калькулятор"), editButtons);
        eb->addWidget(bitCalculatorButton);
        connect(bitCalculatorButton, &QPushButton::clicked, this, [this] { OpenBitCalculator(&m_panel); });
    }
    bitCalculatorButton->setObjectName(QStringLiteral("AdvGlowButton231"));
    eb->addStretch(1);
    addToPage(edit, editButtons);

    const QStringList gsmLinks{QString(), QStringLiteral("Только Ethernet"), QStringLiteral("Основной: Ethernet, Резервный: GPRS. Вариант 1"),
                               QStringLiteral("Основной: Ethernet, Резервный: GPRS. Вариант 2")};
    QFormLayout* gl = nullptr;
    if (settings && settings->tabGsm) {
        // The GSM tab of the settings pages (shown for GSM controllers) carries the command.
        gsmAddress = settings->tabGsm->gsmAddressEdit;
        gsmLink = settings->tabGsm->gsmChannelCombo;
        gsmLink->clear();
        gl = qobject_cast<QFormLayout*>(settings->tabGsm->layout());
    }
    if (!gl) {
        auto* gsm = new QGroupBox(QStringLiteral(" GSM настройки"), edit);
        gsm->setObjectName(QStringLiteral("gsmSettings"));
        gl = new QFormLayout(gsm);
        gsmAddress = new QLineEdit(gsm);
        gsmLink = new QComboBox(gsm);
        gl->addRow(QStringLiteral("IP-адрес сервера:"), gsmAddress);
        gl->addRow(QStringLiteral("Канал связи:"), gsmLink);
        addToPage(edit, gsm);
    }
    gsmAddress->setObjectName(QStringLiteral("Edit26"));
    gsmLink->setObjectName(QStringLiteral("ComboBox111"));
    gsmLink->addItems(gsmLinks);
    gsmButton = new QPushButton(QStringLiteral("Записать GSM настройки в контроллер"), gl->parentWidget());
    gsmButton->setObjectName(QStringLiteral("AdvGlowButton230"));
    gl->addRow(QString(), gsmButton);

    QWidget* mode = pager->page(DevicePage::Mode);
    pager->macLabels[1]->setObjectName(QStringLiteral("Label107"));
    auto* modeRow = new QWidget(mode);
    auto* ml = new QHBoxLayout(modeRow);
    ml->setContentsMargins(0, 0, 0, 0);
    modeList = new QComboBox(modeRow);
    modeList->setObjectName(QStringLiteral("ComboBox16"));
    modeList->addItems({QStringLiteral("контроль"), QStringLiteral("открыт"), QStringLiteral("закрыт")});
    modeButton = new QPushButton(QStringLiteral("Применить выбранный режим"), modeRow);
    modeButton->setObjectName(QStringLiteral("AdvGlowButton53"));
    ml->addWidget(new QLabel(QStringLiteral("Режим работы:"), modeRow));
    ml->addWidget(modeList);
    ml->addWidget(modeButton);
    ml->addStretch(1);
    if (auto* l = qobject_cast<QVBoxLayout*>(mode->layout()))
        l->insertWidget(1, modeRow);

    alarmLoopMenu = new QMenu(&panel);
    alarmLoopMenu->setObjectName(QStringLiteral("alarmLoopMenu"));
    QAction* on = alarmLoopMenu->addAction(QStringLiteral("поставить тревожный шлейф на контроль"));
    on->setObjectName(QStringLiteral("N21"));
    QAction* off = alarmLoopMenu->addAction(QStringLiteral("снять тревожный шлейф с контроля"));
    off->setObjectName(QStringLiteral("N31"));
    panel.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panel.grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex i = m_panel.grid->indexAt(pos);
        if (!i.isValid())
            return;
        const QPoint global = m_panel.grid->viewport()->mapToGlobal(pos);
        onGridContextMenu(i.column(), i.row() + 1, &global);
    });

    connect(deleteButton, &QPushButton::clicked, this, &ControllerCommandsBinder::onDelete);
    connect(modeButton, &QPushButton::clicked, this, &ControllerCommandsBinder::onApplyMode);
    connect(on, &QAction::triggered, this, [this] { onAlarmLoop(true); });
    connect(off, &QAction::triggered, this, [this] { onAlarmLoop(false); });
    connect(gsmButton, &QPushButton::clicked, this, &ControllerCommandsBinder::onWriteGsm);
}

ControllerCommandsBinder* ControllerCommandsBinder::of(DevicesSectionPanel& panel)
{
    return panel.findChild<ControllerCommandsBinder*>(QString(), Qt::FindDirectChildrenOnly);
}

void ControllerCommandsBinder::refreshSection(const QString& id)
{
    if (m_panel.treeViewShown())
        m_panel.FillDeviceTree(id);
    else
        m_panel.FillDeviceTable(id, true);
}

std::optional<DvsRow> ControllerCommandsBinder::shownController()
{
    // The table view acts on the table's selected row; the tree view on the controller the page
    // shows (the hidden table's selected row is another, stale one there).
    QString id;
    if (m_panel.treeViewShown()) {
        id = m_panel.pager->shownId();
    } else {
        vessar::ui::StringGrid* grid = m_panel.grid;
        const int row = grid->Row();
        if (grid->DataRowCount() < 1 || row < 1)
            return std::nullopt;
        id = vessar::text::RemoveColons(grid->Cells(ColMac, row));
    }
    if (id.isEmpty())
        return std::nullopt;
    try {
        DvsRow row = LoadDvsRow(m_panel.db(), id);
        if (row.id.isEmpty())
            return std::nullopt;
        return row;
    } catch (const vessar::db::DbError& e) {
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Данные контроллера не прочитаны")), &m_panel);
        return std::nullopt;
    }
}

void ControllerCommandsBinder::onDelete()
{
    const std::optional<DvsRow> shown = shownController();
    if (!shown)
        return;
    DeletionContext ctx;
    ctx.refresh = [this] { refreshSection(QString()); };
    ctx.window = m_panel.window();
    DeleteController(vessar::text::FormatMac(shown->id), QString::number(shown->tpn), ctx);
}

void ControllerCommandsBinder::onApplyMode()
{
    const std::optional<DvsRow> shown = shownController();
    ApplySelectedMode(m_panel.pager->macLabels[1]->text(), modeList->currentIndex(), modeList->currentText(),
                      shown.has_value(), shown ? shown->vtype : 0, [this](const QString& id) { refreshSection(id); });
}

QMenu* ControllerCommandsBinder::onGridContextMenu(int col, int row, const QPoint* globalPos)
{
    vessar::ui::StringGrid* grid = m_panel.grid;
    if (col != ColState || row < 1 || row > grid->DataRowCount() || grid->Cells(ColInputs, row).isEmpty())
        return nullptr;
    grid->SetRow(row);
    m_menuRow = row;
    // An unreachable controller takes no command.
    if (grid->Cells(ColState, row) == ControllerStateText(3))
        return nullptr;
    if (globalPos)
        alarmLoopMenu->popup(*globalPos);
    return alarmLoopMenu;
}

void ControllerCommandsBinder::onAlarmLoop(bool on)
{
    vessar::ui::StringGrid* grid = m_panel.grid;
    const int row = grid->Row();
    if (row < 1)
        return;
    SetAlarmLoop(vessar::text::RemoveColons(grid->Cells(ColMac, row)), on);
}

void ControllerCommandsBinder::onWriteGsm()
{
    QString address = gsmAddress->text();
    WriteGsmSettings(m_panel.pager->macLabels[0]->text(), address, gsmLink->currentIndex());
    gsmAddress->setText(address);
}

} // namespace vessar::devices
