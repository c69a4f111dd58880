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
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "session/camerapass.h"
#include "support/trassircert.h"
#include "video/trassirregister.h"
#include "video/ui/liniacameradialog.h"
#include "video/ui/trassircamerawindow.h"
#include "videosim/mjpegserver.h"
#include "videosim/trassirsim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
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


// ---- the camera servers of the camera pages --------------------------------------------------

// The stored camera the camera rows put in (a Linia and a Trassir one) and take out again.
constexpr qint64 kWalkCamera = 7;

void mainExec(const QString& sql, const vessar::db::Params& params)
{
    vessar::db::Session db;
    db.open(g_program->dbs.mainParams());
    db.exec(sql, params);
}

// The module page read afresh from the database (another page first, then it), and its row whose
// column `col` holds `text` chosen as a click does.
void pickFreshPageRow(ModulePage page, int col, const QString& text)
{
    modulePage(page == ModulePage::Abbyy ? ModulePage::PassVis : ModulePage::Abbyy);
    auto& p = modulePage(page);
    ASSERT_NE(p.grid, nullptr);
    const int row = p.grid->FindRow(col, text);
    ASSERT_GT(row, 0) << text.toStdString() << " is not on the page";
    p.grid->SetRow(row);
    emit p.grid->cellClicked(1, row);
}

// The button of that caption on the panel `index` of a camera window.
QAbstractButton* panelButton(QStackedWidget* panels, int index, const char* caption)
{
    for (QPushButton* b : panels->widget(index)->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(caption))
            return b;
    ADD_FAILURE() << "no \"" << caption << "\" on panel " << index;
    return nullptr;
}

// A camera window as it opens: of that class, with that caption, on that panel; null when it is
// another window.
template <class Window>
Window* openedOn(QWidget* w, const char* caption, int panel)
{
    auto* d = qobject_cast<Window*>(w);
    EXPECT_NE(d, nullptr);
    if (!d)
        return nullptr;
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8(caption));
    EXPECT_EQ(d->panels->currentIndex(), panel);
    return d->panels->currentIndex() == panel ? d : nullptr;
}

QStringList listedItems(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The Linia server: its camera list behind Digest (login op, password pw).
QPointer<videosim::MjpegServer> g_linia;

void startLiniaServer()
{
    auto* server = new videosim::MjpegServer;
    server->setParent(qApp);
    g_linia = server;
    ASSERT_TRUE(server->startInRange(9300, 9999)); // the window's port fields take 100 to 9999
    videosim::DigestDocument list;
    list.body = "<?xml version=\"1.0\"?>\n<cameras>\n<camera>\n  <name>Вход</name>\n  <image-uri>/image/1</image-uri>\n"
                "  <video-uri>/video/1</video-uri>\n</camera>\n<camera>\n<name>Двор</name>\n<video-uri>/video/2</video-uri>\n"
                "</camera>\n</cameras>\n";
    list.login = QStringLiteral("op");
    list.password = QStringLiteral("pw");
    server->setDocument(QStringLiteral("/cameras"), list);
}

// The Trassir server with three channels, trusted through its certificate; the register holds the
// first of them.
QPointer<videosim::TrassirSim> g_trassir;

void startTrassirServer()
{
    const QString cert = g_program->settings.filePath(QStringLiteral("walk-trassir.crt"));
    const QString key = g_program->settings.filePath(QStringLiteral("walk-trassir.key"));
    ASSERT_TRUE(trassirtest::WriteTestCertificate(cert, key));
    auto* server = new videosim::TrassirSim(qApp);
    g_trassir = server;
    ASSERT_TRUE(server->start(cert, key));
    server->setChannels({{QStringLiteral("Коридор"), QStringLiteral("walk-guid-1")},
                         {QStringLiteral("Лестница"), QStringLiteral("walk-guid-2")},
                         {QStringLiteral("Склад"), QStringLiteral("walk-guid-3")}});
    testsupport::writeSetting(QStringLiteral("trassir"), QStringLiteral("cafile"), cert);
    mainExec(QStringLiteral("UPDATE OR INSERT INTO TRASSIR_CAMS (ID, NAME, GUID, SERVER, PORT, LOGIN, PASS, PLAN_ID) "
                            "VALUES (:id, 'Коридор', 'walk-guid-1', '127.0.0.1', :port, 'Admin', :pass, -1) MATCHING (ID)"),
             {{QStringLiteral("id"), kWalkCamera},
              {QStringLiteral("port"), int(server->httpsPort())},
              {QStringLiteral("pass"), vessar::session::EncryptCameraPass(QStringLiteral("secret"))}});
}

void stopTrassirServer()
{
    mainExec(QStringLiteral("DELETE FROM TRASSIR_CAMS WHERE ID=:id"), {{QStringLiteral("id"), kWalkCamera}});
    testsupport::writeSetting(QStringLiteral("trassir"), QStringLiteral("cafile"), QString());
    delete g_trassir.data();
    modulePage(ModulePage::Abbyy);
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

// The terminal's clock told in a box: this year's date (last year's when the year ended after the
// terminal read its clock).
void toldThisYear()
{
    const QStringList texts = g_program->script.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
    const int year = QDate::currentDate().year();
    EXPECT_TRUE(texts.first().contains(QString::number(year)) || texts.first().contains(QString::number(year - 1)))
        << texts.first().toStdString();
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
    // The cameras of the Linia page: a new one chosen from the server's list, a stored one edited.
    {A, Section::Modules, "\"Добавить камеру\" of the Linia page (AdvGlowButton170) against the Linia server",
     [] {
         ASSERT_NO_FATAL_FAILURE(startLiniaServer());
         clickOnModulePage(ModulePage::Linia, "AdvGlowButton170");
     },
     "TForm50",
     [](QWidget* w) {
         auto* d = openedOn<vessar::video::LiniaCameraDialog>(w, "Добавить камеру", 0);
         ASSERT_NE(d, nullptr);
         d->serverEdit->setText(QStringLiteral("127.0.0.1"));
         d->webPortSpin->setValue(g_linia->port());
         d->loginEdit->setText(QStringLiteral("op"));
         d->passwordEdit->setText(QStringLiteral("pw"));
         press(panelButton(d->panels, 0, "Далее"));
         // The server's cameras, in its order, the first chosen.
         ASSERT_EQ(d->panels->currentIndex(), 1);
         EXPECT_EQ(listedItems(d->cameraList), (QStringList{QStringLiteral("Вход"), QStringLiteral("Двор")}));
         EXPECT_TRUE(d->cameraList->isEnabled());
         EXPECT_EQ(d->cameraList->currentRow(), 0);
         // The second one taken: its fields come from the list.
         d->cameraList->setCurrentRow(1);
         press(panelButton(d->panels, 1, "Далее"));
         ASSERT_EQ(d->panels->currentIndex(), 2);
         EXPECT_EQ(d->nameEdit->text(), QStringLiteral("Двор"));
         EXPECT_EQ(d->imageEdit->text(), QString());
         EXPECT_EQ(d->videoEdit->text(), QStringLiteral("/video/2"));
         EXPECT_TRUE(g_linia->requests().contains(QStringLiteral("/cameras good"))) << g_linia->requests().join(QLatin1Char(' ')).toStdString();
     },
     {},
     [] { delete g_linia.data(); }},
    {A, Section::Modules, "\"Редактировать камеру\" of a stored camera of the Linia page (AdvGlowButton171)",
     [] {
         mainExec(QStringLiteral("UPDATE OR INSERT INTO LINIA_CAMS (ID, IDX, NAME, SERVER, PORT, PORT2, DESCR, LOGIN, PASS, IMAGEURI, "
                                 "VIDEOURI, PLAN_ID) VALUES (:id, 4, 'Камера проходной', '192.168.5.20', 9781, '9790', 'у турникета', "
                                 "'op', :pass, '/image/4', '/video/4', -1) MATCHING (ID)"),
                  {{QStringLiteral("id"), kWalkCamera}, {QStringLiteral("pass"), vessar::session::EncryptCameraPass(QStringLiteral("pw"))}});
         ASSERT_NO_FATAL_FAILURE(pickFreshPageRow(ModulePage::Linia, vessar::video::LiniaCameraDialog::Id, QString::number(kWalkCamera)));
         clickOnModulePage(ModulePage::Linia, "AdvGlowButton171");
     },
     "TForm50",
     // The stored fields: the server's first, then the camera's.
     [](QWidget* w) {
         auto* d = openedOn<vessar::video::LiniaCameraDialog>(w, "Редактировать камеру", 0);
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->serverEdit->text(), QStringLiteral("192.168.5.20"));
         EXPECT_EQ(d->portSpin->value(), 9781);
         EXPECT_EQ(d->webPortSpin->value(), 9790);
         EXPECT_EQ(d->loginEdit->text(), QStringLiteral("op"));
         EXPECT_EQ(d->passwordEdit->text(), QStringLiteral("pw"));
         press(panelButton(d->panels, 0, "Далее"));
         ASSERT_EQ(d->panels->currentIndex(), 2);
         EXPECT_EQ(d->nameEdit->text(), QStringLiteral("Камера проходной"));
         EXPECT_EQ(d->indexSpin->value(), 4);
         EXPECT_EQ(d->imageEdit->text(), QStringLiteral("/image/4"));
         EXPECT_EQ(d->videoEdit->text(), QStringLiteral("/video/4"));
         EXPECT_EQ(d->descrEdit->toPlainText(), QStringLiteral("у турникета"));
     },
     {},
     [] {
         mainExec(QStringLiteral("DELETE FROM LINIA_CAMS WHERE ID=:id"), {{QStringLiteral("id"), kWalkCamera}});
         modulePage(ModulePage::Abbyy);
     }},
    // The cameras of the Trassir page: the channels of the server not yet in the register, a
    // stored one edited.
    {A, Section::Modules, "\"Добавить камеру\" of the Trassir page (AdvGlowButton210) against the Trassir server",
     [] {
         ASSERT_NO_FATAL_FAILURE(startTrassirServer());
         ASSERT_NO_FATAL_FAILURE(pickFreshPageRow(ModulePage::Trassir, vessar::video::kTcId, QString::number(kWalkCamera)));
         clickOnModulePage(ModulePage::Trassir, "AdvGlowButton210");
     },
     "TForm62",
     [](QWidget* w) {
         auto* d = openedOn<vessar::video::TrassirCameraWindow>(w, "Добавить камеру", 0);
         ASSERT_NE(d, nullptr);
         d->serverEdit->setText(QStringLiteral("127.0.0.1"));
         d->portSpin->setValue(g_trassir->httpsPort());
         d->passEdit->setText(QStringLiteral("secret"));
         press(d->nextButton);
         ASSERT_TRUE(testsupport::waitUntil([&] { return d->panels->currentIndex() == 1; }, 10000))
             << "the server's channels did not come; " << g_program->script.texts().join(QLatin1Char(' ')).toStdString();
         // "Коридор" is in the register already.
         EXPECT_EQ(listedItems(d->channelList), (QStringList{QStringLiteral("Лестница"), QStringLiteral("Склад")}));
     }},
    {A, Section::Modules, "\"Редактировать камеру\" of a stored camera of the Trassir page (AdvGlowButton214)",
     [] {
         ASSERT_NO_FATAL_FAILURE(pickFreshPageRow(ModulePage::Trassir, vessar::video::kTcId, QString::number(kWalkCamera)));
         clickOnModulePage(ModulePage::Trassir, "AdvGlowButton214");
     },
     "TForm62",
     [](QWidget* w) {
         auto* d = openedOn<vessar::video::TrassirCameraWindow>(w, "Редактировать камеру", 2);
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->editName->text(), QStringLiteral("Коридор"));
         EXPECT_EQ(d->editServer->text(), QStringLiteral("127.0.0.1"));
         EXPECT_EQ(d->editPort->value(), g_trassir ? g_trassir->httpsPort() : 0);
         EXPECT_EQ(d->editLogin->text(), QStringLiteral("Admin"));
         EXPECT_EQ(d->editPass->text(), QStringLiteral("secret"));
         EXPECT_EQ(d->editGuid->text(), QStringLiteral("walk-guid-1"));
     },
     {},
     [] { stopTrassirServer(); }},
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
