/*
 * Connects the reader pages to the modules section, the controller page, the person card and the
 * main window. The calls only hand over callbacks; building, loading and saving happen inside
 * them.
 */
#include "biometrics/ui/readerregister.h"

#include "biometrics/ui/fingerprintpage.h"
#include "biometrics/ui/readerbindingpage.h"
#include "biometrics/ui/smartecpage.h"
#include "biometrics/ui/smartectabs.h"
#include "devices/controllerpagehooks.h"
#include "integration/ui/modulepageextension.h"
#include "mainwindow/ui/sectionregistry.h"
#include "people/ui/personcardview.h"

namespace vessar::biometrics {

void RegisterFingerprintReaders()
{
    using vessar::integration::ModulePage;
    using vessar::integration::ModulesSectionPanel;
    vessar::integration::ModulePageExtension page;
    page.build = [](ModulesSectionPanel& panel, ModulePage) { SmartecPage::build(panel); };
    page.save = [](ModulesSectionPanel& panel, ModulePage) { SmartecPage::saveReaderRegister(panel); };
    vessar::integration::RegisterModulePageExtension(ModulePage::Smartec, page);

    auto& binding = vessar::devices::controllerPageHooks().biometric;
    binding.make = [](QWidget* parent) -> QWidget* { return new ReaderBindingPage(parent); };
    binding.load = [](QWidget* page, const QString& id) {
        // The hook gives a plain QWidget, so the cast checks that it is a binding page; another
        // widget or null is ignored.
        if (auto* p = qobject_cast<ReaderBindingPage*>(page))
            p->showsmartecdvs(id);
    };

    vessar::people::SetCardPageLoader(vessar::people::PersonCardView::PageFingerprints,
                                      [](QWidget* page, const QString&) { FingerprintPage::attach(page)->showFingers(); });
    // Tab visibility depends on the pagers found in the window, so it is set once the main window
    // has been created.
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Created, [](QWidget* mainWindow) { ShowSmartecTabs(mainWindow); });
}

} // namespace vessar::biometrics
