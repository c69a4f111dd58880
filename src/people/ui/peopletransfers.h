#pragma once
// The users section's export, import and photo import buttons.
class QWidget;

namespace vessar::people {

class UsersSectionPanel;

void RegisterPeopleTransfers();

// The actions of the three buttons (AdvToolBarButton18, 19, 61).
void ExportPeople(UsersSectionPanel* panel);
void ImportPeople(UsersSectionPanel* panel);
void ImportPhotos(UsersSectionPanel* panel);

} // namespace vessar::people
