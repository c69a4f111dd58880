/*
 * Builds one tab per module page, fills the shown tab from the database and writes the page's
 * module switch back. The tab index, the position in pages and the ModulePage value are the same
 * number, so the tabs must be added in enum order. A click on a switch just marks the page and
 * adjusts the terminal buttons; SaveModulePage writes the database, then the switch in memory,
 * then refills from that memory. Outside systems join in through FindModulePageExtension, with
 * hooks that run after building, after filling, instead of saving and before leaving.
 */
#include "integration/ui/modulessectionpanel.h"
#include "devices/planservice.h"

#include "integration/log.h"
#include "integration/ui/modulepageextension.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vessar::integration {

namespace {

// Terminal pages: object names of add, edit, full sync and save (delete is named by its page).
struct TerminalButtons {
    const char* add;
    const char* edit;
    const char* sync;
    const char* save;
};
// The default branch serves the terminal pages without a case of their own; buildPage calls this
// after checking IsTerminalPage.
TerminalButtons terminalButtons(ModulePage page)
{
    switch (page) {
    case ModulePage::Hikvision: return {"AdvGlowButton65", "AdvGlowButton91", "AdvGlowButton166", "AdvGlowButton167"};
    case ModulePage::Dahua: return {"AdvGlowButton256", "AdvGlowButton257", "AdvGlowButton259", "AdvGlowButton260"};
    case ModulePage::Uface: return {"AdvGlowButton262", "AdvGlowButton267", "AdvGlowButton268", "AdvGlowButton270"};
    default: return {"AdvGlowButton88", "AdvGlowButton87", "AdvGlowButton31", "AdvGlowButton121"};
    }
}

QPushButton* makeButton(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* b = new QPushButton(text, parent);
    if (!name.isEmpty())
        b->setObjectName(name);
    return b;
}

} // namespace

ModulesSectionPanel::ModulesSectionPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("AdvOfficePager19"));
    layout->addWidget(pager);
    for (int i = 0; i < kModulePageCount; ++i)
        buildPage(static_cast<ModulePage>(i));
    // Connected after the tabs are in: the first addTab makes its tab current and emits
    // currentChanged, which would otherwise read the database while the panel is still being
    // built. m_current therefore stays -1 until a page is shown.
    connect(pager, &QTabWidget::currentChanged, this, [this](int page) {
        // OpenSection moves the pager itself and fills the page afterwards, so here the index is
        // just recorded.
        if (m_opening) {
            m_current = page;
            return;
        }
        // A page whose system keeps unsaved work may keep the operator on it.
        if (m_current >= 0 && m_current != page) {
            const auto* ext = FindModulePageExtension(static_cast<ModulePage>(m_current));
            if (ext && ext->leaving && !ext->leaving(*this, static_cast<ModulePage>(m_current))) {
                // Going back to the old tab would emit currentChanged again and enter this handler
                // a second time. m_current has not moved yet: a refused change from page 2 to page
                // 5 ends on 2 with nothing refilled.
                const QSignalBlocker block(pager);
                pager->setCurrentIndex(m_current);
                return;
            }
        }
        m_current = page;
        onPageChanged(page);
    });
}

// Makes the widgets of one page and stores them in pages. The Unitronik page gets a tree and two
// hidden fields instead of a table, so its grid pointer stays null; the add, edit, delete and sync
// buttons stay null except on terminal pages.
void ModulesSectionPanel::buildPage(ModulePage kind)
{
    const int index = static_cast<int>(kind);
    const ModulePageInfo& info = PageInfo(kind);
    Page& p = pages[index];
    p.widget = new QWidget(pager);
    auto* v = new QVBoxLayout(p.widget);
    p.layout = v;
    p.switchBox = new QCheckBox(info.checkText, p.widget);
    p.switchBox->setObjectName(info.checkBox);
    v->addWidget(p.switchBox);
    connect(p.switchBox, &QCheckBox::clicked, this, [this, index] { onSwitchClicked(index); });

    auto* buttons = new QHBoxLayout;
    p.buttonRow = buttons;
    if (kind == ModulePage::Unitronik) {
        v->addWidget(new QLabel(QStringLiteral("Список устройств:"), p.widget));
        unitronikTree = new QTreeWidget(p.widget);
        unitronikTree->setObjectName(QStringLiteral("TreeView6"));
        unitronikTree->setHeaderHidden(true);
        v->addWidget(unitronikTree, 1);
        unitronikText = new QLineEdit(p.widget);
        unitronikText->setObjectName(QStringLiteral("Edit25"));
        unitronikText->hide();
        unitronikFetched = new QCheckBox(p.widget);
        unitronikFetched->setObjectName(QStringLiteral("CheckBox60"));
        unitronikFetched->hide();
        p.saveButton = makeButton(QStringLiteral("Сохранить изменения"), p.widget, QStringLiteral("AdvGlowButton180"));
    } else {
        p.grid = new vessar::ui::StringGrid(p.widget);
        p.grid->setObjectName(info.grid);
        const PageColumns layout = PageLayout(kind);
        p.grid->SetColCount(layout.titles.size());
        p.grid->SetHeaders(layout.titles);
        for (int col : layout.hidden)
            p.grid->HideColumn(col);
        p.grid->SetStretchLastColumn(true);
        v->addWidget(p.grid, 1);
        if (IsTerminalPage(kind)) {
            p.grid->SetColWidth(0, 24); // the terminal's state picture
            const TerminalButtons names = terminalButtons(kind);
            p.addButton = makeButton(QStringLiteral("Добавить терминал"), p.widget, QLatin1String(names.add));
            p.editButton = makeButton(QStringLiteral("Редактировать"), p.widget, QLatin1String(names.edit));
            p.deleteButton = makeButton(QStringLiteral("Удалить терминал"), p.widget);
            p.syncButton = makeButton(QStringLiteral("Выполнить полную синхронизацию"), p.widget, QLatin1String(names.sync));
            for (QPushButton* b : {p.addButton, p.editButton, p.deleteButton, p.syncButton})
                buttons->addWidget(b);
            p.saveButton = makeButton(QStringLiteral("Сохранить изменения"), p.widget, QLatin1String(names.save));
        } else {
            p.saveButton = makeButton(QStringLiteral("Сохранить изменения"), p.widget);
        }
    }
    buttons->addStretch(1);
    buttons->addWidget(p.saveButton);
    v->addLayout(buttons);
    connect(p.saveButton, &QPushButton::clicked, this, [this, index] { SaveModulePage(index); });
    pager->addTab(p.widget, info.caption);
    // The build hook runs last, when the page's widgets, layouts and tab are in place for it to
    // add to.
    if (const auto* ext = FindModulePageExtension(kind); ext && ext->build)
        ext->build(*this, kind);
}

// Fills the first page once, whether or not it was already current: setCurrentIndex(0) emits
// nothing when tab 0 is shown, and m_opening silences the handler when it is not. The leaving hook
// is not asked on this path. A DbError from the fill goes to the caller.
void ModulesSectionPanel::OpenSection()
{
    {
        m_opening = true;
        pager->setCurrentIndex(0);
        m_opening = false;
        m_current = 0;
    }
    FillModulesSection(0);
}

// Reports a DbError instead of passing it on, because this runs from a Qt signal and Qt does not
// support exceptions thrown out of a slot.
void ModulesSectionPanel::onPageChanged(int page)
{
    try {
        FillModulesSection(page);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcIntegration) << "modules page" << page << "not filled:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список устройств не прочитан")), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical);
    }
}

void ModulesSectionPanel::onSwitchClicked(int page)
{
    Page& p = pages[page];
    if (p.filling)
        return;
    // The switch in memory and in the database keeps its old value until the save; a refill before
    // that puts the box back.
    p.unsaved = true;
    if (IsTerminalPage(static_cast<ModulePage>(page))) {
        const bool on = p.switchBox->isChecked();
        p.addButton->setEnabled(on);
        p.editButton->setEnabled(on);
        p.syncButton->setEnabled(on);
    }
}

bool ModulesSectionPanel::HasUnsavedChanges(int page) const { return pages[page].unsaved; }

void ModulesSectionPanel::BeforeLeaveSection()
{
    const int page = pager->currentIndex();
    if (const auto* ext = FindModulePageExtension(static_cast<ModulePage>(page)); ext && ext->leaving)
        ext->leaving(*this, static_cast<ModulePage>(page)); // the menu goes on whatever the answer
}

// Sets the box from the switch in memory, then reads the page's objects from the database. An
// index out of range is ignored. When ReadPageRows throws, the box is already set, the grid is
// left empty, and neither the reset of unsaved nor the filled hook runs.
void ModulesSectionPanel::FillModulesSection(int index)
{
    if (index < 0 || index >= kModulePageCount)
        return;
    const auto kind = static_cast<ModulePage>(index);
    Page& p = pages[index];
    auto& db = vessar::session::pFIBDatabase1();
    const bool on = ModuleSwitch(vessar::session::state().workstation(), kind);
    p.filling = true;
    p.switchBox->setChecked(on);
    if (IsTerminalPage(kind)) {
        p.addButton->setEnabled(on);
        p.editButton->setEnabled(on);
        p.syncButton->setEnabled(on);
    }
    // Resets filling on each way out, including the early return and an exception, so a failed
    // read does not leave the box deaf to clicks.
    struct Done {
        Page& p;
        ~Done() { p.filling = false; }
    } done{p};
    if (kind == ModulePage::Unitronik) {
        // Emptied before the read, so a failed read does not leave the former text behind.
        unitronikText->clear();
        const QString text = ReadUnitronikText(db);
        unitronikText->setText(text);
        unitronikFetched->setChecked(false);
        fillUnitronikTree(text);
        if (const auto* ext = FindModulePageExtension(kind); ext && ext->filled)
            ext->filled(*this, kind);
        return;
    }
    p.grid->BeginUpdate();
    p.grid->Clear();
    try {
        const QVector<QStringList> rows = ReadPageRows(db, kind);
        for (const QStringList& row : rows)
            p.grid->AddRow(row);
    } catch (...) {
        // Closes the BeginUpdate above before the error travels on to the caller.
        p.grid->EndUpdate();
        throw;
    }
    p.grid->EndUpdate();
    if (IsTerminalPage(kind))
        p.unsaved = false;
    if (const auto* ext = FindModulePageExtension(kind); ext && ext->filled)
        ext->filled(*this, kind);
}

// Turns the flat node list into tree items. A node names its parent by position in the same list,
// so a parent has to come before its children: with parentNode values -1, 0, 0 the first node
// becomes a root and the other two go under items[0]. After an incomplete build the nodes placed
// so far stay visible in a disabled tree.
void ModulesSectionPanel::fillUnitronikTree(const QString& text)
{
    unitronikTree->clear();
    unitronikTree->setEnabled(false);
    const UnitronikTree tree = BuildUnitronikTree(text);
    QVector<QTreeWidgetItem*> items;
    for (const UnitronikNode& n : tree.nodes) {
        QTreeWidgetItem* item = n.parentNode < 0 ? new QTreeWidgetItem(unitronikTree)
                                                 : new QTreeWidgetItem(items[n.parentNode]);
        item->setText(0, n.record.name);
        item->setData(0, Qt::UserRole, n.record.id);
        item->setData(0, Qt::UserRole + 1, n.picture);
        items << item;
    }
    if (tree.complete) {
        unitronikTree->setEnabled(true);
        unitronikTree->expandAll();
        return;
    }
    unitronikText->clear();
    vessar::ui::message(QStringLiteral("Невозможно построить дерево"), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
}

void ModulesSectionPanel::SaveModulePage(int index)
{
    const auto kind = static_cast<ModulePage>(index);
    // A save hook takes over completely: for its page the switch, the unsaved flag and the plan
    // reload below are left untouched here.
    if (const auto* ext = FindModulePageExtension(kind); ext && ext->save) {
        ext->save(*this, kind);
        return;
    }
    Page& p = pages[index];
    const bool on = p.switchBox->isChecked();
    try {
        SaveModuleSwitch(vessar::session::pFIBDatabase1(), PageInfo(kind).key, on,
                         kind == ModulePage::Trassir ? std::optional<QString>(QString()) : std::nullopt);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcIntegration) << "module switch" << PageInfo(kind).key << "not saved:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось сохранить настройку модуля")), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical);
        return;
    }
    // Memory follows once the write has succeeded, and before the refill, because
    // FillModulesSection takes the box from memory; the other way round the box would jump back to
    // its old state.
    SetModuleSwitch(vessar::session::state().workstation(), kind, on);
    p.unsaved = false;
    // The plans, the camera drop-downs and the pages the switch governs follow it at once.
    vessar::devices::ReloadPlanObjects(window());
    if (kind != ModulePage::Unitronik)
        onPageChanged(pager->currentIndex());
}

} // namespace vessar::integration
