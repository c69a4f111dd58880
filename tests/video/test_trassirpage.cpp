// The " СВН Trassir" page: discovery of the server's channels (known guids skipped, "}," closing an
// object, the login's failure texts), editing and deleting rows with their states and colours,
// and the save of switch and register in one transaction.
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/camerapass.h"
#include "trassirsuite.h"
#include "platform/text/timeidsource.h"
#include "video/trassirchannels.h"
#include "video/trassirregister.h"
#include "video/ui/trassircamerawindow.h"
#include "video/ui/trassirpage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

using namespace vessar::video;
using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;
using vessar::ui::MessageScript;

namespace {

// Runs the listing parser and the known-guid filter on a fixed text, with no panel, database or
// simulator. The fixture tests further down go through the page itself: rows are put in
// trassir_cams, the panel loads them into a grid, the camera window adds or changes grid rows, and
// the save button writes the marked rows back. The state column ties these steps together: "n" for
// a new row, "e" for an edited one, "d" for a deleted one, and empty once the row matches the
// database.
TEST(TrassirChannels, ObjectsLineByLine)
{
    // The text mixes both closings, "}," and a bare "}", has one object whose name string is never
    // closed, and has one field lying between two objects.
    const QString body = QStringLiteral("[\n{\n\t\"name\" : \"Вход\",\n\t\"guid\" : \"g1\",\n\t\"class\" : \"Channel\"\n},\n"
                                        "  {  \n\"name\" : \"broken\n}\n"
                                        "{\n\"name\" : \"Сервер\",\n\"guid\" : \"s\",\n\"class\" : \"Server\"\n}\n"
                                        "\"outside\" : 1\n"
                                        "{\n\"name\" : \"Склад\",\n\"guid\" : \"g2\",\n\"class\" : \"Channel\"\n}\n]");
    // What remains is Вход, Сервер and Склад. The field outside the braces neither makes an object
    // nor spoils the next one.
    const QVector<QJsonObject> objects = ParseTrassirObjects(body);
    ASSERT_EQ(objects.size(), 3); // the broken one is left out, the listing goes on
    // Сервер drops out because its class is not Channel, and Склад because g2 is in the known
    // list, so one of the three objects is left.
    const QVector<TrassirChannel> fresh = NewTrassirChannels(objects, {QStringLiteral("g2")});
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh.first().name, QStringLiteral("Вход"));
    EXPECT_EQ(fresh.first().guid, QStringLiteral("g1"));
}

class TrassirPageTest : public trassirtest::TrassirSuite {
protected:
    // The order matters: the base set-up comes first because the inserts and the simulator depend
    // on it, and the rows must be in the table before OpenSection so that the grid starts with
    // them.
    void SetUp() override
    {
        TrassirSuite::SetUp();
        RegisterTrassirPage();
        // The password is stored encrypted, as the page expects; the edit test later finds the
        // plain "old" in the window's field.
        Exec(QStringLiteral("INSERT INTO trassir_cams (id,name,guid,descr,server,port,login,pass,plan_id) VALUES "
                            "(11,'Ворота','g-old','у ворот','10.0.0.1',8080,'Admin',:p,-1)"),
             {{QStringLiteral("p"), vessar::session::EncryptCameraPass(QStringLiteral("old"))}});
        // This row leaves descr out and has an empty password, so loading also has to cope with a
        // row that is only partly filled.
        Exec(QStringLiteral("INSERT INTO trassir_cams (id,name,guid,server,port,login,pass,plan_id) VALUES "
                            "(12,'Двор','g-yard','10.0.0.1',8080,'Admin','',-1)"));
        // Four channels, two of them with guids already in the table, which leaves Холл and Касса
        // for discovery to offer.
        sim->setChannels({{QStringLiteral("Ворота"), QStringLiteral("g-old")},
                          {QStringLiteral("Холл"), QStringLiteral("g-hall")},
                          {QStringLiteral("Двор"), QStringLiteral("g-yard")},
                          {QStringLiteral("Касса"), QStringLiteral("g-cash")}});
        panel = std::make_unique<ModulesSectionPanel>();
        panel->OpenSection();
        panel->pager->setCurrentIndex(int(ModulePage::Trassir));
    }
    void TearDown() override
    {
        // The panel goes before the base tear-down, so its widgets are gone by the time the suite
        // takes its own set-up apart.
        panel.reset();
        TrassirSuite::TearDown();
    }
    vessar::ui::StringGrid* grid() { return panel->pages[int(ModulePage::Trassir)].grid; }
    // findChild gives null for an unknown name and the callers click the result directly, so
    // renaming a button in the page crashes these tests instead of failing them.
    QPushButton* button(const char* name) { return panel->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Rows are looked up by the displayed name, so after a rename the new name has to be used. Row
    // 0 is the header; a found data row is therefore above 0.
    int row(const QString& name) { return grid()->FindRow(kTcName, name); }

    std::unique_ptr<ModulesSectionPanel> panel;
};

TEST_F(TrassirPageTest, DiscoveryOffersOnlyNewChannels)
{
    MessageScript script;
    ASSERT_EQ(grid()->DataRowCount(), 2);
    // A row about to be deleted still counts as known.
    grid()->SetRow(row(QStringLiteral("Двор")));
    // Deleting only marks the row: it stays in the grid with state "d" and a pink first cell until
    // the save.
    button("AdvGlowButton209")->click();
    EXPECT_EQ(grid()->Cells(kTcState, row(QStringLiteral("Двор"))), QStringLiteral("d"));
    EXPECT_EQ(grid()->CellColor(0, row(QStringLiteral("Двор"))), QColor(255, 206, 206));

    button("AdvGlowButton210")->click();
    TrassirCameraWindow* w = trassirCameraWindow(*panel);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Добавить камеру"));
    EXPECT_EQ(w->panels->currentIndex(), 0);
    EXPECT_EQ(w->serverEdit->text(), QStringLiteral("localhost"));
    EXPECT_TRUE(w->loginEdit->isReadOnly());
    w->serverEdit->setText(QStringLiteral("127.0.0.1"));
    w->portSpin->setValue(port);

    // A wrong password: the login's text, and the window stays on its first panel.
    w->passEdit->setText(QStringLiteral("wrong"));
    // onNext returns before the server has answered, so the test waits for busy() to fall before
    // it looks at the message or the panel.
    w->onNext();
    QTRY_VERIFY(!w->busy());
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удалось установить соединение: ошибка авторизации"));
    EXPECT_EQ(w->panels->currentIndex(), 0);

    w->passEdit->setText(QStringLiteral("secret"));
    // The second attempt uses the same window, which shows that a refused login leaves the form
    // usable.
    w->onNext();
    QTRY_VERIFY(!w->busy());
    ASSERT_EQ(w->panels->currentIndex(), 1);
    // Four channels less g-old and g-yard leave two, although g-yard belongs to the row just
    // marked "d".
    ASSERT_EQ(w->channelList->count(), 2);
    EXPECT_EQ(w->channelList->item(0)->text(), QStringLiteral("Холл"));
    EXPECT_EQ(w->channelList->item(1)->text(), QStringLiteral("Касса"));
    w->channelList->item(1)->setCheckState(Qt::Checked);
    // Read before onAdd, so the id made there starts from this value or a later one. Касса is item
    // 1 of the list, and that added 1 keeps the comparison strict even if both readings are equal.
    const qint64 before = vessar::text::MakeTimeId().toLongLong();
    w->onAdd();
    EXPECT_FALSE(w->isVisible());
    const int added = row(QStringLiteral("Касса"));
    ASSERT_GT(added, 0);
    EXPECT_EQ(grid()->Cells(kTcGuid, added), QStringLiteral("g-cash"));
    EXPECT_EQ(grid()->Cells(kTcState, added), QStringLiteral("n"));
    // The grid keeps the password as typed; encryption shows up only in the saved table.
    EXPECT_EQ(grid()->Cells(kTcPass, added), QStringLiteral("secret"));
    EXPECT_EQ(grid()->Cells(kTcPort, added), QString::number(port));
    EXPECT_GT(grid()->Cells(kTcId, added).toLongLong(), before); // a fresh id plus its position 1
    EXPECT_EQ(grid()->CellColor(0, added), QColor(230, 230, 230));

    // New and deleted rows are neither edited nor viewed.
    grid()->SetRow(added);
    // The window still stands on panel 1 from the adding. An accepted edit would have moved it to
    // panel 2, the edit form.
    button("AdvGlowButton214")->click();
    EXPECT_EQ(w->panels->currentIndex(), 1);
}

TEST_F(TrassirPageTest, EditThenSaveInOneTransaction)
{
    MessageScript script;
    grid()->SetRow(row(QStringLiteral("Ворота")));
    button("AdvGlowButton214")->click();
    TrassirCameraWindow* w = trassirCameraWindow(*panel);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Редактировать камеру"));
    ASSERT_EQ(w->panels->currentIndex(), 2);
    EXPECT_EQ(w->editGuid->text(), QStringLiteral("g-old"));
    EXPECT_EQ(w->editPass->text(), QStringLiteral("old"));
    w->editName->clear();
    // The state stays empty after the refused change, so a later save would have nothing to write
    // for this row.
    w->onChange(); // an empty name changes nothing
    EXPECT_TRUE(grid()->Cells(kTcState, row(QStringLiteral("Ворота"))).isEmpty());
    w->editName->setText(QStringLiteral("Ворота Север"));
    w->editPass->setText(QStringLiteral("a&b"));
    w->onChange();
    const int edited = row(QStringLiteral("Ворота Север"));
    ASSERT_GT(edited, 0);
    EXPECT_EQ(grid()->Cells(kTcState, edited), QStringLiteral("e"));
    EXPECT_EQ(grid()->Cells(kTcDescr, edited), QStringLiteral("у ворот"));

    grid()->SetRow(row(QStringLiteral("Двор")));
    button("AdvGlowButton209")->click();
    // Adds a new row without the window. The values stand in the order name, guid, description,
    // state, id, server, port, login, password.
    grid()->AddRow(TrassirRegisterRow{QStringLiteral("Новая"), QStringLiteral("g-new"), {}, QStringLiteral("n"),
                                      QStringLiteral("99"), QStringLiteral("127.0.0.1"), QStringLiteral("8443"),
                                      QStringLiteral("Admin"), QStringLiteral("pw")}
                       .cells());
    // A row the database refuses (its name is too long): nothing of the save stands, the states stay.
    const int bad = grid()->AddRow(TrassirRegisterRow{QString(300, QLatin1Char('x')), QStringLiteral("g-bad"), {},
                                                      QStringLiteral("n"), QStringLiteral("100"), QStringLiteral("h"),
                                                      QStringLiteral("1"), QStringLiteral("Admin"), {}}
                                       .cells());
    panel->pages[int(ModulePage::Trassir)].switchBox->setChecked(true);
    button("AdvGlowButton208")->click();
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Изменения не сохранены: "))) << script.lastText().toStdString();
    // The failed save held an update of 11, a delete of 12 and an insert of 99. A count of 2 and
    // the old name of 11 show that none of them stayed.
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT COUNT(*) FROM trassir_cams")).toInt(), 2);
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT name FROM trassir_cams WHERE id=11")).toString(), QStringLiteral("Ворота"));
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_min WHERE name='trassir'")).toInt(), 0);
    // The session's copy of the switch must not run ahead of the table, so it too stays off after
    // a failed save.
    EXPECT_FALSE(vessar::session::state().workstation().ModuleTrassir);
    // The kept "e" is what lets the next save write this row again.
    EXPECT_EQ(grid()->Cells(kTcState, edited), QStringLiteral("e"));

    // Without it the save goes through, and a second save writes nothing twice.
    grid()->RemoveRows(bad);
    script.clear();
    button("AdvGlowButton208")->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Выполнено"));
    EXPECT_TRUE(vessar::session::state().workstation().ModuleTrassir);
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT act FROM fb_min WHERE name='trassir'")).toInt(), 1);
    const auto r = vessar::session::DbQuery(Db(), QStringLiteral("SELECT id,name,pass,port,plan_id FROM trassir_cams ORDER BY id"));
    // Row 12 is deleted and row 99 inserted, so the count is 2 again; ordered by id, 11 comes
    // first and 99 second.
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("Ворота Север"));
    EXPECT_TRUE(r.value(0, 2).toString().startsWith(QStringLiteral("enc1:"))); // never in the clear
    EXPECT_EQ(vessar::session::DecryptCameraPass(r.value(0, 2).toString()), QStringLiteral("a&b"));
    EXPECT_EQ(r.value(1, 0).toLongLong(), 99);
    EXPECT_EQ(r.value(1, 3).toInt(), 8443);
    EXPECT_EQ(r.value(1, 4).toInt(), -1);
    for (int i = 1; i < grid()->RowCount(); ++i)
        EXPECT_TRUE(grid()->Cells(kTcState, i).isEmpty()) << i;
    // With the states cleared there is nothing left to insert, so id 99 is not written a second
    // time.
    button("AdvGlowButton208")->click();
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT COUNT(*) FROM trassir_cams")).toInt(), 2);
}

} // namespace
