#pragma once
// The Uface page of "Модули и интеграция" (page 8): the family's terminal page (terminalpage.h)
// with CheckBox77 (no library load), AdvStringGrid38 (every column sorts), PopupMenu17 (N191,
// "Выполнить полную синхронизацию", MenuItem15, the disabled "Дата и время", MenuItem20) and the
// buttons AdvGlowButton262/267/268/269/270.
#include "biometrics/ui/terminalpage.h"

namespace vessar::biometrics {

class UfacePage : public TerminalPage {
    Q_OBJECT
public:
    explicit UfacePage(vessar::integration::ModulesSectionPanel& panel);
    static const TerminalPageSpec& pageSpec();
    static UfacePage* of(vessar::integration::ModulesSectionPanel& panel);
    static void Register();

    QMenu* clockMenu = nullptr; // "Дата и время": never enabled, the terminals' clocks are not reachable
};

} // namespace vessar::biometrics
