#include "keys/ui/keysregister.h"

#include "keys/ui/keysectionpanel.h"
#include "mainwindow/ui/sectionregistry.h"

namespace vessar::keys {

void RegisterKeysSection()
{
    mainwindow::RegisterSection(mainwindow::Section::Keys, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new KeySectionPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<KeySectionPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

} // namespace vessar::keys
