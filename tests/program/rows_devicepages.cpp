// Pages of the devices and modules sections that are no windows of their own, shown through their
// tabs and buttons in the program's own window: the chosen controller's access schemes and
// fingerprint readers, and the fire panel's device list fetched through the server.
#include "programfixture.h"

#include "biometrics/ui/readerbindingpage.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "integration/modulepages.h"
#include "integration/ui/modulessectionpanel.h"
#include "integration/ui/unitronikpage.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace wholeprogram {
namespace {

// The texts of a "|"-joined LIST() read from the main database, sorted.
QStringList sortedList(const QString& sql, const vessar::db::Params& params = {})
{
    QStringList items = g_program->mainValue(sql, params).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    items.sort();
    return items;
}

QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// The schemes tab ticks the schemes that hold the chosen controller, and no other; the readers
// page offers every fingerprint reader of the installation.
TEST_F(WholeProgram, TheChosenControllersPagesShowItsSchemesAndTheReaders)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Devices));
    auto* devices = p().panel<vessar::devices::DevicesSectionPanel>(Section::Devices);
    ASSERT_NE(devices, nullptr);
    p().script.clear();
    pickFirstRow(Section::Devices, "AdvStringGrid1");
    // The pages follow the chosen row a moment later.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !devices->pager->shownId().isEmpty(); }, 5000)) << "the pages show no controller";

    clickTab(devices->pager, int(vessar::devices::DevicePage::Schemes));
    QWidget* schemesPage = devices->pager->currentWidget();
    auto* schemes = schemesPage->findChild<QListWidget*>(QStringLiteral("CheckListBox8"));
    auto* mac = schemesPage->findChild<QLabel*>(QStringLiteral("Label372"));
    ASSERT_NE(schemes, nullptr);
    ASSERT_NE(mac, nullptr);
    const QString controller = QString(mac->text()).remove(QLatin1Char(':'));
    ASSERT_FALSE(controller.isEmpty()) << "the tab names no controller";
    const QStringList held = sortedList(QStringLiteral("SELECT LIST(o.NAME, '|') FROM FB_ODO o JOIN FB_ODO2 t ON t.OB=o.ID WHERE t.KONT=:k"),
                                        {{QStringLiteral("k"), controller}});
    const int all = p().mainValue(QStringLiteral("SELECT count(*) FROM FB_ODO")).toInt();
    ASSERT_FALSE(held.isEmpty()) << "no demo scheme holds " << controller.toStdString();
    ASSERT_GT(all, held.size());
    QStringList ticked;
    for (int i = 0; i < schemes->count(); ++i)
        if (schemes->item(i)->checkState() == Qt::Checked)
            ticked << schemes->item(i)->text();
    ticked.sort();
    EXPECT_EQ(schemes->count(), all);
    EXPECT_EQ(ticked, held);
    EXPECT_TRUE(shows(schemesPage, QStringLiteral("Выбрано %1 из %2").arg(held.size()).arg(all)));
    expectWholeTexts(schemesPage);

    clickTab(devices->pager, int(vessar::devices::DevicePage::Biometric));
    QWidget* readersPage = devices->pager->currentWidget();
    EXPECT_EQ(readersPage->objectName(), QStringLiteral("AdvOfficePage52"));
    auto* readers = readersPage->findChild<vessar::biometrics::ReaderBindingPage*>();
    ASSERT_NE(readers, nullptr) << "the readers page has no content";
    const QStringList installed = sortedList(QStringLiteral("SELECT LIST(NAME, '|') FROM SMARTEC_RDS"));
    ASSERT_FALSE(installed.isEmpty());
    for (QComboBox* box : {readers->firstReader, readers->secondReader})
        for (const QString& reader : installed)
            EXPECT_TRUE(comboItems(box).contains(reader)) << box->objectName().toStdString() << " lacks " << reader.toStdString();
    expectWholeTexts(readersPage);
    EXPECT_TRUE(messagesWere({}));
    p().logout();
}

// "Обновить список устройств" (AdvGlowButton222) shows the panel's objects as the server hands
// them over; "Сохранить изменения" (AdvGlowButton180) asks before it replaces the stored list (here
// declined: the stored list stays, the page is saved).
TEST_F(WholeProgram, TheUnitronikPageFetchesThePanelsDevicesAndSaves)
{
    QList<serversim::UnitronikPanel::Object> objects = serversim::UnitronikPanel::demoObjects();
    objects << serversim::UnitronikPanel::Object{31, 0, QStringLiteral("ППК-4 (гараж)"), 2};
    p().unitronik->setObjects(objects);
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Modules));
    auto* panel = p().panel<vessar::integration::ModulesSectionPanel>(Section::Modules);
    ASSERT_NE(panel, nullptr);
    auto& page = panel->pages[int(vessar::integration::ModulePage::Unitronik)];
    clickTab(panel->pager, panel->pager->indexOf(page.widget));
    auto* unitronik = vessar::integration::UnitronikPage::of(*panel);
    ASSERT_NE(unitronik, nullptr);
    QTreeWidget* tree = panel->unitronikTree;
    ASSERT_NE(tree, nullptr);
    auto listed = [&](const QString& name) { return !tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty(); };
    EXPECT_FALSE(listed(QStringLiteral("ППК-4 (гараж)")));
    p().script.clear();

    bool fetched = false;
    QObject::connect(unitronik, &vessar::integration::UnitronikPage::fetchFinished, w, [&] { fetched = true; });
    ASSERT_EQ(unitronik->fetchButton->objectName(), QStringLiteral("AdvGlowButton222"));
    unitronik->fetchButton->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return fetched; }, 10000)) << "the fetch did not end";
    EXPECT_TRUE(listed(QStringLiteral("ППК-4 (гараж)")));
    EXPECT_TRUE(listed(QStringLiteral("Тепловой датчик, склад")));
    expectWholeTexts(page.widget);

    const int stored = p().mainValue(QStringLiteral("SELECT count(*) FROM UNITRONIK")).toInt();
    // The question is captioned "ВНИМАНИЕ!", which the program's script answers Yes: here No.
    const auto answers = p().script.onMessage;
    p().script.onMessage = [answers](const vessar::ui::MessageRecord& r) {
        return r.text.startsWith(QStringLiteral("Данная операция удалит")) ? Button::No : answers(r);
    };
    ASSERT_EQ(page.saveButton->objectName(), QStringLiteral("AdvGlowButton180"));
    page.saveButton->click();
    p().script.onMessage = answers;
    EXPECT_TRUE(messagesWere({"Данная операция удалит размещенные на плане устройства", "Изменения успешно сохранены"}));
    EXPECT_EQ(p().mainValue(QStringLiteral("SELECT count(*) FROM UNITRONIK")).toInt(), stored);
    EXPECT_EQ(p().mainValue(QStringLiteral("SELECT count(*) FROM UNITRONIK WHERE NAME=:n"), {{QStringLiteral("n"), QStringLiteral("ППК-4 (гараж)")}}).toInt(), 0);
    p().logout();
    p().unitronik->setObjects(serversim::UnitronikPanel::demoObjects());
}

} // namespace wholeprogram
