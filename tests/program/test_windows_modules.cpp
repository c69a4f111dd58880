// The windows of the integration sections opened through their openers in the program's own
// window: the pages of "Модули и интеграция" (terminals, fingerprint readers, passport templates,
// cameras; the readers of the Smartec page: test_windows_biometrics.cpp) and the watch list of "Уведомления".
#include "programfixture.h"

#include "integration/modulepages.h"
#include "integration/ui/modulessectionpanel.h"
#include "biometrics/ui/terminaldialog.h"
#include "platform/ui/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace wholeprogram;

namespace {

using vessar::integration::ModulePage;

// The modules section's page shown by its tab.
vessar::integration::ModulesSectionPanel::Page& modulePage(ModulePage page)
{
    auto* panel = g_program->panel<vessar::integration::ModulesSectionPanel>(Section::Modules);
    auto& p = panel->pages[int(page)];
    clickTab(panel->pager, panel->pager->indexOf(p.widget));
    return p;
}

// Clicks the button `name` of the module page shown by its tab, on its first row when `row`.
void clickOnModulePage(ModulePage page, const char* name, bool row = false)
{
    auto& p = modulePage(page);
    if (row) {
        ASSERT_NE(p.grid, nullptr);
        ASSERT_GT(p.grid->DataRowCount(), 0) << name << ": the page lists nothing";
        p.grid->SetRow(1);
        emit p.grid->cellClicked(1, 1);
    }
    auto* b = p.widget->findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isVisible()) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
}

QString g_watchedPerson;

const OpenerRows rows{{
    // A terminal of each family added on its page: the controllers of the installation to bind.
    // The Hikvision terminal of the server added and saved; then its edit window, and an operation
    // of its menu carried out in the runner window.
    {A, Section::Modules, "\"Добавить терминал\" of the Hikvision page (AdvGlowButton65)",
     [] {
         auto& p = modulePage(ModulePage::Hikvision);
         // The module switched on (the server loads its library) and saved: its tables are made.
         if (!p.switchBox->isChecked())
             p.switchBox->click();
         ASSERT_TRUE(testsupport::waitUntil([&] { return p.addButton->isEnabled(); }, 10000)) << "the terminal library was not loaded";
         p.saveButton->click();
         clickOnModulePage(ModulePage::Hikvision, "AdvGlowButton65");
     },
     "TForm77",
     [](QWidget* w) {
         EXPECT_TRUE(shows(w, QStringLiteral("Склад")));
         auto* d = qobject_cast<vessar::biometrics::TerminalDialog*>(w);
         ASSERT_NE(d, nullptr);
         d->nameEdit->setText(QStringLiteral("Проходная, лицо"));
         d->ipEdit->setText(QStringLiteral("192.168.1.100"));
         d->portSpin->setValue(80);
         d->loginEdit->setText(QStringLiteral("admin"));
         d->passwordEdit->setText(QStringLiteral("12345"));
         d->controllerBox->setCurrentIndex(0);
         d->confirmButton->click();
         EXPECT_TRUE(testsupport::waitUntil([&] { return d->result() == QDialog::Accepted; }, 10000)) << "the terminal was not taken";
     },
     {"Изменения успешно сохранены", "Изменения успешно сохранены"},
     [] {
         auto& p = modulePage(ModulePage::Hikvision);
         EXPECT_TRUE(shows(p.grid, QStringLiteral("Проходная, лицо")));
         p.saveButton->click();
     }},
    {A, Section::Modules, "\"Редактировать терминал\" of the Hikvision page's first terminal (AdvGlowButton91)",
     [] { clickOnModulePage(ModulePage::Hikvision, "AdvGlowButton91", true); }, "TForm77",
     [](QWidget* w) {
         EXPECT_EQ(w->windowTitle(), QStringLiteral("Редактировать терминал"));
         EXPECT_TRUE(shows(w, QStringLiteral("Проходная, лицо")));
     }},
    {A, Section::Modules, "\"Получить дату и время\" (N82) of the Hikvision page's first terminal",
     [] {
         auto& p = modulePage(ModulePage::Hikvision);
         chooseFromGridMenu(p.grid, 1, 1, "N82");
     },
     "TForm78",
     [](QWidget* w) {
         EXPECT_EQ(w->windowTitle(), QStringLiteral("Hikvision - выполнение операции"));
         testsupport::waitUntil([&] { return !w->isVisible() || !g_program->script.records().empty(); }, 10000);
     },
     {},
     // The terminal's clock is told in a box: today's date.
     [] {
         const QStringList texts = g_program->script.texts();
         ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
         EXPECT_TRUE(texts.first().startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))) << texts.first().toStdString();
         g_program->script.clear();
     }},
    {A, Section::Modules, "\"Добавить терминал\" of the Dahua page (AdvGlowButton256)",
     [] { clickOnModulePage(ModulePage::Dahua, "AdvGlowButton256"); }, "TForm47",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Склад"))); }},
    {A, Section::Modules, "\"Добавить терминал\" of the Uface page (AdvGlowButton262)",
     [] { clickOnModulePage(ModulePage::Uface, "AdvGlowButton262"); }, "TForm86",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Склад"))); }},
    {A, Section::Modules, "\"Добавить терминал\" of the Tank page (AdvGlowButton88)",
     [] { clickOnModulePage(ModulePage::Tank, "AdvGlowButton88"); }, "TForm90",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Склад"))); }},
    // The passport templates of both kits.
    {A, Section::Modules, "\"Редактировать шаблон\" of the Abbyy page (AdvGlowButton195)",
     [] { clickOnModulePage(ModulePage::Abbyy, "AdvGlowButton195", true); }, "TForm57",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("RUS_PASSPORT"))); }},
    {A, Section::Modules, "\"Редактировать шаблон\" of the PassportVision page (AdvGlowButton219)",
     [] { clickOnModulePage(ModulePage::PassVis, "AdvGlowButton219", true); }, "TForm66",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Внутренний паспорт РФ"))); }},
    // The cameras of the Linia page.
    {A, Section::Modules, "\"Добавить камеру\" of the Linia page (AdvGlowButton170)",
     [] { clickOnModulePage(ModulePage::Linia, "AdvGlowButton170"); }, "TForm50",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Добавить камеру"))); }},
    // The watch list: the chosen person added with the controllers to watch.
    {A | C | O, Section::Notifications, "\"Добавить\" of the watch list (AdvToolBarButton65)",
     [] {
         pickFirstRow(Section::Notifications, "AdvStringGrid16");
         auto* people = find<vessar::ui::StringGrid>(QStringLiteral("AdvStringGrid16"));
         g_watchedPerson = people->Cells(2, 1);
         clickButton(QStringLiteral("AdvToolBarButton65"));
     },
     "TForm24", [](QWidget* w) { EXPECT_TRUE(shows(w, g_watchedPerson)); }},
}};

} // namespace
