#pragma once
// The Hikvision page of "Модули и интеграция" (page 6 of AdvOfficePager19): the family's terminal
// page (terminalpage.h) with CheckBox24, AdvStringGrid31 (column 0 not sortable), PopupMenu13 and
// the buttons AdvGlowButton65/91/145/166/167.
#include "biometrics/ui/terminalpage.h"

namespace vessar::biometrics {

class HikvisionPage : public TerminalPage {
    Q_OBJECT
public:
    explicit HikvisionPage(vessar::integration::ModulesSectionPanel& panel);

    static const TerminalPageSpec& pageSpec();
    // The page object of a modules panel (made by the page extension), or nullptr.
    static HikvisionPage* of(vessar::integration::ModulesSectionPanel& panel);
    // Installs the page extension (build, filled, save, leaving) of page 6.
    static void Register();
};

} // namespace vessar::biometrics
