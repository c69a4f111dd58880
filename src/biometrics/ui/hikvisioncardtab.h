#pragma once
// The person card's "Hikvision" tab (AdvOfficePage63): the family's card tab (terminalcardtab.h)
// with the face from a terminal's camera and ten fingerprint slots.
#include "biometrics/ui/terminalcardtab.h"

namespace vessar::biometrics {

class HikvisionCardTab : public TerminalCardTab {
    Q_OBJECT
public:
    explicit HikvisionCardTab(QWidget* page);

    static const TerminalCardTabSpec& tabSpec();
    // The tab of a card page (made on first use).
    static HikvisionCardTab* ofPage(QWidget* page);
    static void Register();
};

// The per-person synchronisation the runner's part of the module installs (tab, person id).
void SetHikvisionPersonSync(std::function<void(HikvisionCardTab* tab, const QString& personId)> sync);

} // namespace vessar::biometrics
