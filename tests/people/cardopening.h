#pragma once
// Opens the users section with its card on one person, as the operator does: the section filled,
// the edit panel open, the person's row selected and the card timer run. Returns the card.
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/userstablequeries.h"
#include "platform/ui/grid.h"

#include <QToolButton>

#include <memory>

namespace peopletest {

inline vessar::people::PersonCardView* OpenCardOn(std::unique_ptr<vessar::people::UsersSectionPanel>& panel,
                                                  const QString& personId, QWidget* parent = nullptr)
{
    panel = std::make_unique<vessar::people::UsersSectionPanel>(parent);
    panel->resize(1400, 900);
    panel->OpenSection();
    panel->editPanelButton->setChecked(true);
    panel->onEditPanelButton();
    auto* grid = panel->table()->grid();
    grid->SetRow(grid->FindRow(vessar::people::ColId, personId));
    panel->onCardTimer();
    return vessar::people::PersonCardView::of(panel->cardHost());
}

} // namespace peopletest
