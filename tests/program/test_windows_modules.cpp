// The windows of the integration sections opened through their openers in the program's own
// window: the pages of "Модули и интеграция" (terminals, fingerprint readers, passport templates,
// cameras; the readers of the Smartec page: test_windows_biometrics.cpp) and the watch list of "Уведомления".
#include "programfixture.h"

#include "integration/modulepages.h"
#include "integration/ui/modulessectionpanel.h"
#include "biometrics/ui/terminalcapturedialog.h"
#include "biometrics/ui/terminaldialog.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "platform/ui/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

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
// and saves it: then its edit window, and one operation of the row's menu carried out in the
// family's runner window.
struct TerminalChain {
    ModulePage page;
    const char* family;      // "Hikvision"
    const char* add;         // the page's buttons
    const char* edit;
    const char* dialog;      // the terminal window
    const char* runner;      // the runner window
    const char* item;        // the menu item run
    const char* itemText;    // what it is called
    const char* name;        // the terminal as added
    const char* ip;
    int port;
    const char* login;
    std::vector<const char*> messages; // the boxes of the operation
    std::function<void()> check;        // what the operation did, once its boxes are shown
};

// The terminal's clock told in a box: this year's date.
void toldThisYear()
{
    const QStringList texts = g_program->script.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts.first().contains(QString::number(QDate::currentDate().year()))) << texts.first().toStdString();
    g_program->script.clear();
}

std::vector<Opener> terminalRows(const TerminalChain& t)
{
    const std::string family = t.family;
    static std::vector<std::string> texts; // the rows' texts live as long as the rows
    texts.reserve(64);
    texts.push_back("\"Добавить терминал\" of the " + family + " page (" + t.add + ") switched on");
    const char* addText = texts.back().c_str();
    texts.push_back("\"Редактировать терминал\" of the " + family + " page's first terminal (" + t.edit + ")");
    const char* editText = texts.back().c_str();
    texts.push_back("\"" + std::string(t.itemText) + "\" (" + std::string(t.item) + ") of the " + family + " page's first terminal");
    const char* itemText = texts.back().c_str();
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
             d->loginEdit->setText(QString::fromUtf8(t.login));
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
        {A, Section::Modules, itemText,
         [t] {
             // The question an operation asks first is answered Yes.
             if (!t.messages.empty())
                 g_program->script.answer(Button::Yes);
             chooseFromGridMenu(modulePage(t.page).grid, 1, 1, t.item);
         },
         t.runner,
         [t](QWidget* w) {
             EXPECT_EQ(w->windowTitle(), QString::fromUtf8(t.family) + QStringLiteral(" - выполнение операции"));
             // The runner closes itself once the terminal answered; its outcome is a box.
             EXPECT_TRUE(testsupport::waitUntil([&] { return !w->isVisible(); }, 10000)) << "the operation did not end";
             testsupport::waitUntil([&] { return g_program->script.records().size() >= t.messages.size(); }, 3000);
         },
         t.messages,
         [t] {
             if (t.check)
                 t.check();
         }},
    };
}

const OpenerRows hikvisionRows{terminalRows({ModulePage::Hikvision, "Hikvision", "AdvGlowButton65", "AdvGlowButton91", "TForm77",
                                             "TForm78", "N82", "Получить дату и время", "Проходная, лицо", "192.168.1.100", 80,
                                             "admin", {}, toldThisYear})};
// The person card's Hikvision tab (shown once the module is saved on) takes a face and a finger
// from the terminal added above, through the server.
QWidget* onHikvisionTab(const char* name)
{
    openFirstPersonCard();
    QTabWidget* pager = g_program->panel<vessar::people::UsersSectionPanel>(Section::People)->cardHost().pager;
    clickTab(pager, vessar::people::PersonCardView::PageHikvision);
    QWidget* w = pager->currentWidget()->findChild<QWidget*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}
// The capabilities of the Hikvision page's first terminal, read through the server, shown as XML.
const OpenerRows hikvisionXmlRows{{
    {A, Section::Modules, "\"Узнать возможности терминала\" (N78) of the Hikvision page's first terminal",
     [] { chooseFromGridMenu(modulePage(ModulePage::Hikvision).grid, 1, 1, "N78"); }, "Form79",
     [](QWidget* w) {
         EXPECT_EQ(w->windowTitle(), QStringLiteral("Просмотр XML"));
         EXPECT_TRUE(shows(w, QStringLiteral("<maxCardNum>")));
     }},
}};

const OpenerRows captureRows{{
    {A, Section::People, "\"Получить фотографию с терминала\" of the card's Hikvision tab (AdvGlowButton249)",
     [] {
         // The terminal's camera gives a picture of its own size.
         g_program->hikvision->setCameraJpeg(QStringLiteral("192.168.1.100"), 80, serversim::TerminalBehaviour::DemoJpeg(200, 300));
         auto* b = qobject_cast<QPushButton*>(onHikvisionTab("AdvGlowButton249"));
         ASSERT_NE(b, nullptr);
         ASSERT_TRUE(b->isVisible() && b->isEnabled());
         b->click();
     },
     "TForm80",
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::biometrics::TerminalCaptureDialog*>(w);
         ASSERT_NE(d, nullptr);
         EXPECT_TRUE(shows(d->terminalBox, QStringLiteral("Проходная, лицо")));
         EXPECT_TRUE(d->photo.isNull());
         d->startButton->click();
         ASSERT_TRUE(testsupport::waitUntil([&] { return !d->photo.isNull(); }, 10000)) << "no photo came";
         EXPECT_EQ(d->photo.size(), QSize(200, 300));
         EXPECT_TRUE(d->useButton->isEnabled());
     }},
    {A, Section::People, "a click on finger 3 of the card's Hikvision tab (fphik3)",
     [] {
         QWidget* finger = onHikvisionTab("fphik3");
         ASSERT_NE(finger, nullptr);
         QTest::mouseClick(finger, Qt::LeftButton);
     },
     "TForm81",
     // The finger asked for is the one marked on the hand; the terminal is offered.
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::biometrics::TerminalCaptureDialog*>(w);
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->finger, 3);
         for (int i = 0; i < 10; ++i)
             EXPECT_EQ(d->arrows[i]->isVisible(), i == 2) << "arrow " << i + 1;
         EXPECT_TRUE(shows(d->terminalBox, QStringLiteral("Проходная, лицо")));
     }},
}};

const OpenerRows dahuaRows{terminalRows({ModulePage::Dahua, "Dahua", "AdvGlowButton256", "AdvGlowButton257", "TForm47", "TForm84",
                                         "MenuItem10", "Получить дату и время", "Вход Dahua", "192.168.1.110", 37777, "admin", {},
                                         toldThisYear})};
// Uface: its clock items are switched off; the restart reaches the terminal of the simulator.
const OpenerRows ufaceRows{terminalRows({ModulePage::Uface, "Uface", "AdvGlowButton262", "AdvGlowButton267", "TForm86", "TForm87",
                                         "MenuItem20", "Перезагрузить устройство", "Выход Uface", "192.168.1.120", 8090, "",
                                         {"Вы действительно хотите перезагрузить устройство \"Выход Uface\"", "Команда отправлена"},
                                         [] { EXPECT_EQ(g_program->uface->stores(QStringLiteral("192.168.1.120")).restarts, 1); }})};
const OpenerRows tankRows{terminalRows({ModulePage::Tank, "Tank", "AdvGlowButton88", "AdvGlowButton87", "TForm90", "TForm91",
                                        "MenuItem25", "Получить дату и время", "Проходная Tank", "192.168.1.130", 80, "", {},
                                        toldThisYear})};

const OpenerRows rows{{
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
