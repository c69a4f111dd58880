// The windows of the devices section opened through their openers in the program's own window,
// against the server simulator: the controller add page's search and lists, the group operations
// of the toolbar and the edit page's bit calculator.
#include "programfixture.h"

#include "devices/networksearch.h"
#include "devices/ui/controlleraddpage.h"
#include "devices/ui/controllercommandsbinder.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "devices/ui/ipoctetedit.h"
#include "devices/ui/networksettingsdialog.h"
#include "platform/ui/grid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace wholeprogram;

namespace {

using vessar::devices::DevicePage;

vessar::devices::DevicesSectionPanel* devices()
{
    return g_program->panel<vessar::devices::DevicesSectionPanel>(Section::Devices);
}

// The add page shown by its tab, with the controller family `type` chosen.
vessar::devices::ControllerAddPage* addPage(int type)
{
    clickTab(devices()->pager, int(DevicePage::Add));
    auto* page = vessar::devices::ControllerCommandsBinder::of(*devices())->addPage;
    page->typeList->setCurrentIndex(type);
    emit page->typeList->activated(type);
    return page;
}

const OpenerRows rows{{
    // A search at an address where no controller answers: the search window, then the box.
    {A, Section::Devices, "\"Поиск контроллера\" (AdvGlowButton2) at 10.0.0.99",
     [] {
         auto* page = addPage(0);
         page->address->setOctets({QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("99")});
         page->searchButton->click();
     },
     "TForm3", [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Идет поиск контроллера"))); },
     {"Контроллер не найден."}},
    {A, Section::Devices, "\"Поиск контроллера\" (AdvGlowButton2) of a GSM controller",
     [] { addPage(1)->searchButton->click(); }, "TForm41",
     [](QWidget* w) {
         EXPECT_EQ(w->windowTitle(), QStringLiteral("Добавить GSM контроллер"));
         EXPECT_TRUE(shows(w, QStringLiteral("00113AA00078")));
     }},
    {A, Section::Devices, "\"Поиск контроллера\" (AdvGlowButton2) of a CAN controller",
     [] { addPage(2)->searchButton->click(); }, "TForm41",
     [](QWidget* w) {
         EXPECT_EQ(w->windowTitle(), QStringLiteral("Добавить CAN контроллер"));
         EXPECT_TRUE(shows(w, QStringLiteral("00CA3B000079")));
     }},
    // The broadcast search lists the controller that answered; its network settings open.
    {A, Section::Devices, "\"Редактировать выбранный контроллер\" (AdvGlowButton151) after \"Обновить\" (AdvGlowButton51)",
     [] {
         auto* page = addPage(0);
         page->broadcastButton->click();
         ASSERT_TRUE(testsupport::waitUntil([&] { return !page->broadcastRun->isRunning(); }, 10000));
         ASSERT_GT(page->broadcastList->DataRowCount(), 0) << "the broadcast search lists nothing";
         page->broadcastList->SetRow(1);
         page->editButton->click();
     },
     "TForm65",
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::devices::NetworkSettingsDialog*>(w);
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->text(vessar::devices::NetworkSettingsDialog::Address), QStringLiteral("127.0.0.1"));
     }},
    // The bit calculator of the chosen controller's reader settings.
    {A, Section::Devices, "\"Битовый калькулятор\" (AdvGlowButton231) of the chosen controller",
     [] {
         pickFirstRow(Section::Devices, "AdvStringGrid1");
         clickTab(devices()->pager, int(DevicePage::Edit));
         clickButton(QStringLiteral("AdvGlowButton231"));
     },
     "TForm68", [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Битовый калькулятор"))); }},
    // "ВСЕ: Контроль" asks, then runs the operation in its window.
    {A, Section::Devices, "\"ВСЕ: Контроль\" (allControlButton) answered Yes",
     [] {
         g_program->script.answer(Button::Yes);
         clickButton(QStringLiteral("allControlButton"));
     },
     "TForm25", [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Контроль"))); },
     {"Контроль"}},
}};

} // namespace
