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

// A terminal family whose page switches its module on, takes a terminal of the server's simulator
// and saves it: then its edit window, and its clock read through the row's menu in the runner.
struct TerminalChain {
    ModulePage page;
    const char* family;      // "Hikvision"
    const char* add;         // the page's buttons
    const char* edit;
    const char* dialog;      // the terminal window
    const char* runner;      // the runner window
    const char* getTime;     // the menu item
    const char* name;        // the terminal as added
    const char* ip;
    int port;
};

std::vector<Opener> terminalRows(const TerminalChain& t)
{
    const std::string family = t.family;
    static std::vector<std::string> texts; // the rows' texts live as long as the rows
    texts.push_back("\"Добавить терминал\" of the " + family + " page (" + t.add + ") switched on");
    const char* addText = texts.back().c_str();
    texts.push_back("\"Редактировать терминал\" of the " + family + " page's first terminal (" + t.edit + ")");
    const char* editText = texts.back().c_str();
    texts.push_back("\"Получить дату и время\" (" + std::string(t.getTime) + ") of the " + family + " page's first terminal");
    const char* timeText = texts.back().c_str();
    return {
        {A, Section::Modules, addText,
         [t] {
             auto& p = modulePage(t.page);
             // The module switched on (the server loads its library) and saved: its tables are made.
             if (!p.switchBox->isChecked())
                 p.switchBox->click();
             ASSERT_TRUE(testsupport::waitUntil([&] { return p.addButton->isEnabled(); }, 10000)) << "the terminal library was not loaded";
             p.saveButton->click();
             clickOnModulePage(t.page, t.add);
         },
         t.dialog,
         [t](QWidget* w) {
             EXPECT_TRUE(shows(w, QStringLiteral("Склад")));
             auto* d = qobject_cast<vessar::biometrics::TerminalDialog*>(w);
             ASSERT_NE(d, nullptr);
             d->nameEdit->setText(QString::fromUtf8(t.name));
             d->ipEdit->setText(QString::fromUtf8(t.ip));
             d->portSpin->setValue(t.port);
             d->loginEdit->setText(QStringLiteral("admin"));
             d->passwordEdit->setText(QStringLiteral("12345"));
             d->controllerBox->setCurrentIndex(0);
             d->confirmButton->click();
             EXPECT_TRUE(testsupport::waitUntil([&] { return d->result() == QDialog::Accepted; }, 10000)) << "the terminal was not taken";
         },
         {"Изменения успешно сохранены", "Изменения успешно сохранены"},
         [t] {
             auto& p = modulePage(t.page);
             EXPECT_TRUE(shows(p.grid, QString::fromUtf8(t.name)));
             p.saveButton->click();
         }},
        {A, Section::Modules, editText, [t] { clickOnModulePage(t.page, t.edit, true); }, t.dialog,
         [t](QWidget* w) {
             EXPECT_EQ(w->windowTitle(), QStringLiteral("Редактировать терминал"));
             EXPECT_TRUE(shows(w, QString::fromUtf8(t.name)));
         }},
        {A, Section::Modules, timeText, [t] { chooseFromGridMenu(modulePage(t.page).grid, 1, 1, t.getTime); }, t.runner,
         [t](QWidget* w) {
             EXPECT_EQ(w->windowTitle(), QString::fromUtf8(t.family) + QStringLiteral(" - выполнение операции"));
             testsupport::waitUntil([&] { return !w->isVisible() || !g_program->script.records().empty(); }, 10000);
         },
         {},
         // The terminal's clock is told in a box: this year's date.
         [] {
             const QStringList texts = g_program->script.texts();
             ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
             EXPECT_TRUE(texts.first().contains(QString::number(QDate::currentDate().year()))) << texts.first().toStdString();
             g_program->script.clear();
         }},
    };
}

const OpenerRows hikvisionRows{terminalRows({ModulePage::Hikvision, "Hikvision", "AdvGlowButton65", "AdvGlowButton91", "TForm77",
                                             "TForm78", "N82", "Проходная, лицо", "192.168.1.100", 80})};
// The capabilities of the Hikvision page's first terminal, read through the server, shown as XML.
const OpenerRows hikvisionXmlRows{{
    {A, Section::Modules, "\"Узнать возможности терминала\" (N78) of the Hikvision page's first terminal",
     [] { chooseFromGridMenu(modulePage(ModulePage::Hikvision).grid, 1, 1, "N78"); }, "Form79",
     [](QWidget* w) {
         EXPECT_EQ(w->windowTitle(), QStringLiteral("Просмотр XML"));
         EXPECT_TRUE(shows(w, QStringLiteral("<maxCardNum>")));
     }},
}};
const OpenerRows dahuaRows{terminalRows({ModulePage::Dahua, "Dahua", "AdvGlowButton256", "AdvGlowButton257", "TForm47", "TForm84",
                                         "MenuItem10", "Вход Dahua", "192.168.1.110", 37777})};


const OpenerRows rows{{
    // A terminal of each family added on its page: the controllers of the installation to bind.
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
    // The Dahua page's full synchronisation of its terminal (added by its rows above).
    {A, Section::Modules, "\"Полная синхронизация\" of the Dahua page's first terminal (AdvGlowButton259)",
     [] { clickOnModulePage(ModulePage::Dahua, "AdvGlowButton259", true); }, "TForm88",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Вход Dahua"))); }},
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
