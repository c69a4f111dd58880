#include "biometrics/ui/hikvisionpage.h"

#include "biometrics/log.h"
#include "biometrics/terminalfamily.h"
#include "biometrics/terminaltaskwait.h"
#include "biometrics/ui/terminaldialog.h"
#include "integration/ui/modulepageextension.h"
#include "integration/ui/modulessectionpanel.h"
#include "mainwindow/ui/mainwindow.h"
#include "people/ui/personcardview.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace vessar::biometrics {

using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;

namespace {

constexpr int kPage = static_cast<int>(ModulePage::Hikvision);
const char kPageProperty[] = "hikvisionPage";

QHash<QString, TerminalRowAction>& rowActions()
{
    static QHash<QString, TerminalRowAction> actions;
    return actions;
}

// The row's state as a small sign in column 0 (the sign stands for the picture of the state).
QString stateSign(RowState state)
{
    switch (state) {
    case RowState::New: return QStringLiteral("+");
    case RowState::Changed: return QStringLiteral("*");
    case RowState::Deleted: return QStringLiteral("\u00d7");
    case RowState::Stored: break;
    }
    return {};
}
RowState stateOfSign(const QString& sign)
{
    for (RowState s : {RowState::New, RowState::Changed, RowState::Deleted})
        if (sign == stateSign(s))
            return s;
    return RowState::Stored;
}
QColor stateColour(RowState state)
{
    switch (state) {
    case RowState::New: return QColor(0xC8, 0xF0, 0xC8);
    case RowState::Changed: return QColor(0xFF, 0xEB, 0x9B);
    case RowState::Deleted: return QColor(0xF4, 0xC0, 0xC0);
    case RowState::Stored: break;
    }
    return {};
}

const QString kAttention = QStringLiteral("Внимание");
const QString kUnsavedQuestion = QStringLiteral("Имеются несохранённые изменения. Применить изменения?");

} // namespace

void SetHikvisionRowAction(const QString& key, TerminalRowAction action) { rowActions().insert(key, std::move(action)); }

HikvisionPage::HikvisionPage(ModulesSectionPanel& p) : QObject(&p), panel(p)
{
    panel.setProperty(kPageProperty, QVariant::fromValue<QObject*>(this));
    auto& page = panel.pages[kPage];
    grid = page.grid;
    grid->SetColumnSortType(0, vessar::ui::SortType::None);
    for (int c = 1; c < TerminalColumnCount; ++c)
        grid->SetColumnSortType(c, c == TerminalColumn::Port || c == TerminalColumn::StoredPort ? vessar::ui::SortType::Number : vessar::ui::SortType::Text);
    grid->SetSortOnHeaderClick(true);
    grid->SetColWidth(TerminalColumn::Name, 200);
    grid->SetColWidth(TerminalColumn::Model, 160);
    grid->SetColWidth(TerminalColumn::Ip, 120);
    grid->SetColWidth(TerminalColumn::Port, 60);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    page.deleteButton->setObjectName(QStringLiteral("AdvGlowButton145"));

    menu = new QMenu(grid);
    menu->setObjectName(QStringLiteral("PopupMenu13"));
    infoAction = menu->addAction(QStringLiteral("Информация об устройстве"));
    infoAction->setObjectName(QStringLiteral("N73"));
    QMenu* more = menu->addMenu(QStringLiteral("Дополнительно"));
    clearAllAction = more->addAction(QStringLiteral("Удалить ВСЕ данные"));
    clearAllAction->setObjectName(QStringLiteral("N74"));
    abilityAction = more->addAction(QStringLiteral("Узнать возможности терминала"));
    abilityAction->setObjectName(QStringLiteral("N78"));
    QMenu* clock = more->addMenu(QStringLiteral("Дата и время"));
    getTimeAction = clock->addAction(QStringLiteral("Получить дату и время"));
    getTimeAction->setObjectName(QStringLiteral("N82"));
    setTimeAction = clock->addAction(QStringLiteral("Установить дату и время сервера"));
    setTimeAction->setObjectName(QStringLiteral("N80"));
    restartAction = more->addAction(QStringLiteral("Перезагрузить устройство"));
    restartAction->setObjectName(QStringLiteral("N76"));

    connect(infoAction, &QAction::triggered, this, [this] { runRowAction(QStringLiteral("info")); });
    connect(clearAllAction, &QAction::triggered, this, [this] { runRowAction(QStringLiteral("clearall")); });
    connect(abilityAction, &QAction::triggered, this, [this] { runRowAction(QStringLiteral("ability")); });
    connect(getTimeAction, &QAction::triggered, this, [this] { runRowAction(QStringLiteral("gettime")); });
    connect(setTimeAction, &QAction::triggered, this, [this] { runRowAction(QStringLiteral("settime")); });
    connect(restartAction, &QAction::triggered, this, [this] { runRowAction(QStringLiteral("restart")); });

    // The section's own reaction to the box (the buttons by the tick) runs first; this one follows.
    connect(page.switchBox, &QCheckBox::clicked, this, [this] { onSwitchClicked(); });
    connect(page.addButton, &QPushButton::clicked, this, [this] { onAddTerminal(); });
    connect(page.editButton, &QPushButton::clicked, this, [this] { onEditTerminal(); });
    connect(page.deleteButton, &QPushButton::clicked, this, [this] { onDeleteTerminal(); });
    connect(page.syncButton, &QPushButton::clicked, this, [this] { onFullSync(); });
    connect(grid, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1)
            onEditTerminal();
    });
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { onGridMenu(pos); });
    runDialog = [](QDialog* d) { return d->exec(); };
}

HikvisionPage* HikvisionPage::of(ModulesSectionPanel& panel)
{
    return qobject_cast<HikvisionPage*>(panel.property(kPageProperty).value<QObject*>());
}

void HikvisionPage::Register()
{
    vessar::integration::ModulePageExtension ext;
    ext.build = [](ModulesSectionPanel& panel, ModulePage) { new HikvisionPage(panel); };
    ext.filled = [](ModulesSectionPanel& panel, ModulePage) {
        if (auto* page = of(panel))
            page->onFilled();
    };
    ext.save = [](ModulesSectionPanel& panel, ModulePage) {
        if (auto* page = of(panel))
            page->save();
    };
    ext.leaving = [](ModulesSectionPanel& panel, ModulePage) {
        auto* page = of(panel);
        return !page || page->confirmLeave();
    };
    vessar::integration::RegisterModulePageExtension(ModulePage::Hikvision, std::move(ext));
}

TerminalDialog* HikvisionPage::dialog()
{
    if (!m_dialog)
        m_dialog = new TerminalDialog(panel.window());
    return m_dialog;
}

void HikvisionPage::onFilled()
{
    m_changed = false;
    grid->ClearSortIndicator();
}

RowState HikvisionPage::rowState(int row) const { return stateOfSign(grid->Cells(TerminalColumn::State, row)); }

void HikvisionPage::setRowState(int row, RowState state)
{
    grid->SetCells(TerminalColumn::State, row, stateSign(state));
    grid->SetRowColor(row, stateColour(state));
}

QVector<TerminalRow> HikvisionPage::rows() const
{
    QVector<TerminalRow> out;
    for (int r = 1; r < grid->RowCount(); ++r)
        out << TerminalRow{rowState(r), grid->RowCells(r)};
    return out;
}

void HikvisionPage::setTerminalButtons(bool on)
{
    auto& page = panel.pages[kPage];
    page.addButton->setEnabled(on);
    page.editButton->setEnabled(on);
    page.syncButton->setEnabled(on);
}

void HikvisionPage::onSwitchClicked()
{
    auto& page = panel.pages[kPage];
    if (page.filling)
        return;
    const bool ticked = page.switchBox->isChecked();
    if (!ticked) {
        setTerminalButtons(false);
        return;
    }
    if (vessar::session::state().workstation().ModuleHikvision) {
        setTerminalButtons(true);
        return;
    }
    setTerminalButtons(false);
    startInitLib();
}

void HikvisionPage::setBusy(bool busy)
{
    panel.setEnabled(!busy);
    if (auto* main = vessar::mainwindow::MainWindow::of(&panel); main && main->menuPanel)
        main->menuPanel->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void HikvisionPage::startInitLib()
{
    if (!m_initWait) {
        m_initWait = new TerminalTaskWait(TerminalFamily::hikvision(), this);
        auto refuse = [this](const QString& text) {
            setBusy(false);
            panel.pages[kPage].switchBox->setChecked(false);
            setTerminalButtons(false);
            vessar::ui::message(text, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                                vessar::ui::Button::Ok, &panel);
        };
        connect(m_initWait, &TerminalTaskWait::commandFailed, this, refuse);
        connect(m_initWait, &TerminalTaskWait::failed, this, refuse);
        connect(m_initWait, &TerminalTaskWait::timedOut, this,
                [refuse] { refuse(QStringLiteral("Превышен интервал ожидания для запроса")); });
        // A server that loads its library without a task has it loaded already.
        connect(m_initWait, &TerminalTaskWait::notTask, this, [this](const QString&) {
            setBusy(false);
            setTerminalButtons(true);
        });
        connect(m_initWait, &TerminalTaskWait::succeeded, this, [this](const QString&) {
            setBusy(false);
            setTerminalButtons(true);
        });
    }
    setBusy(true);
    const std::optional<QString> none; // initlib names no terminal
    m_initWait->start(TerminalCommandBody(TerminalFamily::hikvision(), QStringLiteral("initlib"), none, none, none, none,
                                          vessar::session::state().serverAccessKey()),
                      initLibTimeoutMs);
}

bool HikvisionPage::askTerminal(int editedRow, const QString& refusalWhenChanged)
{
    if (m_changed) {
        vessar::ui::message(refusalWhenChanged, kAttention, vessar::ui::Icon::Warning, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, &panel);
        return false;
    }
    TerminalDialog* d = dialog();
    d->editMode = editedRow >= 0 ? 1 : 0;
    try {
        d->prepare(rows(), editedRow, grid->RowCount());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcBiometrics) << "terminal dialog not filled:" << e.message();
        vessar::ui::error(QStringLiteral("Ошибка чтения списка контроллеров: ") + e.message(), &panel);
        return false;
    }
    return runDialog(d) == QDialog::Accepted;
}

void HikvisionPage::onAddTerminal()
{
    if (!askTerminal(-1, QStringLiteral("Необходимо сохранить изменения перед добавлением нового терминала")))
        return;
    const int row = grid->AddRow();
    fillRowFromDialog(row);
    setRowState(row, RowState::New);
    m_changed = true;
}

void HikvisionPage::onEditTerminal()
{
    const int row = grid->Row();
    if (row < 1 || !askTerminal(row - 1, QStringLiteral("Необходимо сохранить изменения перед редактированием терминала")))
        return;
    fillRowFromDialog(row);
    setRowState(row, RowState::Changed);
    m_changed = true;
}

void HikvisionPage::fillRowFromDialog(int row)
{
    const TerminalDialog* d = m_dialog;
    grid->SetCells(TerminalColumn::Name, row, d->nameText());
    grid->SetCells(TerminalColumn::Model, row, d->identity.model);
    grid->SetCells(TerminalColumn::Ip, row, d->ipText());
    grid->SetCells(TerminalColumn::Port, row, d->portText());
    grid->SetCells(TerminalColumn::Controller, row, d->controllerText());
    grid->SetCells(TerminalColumn::Login, row, d->loginText());
    grid->SetCells(TerminalColumn::Password, row, d->passwordText());
    grid->SetCells(TerminalColumn::Direction, row, QString::number(d->directionIndex()));
    grid->SetCells(TerminalColumn::Serial, row, d->identity.serial);
    grid->SetCells(TerminalColumn::Firmware, row, d->identity.firmware);
    grid->SetCells(TerminalColumn::Hardware, row, d->identity.hardware);
    grid->SetCells(TerminalColumn::Kind, row, d->identity.kind);
}

void HikvisionPage::onDeleteTerminal()
{
    const int row = grid->Row();
    if (row < 1)
        return;
    setRowState(row, RowState::Deleted);
    m_changed = true;
}

void HikvisionPage::onGridMenu(const QPoint& pos)
{
    const QModelIndex index = grid->indexAt(pos);
    if (!index.isValid())
        return;
    const int row = index.row() + 1;
    grid->SetRow(row);
    if (rowState(row) != RowState::Stored) {
        vessar::ui::message(QStringLiteral("Необходимо сохранить изменения"), kAttention, vessar::ui::Icon::Warning,
                            {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, &panel);
        return;
    }
    menu->popup(grid->viewport()->mapToGlobal(pos));
}

void HikvisionPage::runRowAction(const QString& key)
{
    const int row = grid->Row();
    if (row < 1)
        return;
    const auto it = rowActions().constFind(key);
    if (it == rowActions().constEnd() || !*it) {
        vessar::ui::message(QStringLiteral("Операция с терминалом недоступна в этой сборке программы."), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, &panel);
        return;
    }
    (*it)(panel.pages[kPage].widget, grid->RowCells(row));
}

void HikvisionPage::onFullSync() { runRowAction(QStringLiteral("fullsync")); }

bool HikvisionPage::save()
{
    auto& page = panel.pages[kPage];
    auto& ws = vessar::session::state().workstation();
    HikvisionPageSave s;
    s.moduleOn = page.switchBox->isChecked();
    s.wasOn = ws.ModuleHikvision;
    s.rows = rows();
    s.now = now();
    try {
        SaveHikvisionPage(vessar::session::pFIBDatabase1(), vessar::session::pFIBDatabase2(), s);
    } catch (const vessar::db::DbError& e) {
        // The rows keep their states and the switch its old value: the operator may retry.
        qCWarning(lcBiometrics) << "hikvision page not saved:" << e.message();
        vessar::ui::message(QStringLiteral("Не удалось сохранить изменения: ") + e.message(), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, &panel);
        return false;
    }
    ws.ModuleHikvision = s.moduleOn;
    page.unsaved = false;
    panel.onPageChanged(panel.pager->currentIndex());
    ShowHikvisionCardTab(&panel);
    vessar::ui::message(QStringLiteral("Изменения успешно сохранены."), QStringLiteral("Выполнено"), vessar::ui::Icon::Information,
                        {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, &panel);
    return true;
}

bool HikvisionPage::confirmLeave()
{
    if (!m_changed)
        return true;
    const auto answer = vessar::ui::message(kUnsavedQuestion, kAttention, vessar::ui::Icon::Question,
                                            {vessar::ui::Button::Yes, vessar::ui::Button::No}, vessar::ui::Button::Yes, &panel);
    if (answer == vessar::ui::Button::Yes && !save())
        return false; // the save failed: the operator stays with the unsaved rows
    m_changed = false;
    return true;
}

void ShowHikvisionCardTab(QWidget* anyWidget)
{
    QWidget* top = anyWidget ? anyWidget->window() : nullptr;
    if (!top)
        return;
    const bool on = vessar::session::state().workstation().ModuleHikvision;
    for (auto* pager : top->findChildren<QTabWidget*>(QStringLiteral("AdvOfficePager3")))
        pager->setTabVisible(vessar::people::PersonCardView::PageHikvision, on);
}

} // namespace vessar::biometrics
