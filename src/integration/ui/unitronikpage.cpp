/*
 * Adds the fire panel's part to the modules page: fetching the object list from the server and
 * storing it with the module switch. A fetch is asynchronous: onFetchObjects starts the client,
 * and its finished handler puts the text into the panel's own widgets, builds the tree and sets
 * its icons. Saving takes the list from those widgets, not from the client, so the panel's text,
 * tree and fetched mark are the state shared by both steps. The registration at the end ties
 * building, filling and saving to the page's extension points.
 */
#include "integration/ui/unitronikpage.h"

#include "devices/planservice.h"
#include "integration/log.h"
#include "integration/unitronikclient.h"
#include "integration/unitronikcommands.h"
#include "integration/ui/modulepageextension.h"
#include "integration/ui/modulessectionpanel.h"
#include "monitoring/ui/planpictures.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace vessar::integration {

using vessar::ui::Button;
using vessar::ui::Icon;

UnitronikPage::UnitronikPage(ModulesSectionPanel& panel) : QObject(&panel), m_panel(panel)
{
    // The name is the key by which of() finds this object, so the two strings must stay equal.
    setObjectName(QStringLiteral("unitronikPage"));
    ModulesSectionPanel::Page& page = panel.pages[int(ModulePage::Unitronik)];
    fetchButton = new QPushButton(QStringLiteral("Обновить список устройств"), page.widget);
    fetchButton->setObjectName(QStringLiteral("AdvGlowButton222"));
    page.buttonRow->insertWidget(0, fetchButton);
    connect(fetchButton, &QPushButton::clicked, this, &UnitronikPage::onFetchObjects);

    m_client = new UnitronikClient(this);
    // Handles every outcome of a fetch. The cursor and the button are released first, before a
    // message can hold the handler up. A failed or empty answer leaves the earlier text, tree and
    // fetched mark as they were.
    connect(m_client, &UnitronikClient::finished, this, [this](const UnitronikClient::Outcome& out) {
        m_wait.reset();
        fetchButton->setEnabled(true);
        if (out.failed()) {
            vessar::ui::message(out.error, {}, Icon::None);
        } else if (out.text.isEmpty()) {
            vessar::ui::message(QStringLiteral("ОШИБКА: сервер вернул пустой ответ"), {}, Icon::None);
        } else {
            // This mark makes the next save ask about replacing the stored list; without it only
            // the switch is saved.
            m_panel.unitronikFetched->setChecked(true);
            m_panel.unitronikText->setText(out.text);
            m_panel.fillUnitronikTree(out.text);
            decorateTree();
        }
        emit fetchFinished();
    });
}

// Defined here, where WaitCursor is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
UnitronikPage::~UnitronikPage() = default;

UnitronikPage* UnitronikPage::of(ModulesSectionPanel& panel)
{
    // Only direct children are searched, which works because the constructor makes the panel the
    // parent.
    return panel.findChild<UnitronikPage*>(QStringLiteral("unitronikPage"), Qt::FindDirectChildrenOnly);
}

void UnitronikPage::decorateTree()
{
    // The tree's pictures by node: the panel at the top, devices and the two sensor kinds as on
    // the plans.
    const QIcon top = m_panel.style()->standardIcon(QStyle::SP_DriveNetIcon);
    const QIcon device(vessar::monitoring::PlanPicture(QStringLiteral("image_unitronik2")));
    const QIcon sensor0(vessar::monitoring::PlanPicture(QStringLiteral("image_unitronik0")));
    const QIcon sensor1(vessar::monitoring::PlanPicture(QStringLiteral("image_unitronik1")));
    for (QTreeWidgetItemIterator it(m_panel.unitronikTree); *it; ++it) {
        // The number stored beside the node's text picks the picture. For example, 46 gives the
        // device picture and 1 that of the second sensor kind; a number not listed keeps the icon
        // the node has.
        switch ((*it)->data(0, Qt::UserRole + 1).toInt()) {
        case 76: (*it)->setIcon(0, top); break;
        case 46: (*it)->setIcon(0, device); break;
        case 0: (*it)->setIcon(0, sensor0); break;
        case 1: (*it)->setIcon(0, sensor1); break;
        default: break;
        }
    }
}

bool UnitronikPage::isFetching() const { return m_client->isRunning(); }

void UnitronikPage::onFetchObjects()
{
    const auto& st = vessar::session::state();
    // The signal is emitted even when nothing is started, so a caller waiting for it is not left
    // hanging.
    if (st.serverOffline() || m_client->isRunning()) {
        emit fetchFinished();
        return;
    }
    // Cursor and button are set before the client runs, as its finished handler undoes both.
    m_wait = std::make_unique<vessar::ui::WaitCursor>();
    fetchButton->setEnabled(false);
    m_client->run(st.serverHost(), st.serverPort(), QString::fromLatin1(kUnitronikFetchLine), UnitronikClient::Kind::List);
}

void UnitronikPage::saveUnitronikPage()
{
    // Without a valid tree nothing is stored, the switch neither.
    if (!m_panel.unitronikTree->isEnabled())
        return;
    ModulesSectionPanel::Page& page = m_panel.pages[int(ModulePage::Unitronik)];
    const bool on = page.switchBox->isChecked();
    // The question comes before any write, so that the switch and the list go in together.
    QVector<UnitronikRecord> records;
    bool replaceList = false;
    if (m_panel.unitronikFetched->isChecked()) {
        // No is the default button. Answering No does not cancel the save: replaceList stays false
        // and the switch alone is written.
        replaceList = vessar::ui::message(
                          QStringLiteral("Данная операция удалит размещенные на плане устройства \"Юнитроник\". Продолжить?"),
                          QStringLiteral("ВНИМАНИЕ!"), Icon::Question, {Button::Yes, Button::No}, Button::No)
                      == Button::Yes;
        if (replaceList)
            records = ParseUnitronikText(m_panel.unitronikText->text());
    }
    try {
        // A null pointer stands for "keep the stored list". That differs from a pointer to an
        // empty vector, which is what a confirmed replacement passes when the text yields no
        // records.
        SaveUnitronikPage(vessar::session::pFIBDatabase1(), on, replaceList ? &records : nullptr);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcIntegration) << "Unitronik page not saved:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Изменения не сохранены")), QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    // Follows the database write, so after a failed save the session keeps its old switch and the
    // page still counts as unsaved.
    SetModuleSwitch(vessar::session::state().workstation(), ModulePage::Unitronik, on);
    page.unsaved = false;
    // The plans' objects and icons follow the stored list and switch.
    vessar::devices::ReloadPlanObjects(m_panel.window());
    vessar::ui::message(QStringLiteral("Изменения успешно сохранены."), QStringLiteral("Выполнено"), Icon::Information);
}

void RegisterUnitronikPage()
{
    // The object made by build is owned by the panel through its parent, so the pointer is not
    // kept; the other callbacks look it up again and do nothing if it is absent.
    RegisterModulePageExtension(ModulePage::Unitronik, {
        .build = [](ModulesSectionPanel& panel, ModulePage) { new UnitronikPage(panel); },
        .filled = [](ModulesSectionPanel& panel, ModulePage) {
            if (UnitronikPage* page = UnitronikPage::of(panel))
                page->decorateTree();
        },
        .save = [](ModulesSectionPanel& panel, ModulePage) {
            if (UnitronikPage* page = UnitronikPage::of(panel))
                page->saveUnitronikPage();
        },
        .leaving = {},
    });
}

} // namespace vessar::integration
