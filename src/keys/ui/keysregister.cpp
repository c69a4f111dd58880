/*
 * Plugs the key table panel into the main window as the Keys section and sends barcode previews
 * requested by key code to the printing window.
 */
#include "keys/ui/keysregister.h"

#include "keys/keyhooks.h"
#include "keys/ui/keysectionpanel.h"
#include "mainwindow/ui/sectionregistry.h"
#include "printing/ui/keybarcodeprint.h"

namespace vessar::keys {

void RegisterKeysSection()
{
    mainwindow::RegisterSection(mainwindow::Section::Keys, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new KeySectionPanel(parent); },
        .load = [](QWidget* panel) {
            // A panel of any other class is left as it is.
            if (auto* p = qobject_cast<KeySectionPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    SetBarcodePreview([](const QString& digits, const QString& caption) {
        printing::KeyBarcodePrint::show(digits, caption);
    });
}

} // namespace vessar::keys
