// The windows of the devices section opened through their openers in the program's own window,
// against the server simulator: the controller add page's search and lists, the group operations
// of the toolbar and the edit page's bit calculator.
#include "programfixture.h"

#include "devices/networksearch.h"
#include "devices/ui/controlleraddpage.h"
#include "devices/ui/controllercommandsbinder.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "devices/ui/groupoperationdialog.h"
#include "devices/ui/ipoctetedit.h"
#include "devices/ui/networksettingsdialog.h"
#include "platform/ui/grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
     "TForm68",
     // Соколов's key number typed in, as the operator types it: the 24 bits of a three-byte frame
     // give the number back in decimal and in hexadecimal.
     [](QWidget* w) {
         auto* input = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
         ASSERT_NE(input, nullptr);
         input->setFocus();
         input->selectAll();
         QTest::keyClick(input, Qt::Key_Delete);
         QTest::keyClicks(input, QString::fromUtf8(kSokolovKey));
         auto* dec = w->findChild<QLabel*>(QStringLiteral("Label11"));
         auto* hex = w->findChild<QLabel*>(QStringLiteral("Label12"));
         ASSERT_TRUE(dec && hex);
         EXPECT_EQ(dec->text(), QString::fromUtf8(kSokolovKey));
         EXPECT_EQ(hex->text(), QString::number(QString::fromUtf8(kSokolovKey).toLongLong(), 16).toUpper().rightJustified(6, QLatin1Char('0')));
     }},
    // "ВСЕ: Контроль" asks, then runs the operation in its window.
    {A, Section::Devices, "\"ВСЕ: Контроль\" (allControlButton) answered Yes",
     [] {
         g_program->script.answer(Button::Yes);
         clickButton(QStringLiteral("allControlButton"));
     },
     "TForm25",
     // A line for every controller that is not switched off, each switched over.
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::devices::GroupOperationDialog*>(w);
         ASSERT_NE(d, nullptr);
         const int controllers = g_program->mainValue(QStringLiteral("SELECT count(*) FROM FB_DVS WHERE STAT<3")).toInt();
         const QString first = g_program->mainValue(QStringLiteral("SELECT FIRST 1 NAME FROM FB_DVS WHERE STAT<3 ORDER BY ID")).toString();
         ASSERT_GT(controllers, 0);
         EXPECT_TRUE(testsupport::waitUntil([&] { return d->lines().size() >= controllers; }, 10000)) << d->lines().join(QLatin1Char('\n')).toStdString();
         EXPECT_EQ(d->lines().size(), controllers) << d->lines().join(QLatin1Char('\n')).toStdString();
         bool named = false;
         for (const QString& line : d->lines())
             named = named || line.endsWith(QStringLiteral("] Контроллер ") + first + QStringLiteral(" переведен в режим \"Контроль\""));
         EXPECT_TRUE(named) << d->lines().join(QLatin1Char('\n')).toStdString();
     },
     {"Контроль"}},
}};

} // namespace
