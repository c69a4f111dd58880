/*
 * Runs one terminal family's settings page on top of widgets that the modules panel already owns.
 * Register installs callbacks by which the panel builds the page, tells it that the grid was
 * filled, saves it and asks whether it may be left. Adding, editing and deleting change just the
 * grid: the sign in column 0 carries each row's state, and m_changed records that something is
 * unsaved. save() hands rows and switch to SaveTerminalPage, and the session's switch follows
 * after that call returns. Ticking the switch may first need a server command, during which the
 * panel is disabled.
 */
#include "biometrics/ui/terminalpage.h"

#include "platform/db/operatorerror.h"
#include "biometrics/log.h"
#include "biometrics/terminalfamily.h"
#include "biometrics/terminaltaskwait.h"
#include "biometrics/ui/terminaldialog.h"
#include "biometrics/ui/terminaloperations.h"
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
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace vessar::biometrics {

using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;

namespace {

// The name carries the enum's number, so pages of several families can hang on one panel without
// overwriting each other's property.
QByteArray pageProperty(ModulePage page) { return "terminalPage" + QByteArray::number(static_cast<int>(page)); }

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
// Compares against stateSign() itself, so a changed sign needs no second edit here. Text that
// matches none of the three, including an empty cell, counts as Stored.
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
    // A default QColor is invalid, which stands for no colour of its own on a stored row.
    return {};
}

const QString kAttention = QStringLiteral("Внимание");
const QString kUnsavedQuestion = QStringLiteral("Имеются несохранённые изменения. Применить изменения?");

} // namespace

TerminalPage::TerminalPage(ModulesSectionPanel& p, const TerminalPageSpec& sp)
    : QObject(&p), spec(sp), family(*sp.family), panel(p)
{
    // Stored as a plain QObject pointer, and of() casts it back. The page is a child of the panel,
    // so the two go together.
    panel.setProperty(pageProperty(spec.page), QVariant::fromValue<QObject*>(this));
    auto& page = panel.pages[static_cast<int>(spec.page)];
    grid = page.grid;
    grid->SetColumnSortType(0, spec.sortStateColumn ? vessar::ui::SortType::Text : vessar::ui::SortType::None);
    // Column 0 was settled by the family's spec above, hence the start at 1. Ports sort as numbers
    // because as text 10000 would come before 8000.
    for (int c = 1; c < TerminalColumnCount; ++c)
        grid->SetColumnSortType(c, c == TerminalColumn::Port || c == TerminalColumn::StoredPort ? vessar::ui::SortType::Number : vessar::ui::SortType::Text);
    grid->SetSortOnHeaderClick(true);
    grid->SetColWidth(TerminalColumn::Name, 200);
    grid->SetColWidth(TerminalColumn::Model, 160);
    grid->SetColWidth(TerminalColumn::Ip, 120);
    grid->SetColWidth(TerminalColumn::Port, 60);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    if (!spec.deleteButtonName.isEmpty())
        page.deleteButton->setObjectName(spec.deleteButtonName);

    menu = BuildTerminalMenu(grid, family, [this] { return selectedRow(); }, [this] { onFullSync(); });

    // The section's own reaction to the box (the buttons by the tick) runs first; this one follows.
    connect(page.switchBox, &QCheckBox::clicked, this, [this] { onSwitchClicked(); });
    connect(page.addButton, &QPushButton::clicked, this, [this] { onAddTerminal(); });
    connect(page.editButton, &QPushButton::clicked, this, [this] { onEditTerminal(); });
    connect(page.deleteButton, &QPushButton::clicked, this, [this] { onDeleteTerminal(); });
    connect(page.syncButton, &QPushButton::clicked, this, [this] { onFullSync(); });
    // Row 0 is the header, so a double click there opens nothing. The edit itself works on the
    // grid's current row, not on the row passed here.
    connect(grid, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1)
            onEditTerminal();
    });
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { onGridMenu(pos); });
    // A replaceable function, so a caller can supply the dialog's answer without entering exec().
    runDialog = [](QDialog* d) { return d->exec(); };
}

TerminalPage* TerminalPage::of(ModulesSectionPanel& panel, ModulePage page)
{
    return qobject_cast<TerminalPage*>(panel.property(pageProperty(page)).value<QObject*>());
}

// Without a factory the plain TerminalPage is built; a family with its own subclass passes one.
void TerminalPage::Register(const TerminalPageSpec& spec, Factory make)
{
    if (!make)
        make = [](ModulesSectionPanel& panel, const TerminalPageSpec& s) { return new TerminalPage(panel, s); };
    vessar::integration::ModulePageExtension ext;
    // Spec and factory are captured by value because the callback outlives this call. The returned
    // pointer can be dropped: the constructor has already parented the page and stored it on the
    // panel.
    ext.build = [spec, make](ModulesSectionPanel& panel, ModulePage) { make(panel, spec); };
    ext.filled = [](ModulesSectionPanel& panel, ModulePage kind) {
        if (auto* page = of(panel, kind))
            page->onFilled();
    };
    ext.save = [](ModulesSectionPanel& panel, ModulePage kind) {
        if (auto* page = of(panel, kind))
            page->save();
    };
    // Also asked when the section is left through the main menu: unsaved rows of any terminal
    // page are offered for saving, never dropped silently.
    ext.leaving = [](ModulesSectionPanel& panel, ModulePage kind) {
        auto* page = of(panel, kind);
        // A panel for which no page was built has nothing to save and does not hold the operator
        // back.
        return !page || page->confirmLeave();
    };
    vessar::integration::RegisterModulePageExtension(spec.page, std::move(ext));
}

// The QPointer turns null if the window destroys the dialog, and the next call then makes a new
// one.
TerminalDialog* TerminalPage::dialog()
{
    if (!m_dialog)
        m_dialog = new TerminalDialog(family, panel.window());
    return m_dialog;
}

void TerminalPage::onFilled()
{
    // The grid now shows freshly read rows, so neither an earlier edit nor an earlier sort order
    // applies to it.
    m_changed = false;
    grid->ClearSortIndicator();
}

RowState TerminalPage::rowState(int row) const { return stateOfSign(grid->Cells(TerminalColumn::State, row)); }

// Sign and colour are written together; setting the cell alone would change the state that save()
// sees but leave the old colour on screen.
void TerminalPage::setRowState(int row, RowState state)
{
    grid->SetCells(TerminalColumn::State, row, stateSign(state));
    grid->SetRowColor(row, stateColour(state));
}

// Skips the header, so grid row r lands at index r - 1: grid row 3 is element 2. Rows marked as
// deleted are included with their state, because the save has to learn of them.
QVector<TerminalRow> TerminalPage::rows() const
{
    QVector<TerminalRow> out;
    for (int r = 1; r < grid->RowCount(); ++r)
        out << TerminalRow{rowState(r), grid->RowCells(r)};
    return out;
}

void TerminalPage::setTerminalButtons(bool on)
{
    auto& page = panel.pages[static_cast<int>(spec.page)];
    page.addButton->setEnabled(on);
    page.editButton->setEnabled(on);
    page.syncButton->setEnabled(on);
}

// With the module already on in the session, or a family without a library load, the buttons open
// at once. Otherwise they stay closed until the server has answered. Clicks during filling are
// ignored.
void TerminalPage::onSwitchClicked()
{
    auto& page = panel.pages[static_cast<int>(spec.page)];
    if (page.filling)
        return;
    const bool ticked = page.switchBox->isChecked();
    if (!ticked) {
        setTerminalButtons(false);
        return;
    }
    if (vessar::integration::ModuleSwitch(vessar::session::state().workstation(), spec.page) || !spec.initLib) {
        setTerminalButtons(true);
        return;
    }
    setTerminalButtons(false);
    startInitLib();
}

// Override cursors stack in Qt, so each call with true needs exactly one with false; a missing one
// would leave the wait cursor on the whole application. The main menu is locked too, so that the
// operator cannot leave the section while the request is pending.
void TerminalPage::setBusy(bool busy)
{
    panel.setEnabled(!busy);
    if (auto* main = vessar::mainwindow::MainWindow::of(&panel); main && main->menuPanel)
        main->menuPanel->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TerminalPage::startInitLib()
{
    // The wait object and its connections are made once and reused. Connecting on each start would
    // run every handler several times after the second tick.
    if (!m_initWait) {
        m_initWait = new TerminalTaskWait(family, this);
        // Shared by failure and timeout. The busy state ends before the message, so that the box
        // does not appear under the wait cursor. setChecked() does not emit clicked, so unticking
        // here does not re-enter onSwitchClicked().
        auto refuse = [this](const QString& text) {
            setBusy(false);
            panel.pages[static_cast<int>(spec.page)].switchBox->setChecked(false);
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
    // Set before the start, so that every outcome handler finds a busy state to undo.
    setBusy(true);
    const std::optional<QString> none; // initlib names no terminal
    m_initWait->start(TerminalCommandBody(family, QStringLiteral("initlib"), none, none, none, none,
                                          vessar::session::state().serverAccessKey()),
                      initLibTimeoutMs);
}

// Refuses while anything is unsaved, so through these handlers at most one row is added or edited
// between two saves. Deleting does not pass here, and several rows may be marked. False also
// covers a cancelled dialog and a failed database read, and the callers then leave the grid
// untouched.
bool TerminalPage::askTerminal(int editedRow, const QString& refusalWhenChanged)
{
    if (m_changed) {
        vessar::ui::message(refusalWhenChanged, kAttention, vessar::ui::Icon::Warning, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, &panel);
        return false;
    }
    TerminalDialog* d = dialog();
    // An index of -1 means a new terminal; 0 is already the first grid row, hence the test for >=
    // 0.
    d->editMode = editedRow >= 0 ? 1 : 0;
    try {
        d->prepare(rows(), editedRow, grid->RowCount());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcBiometrics) << "terminal dialog not filled:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список контроллеров не прочитан")), &panel);
        return false;
    }
    return runDialog(d) == QDialog::Accepted;
}

void TerminalPage::onAddTerminal()
{
    if (!askTerminal(-1, QStringLiteral("Необходимо сохранить изменения перед добавлением нового терминала")))
        return;
    // The row is added after OK, so a cancelled dialog leaves no blank row behind.
    const int row = grid->AddRow();
    fillRowFromDialog(row);
    setRowState(row, RowState::New);
    m_changed = true;
}

void TerminalPage::onEditTerminal()
{
    const int row = grid->Row();
    // The dialog counts rows from 0 without the header, as rows() does, so grid row 3 is passed as
    // 2. Without a current row the first test ends the call before the dialog opens.
    if (row < 1 || !askTerminal(row - 1, QStringLiteral("Необходимо сохранить изменения перед редактированием терминала")))
        return;
    fillRowFromDialog(row);
    setRowState(row, RowState::Changed);
    m_changed = true;
}

// Reads m_dialog directly, so askTerminal() must have returned true just before. Model, serial,
// firmware, hardware and kind come from the dialog's identity, not from its input texts. Cells not
// listed, such as StoredPort, keep what they held.
void TerminalPage::fillRowFromDialog(int row)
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

// Marks the row and leaves it in the grid; the database is not touched before save(). From here on
// adding and editing are refused until the changes are saved or given up.
void TerminalPage::onDeleteTerminal()
{
    const int row = grid->Row();
    if (row < 1)
        return;
    setRowState(row, RowState::Deleted);
    m_changed = true;
}

void TerminalPage::onGridMenu(const QPoint& pos)
{
    const QModelIndex index = grid->indexAt(pos);
    if (!index.isValid())
        return;
    // Model rows do not count the header and grid rows do: the first terminal has index 0 and grid
    // row 1. The row is made current because the menu asks selectedRow() which terminal it is for.
    const int row = index.row() + 1;
    grid->SetRow(row);
    // The menu is kept to rows without a sign, whose cells carry no pending edit.
    if (rowState(row) != RowState::Stored) {
        vessar::ui::message(QStringLiteral("Необходимо сохранить изменения"), kAttention, vessar::ui::Icon::Warning,
                            {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, &panel);
        return;
    }
    menu->popup(grid->viewport()->mapToGlobal(pos));
}

QStringList TerminalPage::selectedRow() const
{
    const int row = grid->Row();
    // Both ends are checked, so a header or a stale position gives an empty list, which callers
    // take as no selection.
    if (row < 1 || row >= grid->RowCount())
        return {};
    return grid->RowCells(row);
}

void TerminalPage::onFullSync()
{
    const QStringList row = selectedRow();
    if (row.isEmpty())
        return;
    // An unsaved row is not refused here; the flag goes along and the called routine decides.
    const bool unsaved = rowState(grid->Row()) != RowState::Stored;
    if (spec.fullSync)
        spec.fullSync(*this, row, unsaved);
    else
        RunTerminalFullSync(panel.pages[static_cast<int>(spec.page)].widget, family, row, unsaved);
}

bool TerminalPage::save()
{
    auto& page = panel.pages[static_cast<int>(spec.page)];
    auto& ws = vessar::session::state().workstation();
    TerminalPageSave s;
    s.moduleOn = page.switchBox->isChecked();
    // The old value comes from the session and the new one from the box, so the save can tell a
    // first switch-on (false to true) from a plain change of rows.
    s.wasOn = vessar::integration::ModuleSwitch(ws, spec.page);
    s.rows = rows();
    s.now = now();
    try {
        // Runs inside the try and before the write: it can still change s, and a DbError from it
        // is reported like a failed save.
        if (spec.prepareSave)
            spec.prepareSave(*this, s);
        SaveTerminalPage(family, vessar::session::pFIBDatabase1(), vessar::session::pFIBDatabase2(), s);
    } catch (const vessar::db::DbError& e) {
        // The rows keep their states and the switch its old value: the operator may retry.
        qCWarning(lcBiometrics) << family.command << "page not saved:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Изменения не сохранены")), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, &panel);
        return false;
    }
    // Reached after a successful write, so the session does not claim a switch value that the
    // database refused.
    vessar::integration::SetModuleSwitch(ws, spec.page, s.moduleOn);
    m_changed = false;
    page.unsaved = false;
    panel.onPageChanged(panel.pager->currentIndex());
    ShowTerminalCardTab(&panel, spec.cardTab, s.moduleOn);
    vessar::ui::message(QStringLiteral("Изменения успешно сохранены."), QStringLiteral("Выполнено"), vessar::ui::Icon::Information,
                        {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, &panel);
    return true;
}

bool TerminalPage::confirmLeave()
{
    if (!m_changed)
        return true;
    // Yes with a failed save is the one answer that returns false. After No the flag is cleared as
    // well, so the same changes are not asked about twice.
    const auto answer = vessar::ui::message(kUnsavedQuestion, kAttention, vessar::ui::Icon::Question,
                                            {vessar::ui::Button::Yes, vessar::ui::Button::No}, vessar::ui::Button::Yes, &panel);
    if (answer == vessar::ui::Button::Yes && !save())
        return false; // the save failed: the operator stays with the unsaved rows
    m_changed = false;
    return true;
}

// The search starts at the top window and takes in every pager of that name below it, so cards far
// from the given widget follow too. A negative tab index or a missing widget does nothing.
void ShowTerminalCardTab(QWidget* anyWidget, int cardTab, bool on)
{
    QWidget* top = anyWidget ? anyWidget->window() : nullptr;
    if (!top || cardTab < 0)
        return;
    for (auto* pager : top->findChildren<QTabWidget*>(QStringLiteral("AdvOfficePager3")))
        pager->setTabVisible(cardTab, on);
}

} // namespace vessar::biometrics
