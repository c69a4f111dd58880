#pragma once
// Page " Smartec " of "Модули и интеграция": the register of fingerprint readers edited in its
// grid (markers "n", "e", "d" until "Сохранить изменения"), the reader dialog and the reader load.
#include "integration/modulepages.h"

namespace vessar::integration { class ModulesSectionPanel; }

namespace vessar::biometrics {

class SmartecPage {
public:
    // The page's buttons and handlers (the page extension's build).
    static void build(vessar::integration::ModulesSectionPanel& panel);
    // AdvGlowButton182 / 183 (and double click) / 184 / 187 / 185.
    static void onAddReader(vessar::integration::ModulesSectionPanel& panel);
    static void onEditReader(vessar::integration::ModulesSectionPanel& panel);
    static void onDeleteReader(vessar::integration::ModulesSectionPanel& panel);
    static void onLoadReader(vessar::integration::ModulesSectionPanel& panel);
    static void saveReaderRegister(vessar::integration::ModulesSectionPanel& panel);
};

} // namespace vessar::biometrics
