#pragma once
// The Dahua page of "Модули и интеграция" (page 7, AdvOfficePage64): the family's terminal page
// (terminalpage.h) with CheckBox75, AdvStringGrid32 (every column sorts), PopupMenu16 (no
// capability item, N91 for the full synchronisation), AdvGlowButton256-260; new rows get
// LAST_UPD_ID while the change queue exists, and "Выполнить полную синхронизацию" opens TForm88.
// The person card's "Dahua" tab (AdvOfficePage65) is the family's photo-only card tab.
#include "biometrics/ui/terminalcardtab.h"
#include "biometrics/ui/terminalpage.h"

namespace vessar::biometrics {

class DahuaPage : public TerminalPage {
    Q_OBJECT
public:
    explicit DahuaPage(vessar::integration::ModulesSectionPanel& panel);

    static const TerminalPageSpec& pageSpec();
    static DahuaPage* of(vessar::integration::ModulesSectionPanel& panel);
    static void Register();
};

class DahuaCardTab : public TerminalCardTab {
    Q_OBJECT
public:
    explicit DahuaCardTab(QWidget* page);

    static const TerminalCardTabSpec& tabSpec();
    static DahuaCardTab* ofPage(QWidget* page);
    // The tab and its per-person synchronisation (AdvGlowButton261) through TForm84.
    static void Register();
};

} // namespace vessar::biometrics
