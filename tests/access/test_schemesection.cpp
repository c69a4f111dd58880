// Sections "Схемы доступа" and "Общие зоны прохода" and the controller schemes tab as the operator
// drives them: registration and loader, adding, the attach refusal that leaves both lists as they
// were, saving and deleting, copy and paste between controllers, and the controller key export.
// Screenshots go to $VESSAR_SCREENSHOT_DIR when set.
#include "access/access.h"
#include "access/ui/accessregister.h"
#include "access/ui/accessschemespanel.h"
#include "access/ui/commonzonespanel.h"
#include "access/ui/controllerschemestab.h"
#include "accessdb.h"

#include "mainwindow/ui/sectionregistry.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vessar::access;
using vessar::mainwindow::Section;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

// The tests press the real widgets, found by object name, and then compare the screen with the
// tables through the same main connection that the panels use.
class SchemeSectionTest : public ::testing::Test {
protected:
    // The connections are opened first because db() returns one of them. The registry is cleared
    // before registering, so that only the sections registered here are found.
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        vessar::session::OpenMainConnections(accessDb().mainParams(), accessDb().imageParams());
        clearAccessTables(db());
        for (const char* t : {"fb_odo", "fb_odo2", "fb_gzn", "fb_gzn2", "fb_dvs", "fb_key", "fb_gkey_odo"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        const QVector<std::pair<const char*, const char*>> controllers{
            {"00003C000001", "Проходная 1"}, {"00003C000002", "Проходная 2"}, {"00003C000003", "Склад"},
            {"00CA00000004", "Турникет CAN"}};
        for (const auto& [id, name] : controllers)
            db().exec(QStringLiteral("INSERT INTO fb_dvs (id,name,stat,vtype,kcap,tpn,rel) VALUES (:id,:n,0,1,0,0,0)"),
                      {{"id", QString::fromLatin1(id)}, {"n", QString::fromUtf8(name)}});
        vessar::mainwindow::ClearRegistry();
        RegisterAccessSchemeSections();
    }
    void TearDown() override
    {
        // The panel is destroyed while the connections are still open, since its widgets work with
        // the database.
        panel.reset();
        vessar::mainwindow::ClearRegistry();
        vessar::session::CloseMainConnections();
    }
    // Creating and loading are separate handlers. The panel is shown because Qt reports the
    // children of a hidden window as not visible, and the visibility checks would then mean
    // nothing.
    void open(Section section)
    {
        const auto* handlers = vessar::mainwindow::RegisteredSection(section);
        ASSERT_NE(handlers, nullptr);
        panel.reset(handlers->createPanel(nullptr));
        panel->resize(1300, 800);
        panel->show();
        handlers->load(panel.get());
    }
    vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }
    template <typename T>
    T* w(const char* name)
    {
        auto* found = panel->findChild<T*>(QLatin1String(name));
        // A fatal assertion needs a function that returns void, so a missing widget is recorded
        // here with its name and null is returned.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }
    // Exactly one item must carry the text; with two of the same name the test could not tell
    // which controller it is moving.
    void pick(const char* list, const QString& text)
    {
        auto* l = w<QListWidget>(list);
        const auto found = l->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        l->setCurrentItem(found[0]);
    }
    QStringList items(const char* list)
    {
        QStringList t;
        auto* l = w<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i)
            t << l->item(i)->text();
        return t;
    }
    QStringList queue()
    {
        QStringList q;
        const auto r = db().query(QStringLiteral("select type_upd,id_upd,flag_upd from fb_upd order by id"));
        for (int i = 0; i < r.size(); ++i)
            q << QStringLiteral("%1/%2/%3").arg(r.value(i, 0).toInt()).arg(r.value(i, 1).toString()).arg(r.value(i, 2).toInt());
        return q;
    }
    // Does nothing unless the variable is set, so an ordinary run writes no files.
    void shoot(QWidget* what, const QString& name)
    {
        const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            what->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
    // Panels are created without a Qt parent, so this pointer is their only owner.
    std::unique_ptr<QWidget> panel;
};

} // namespace

TEST_F(SchemeSectionTest, SchemeFromAddThroughAttachSaveAndDelete)
{
    // Collects the text of every message and supplies prepared answers, so that no dialog waits
    // for an operator. An answer has to be given before the click that asks.
    MessageScript script;
    open(Section::AccessSchemes);
    EXPECT_EQ(w<QTabWidget>("AdvOfficePager9")->currentIndex(), 0);
    // With no scheme in the table there is nothing to edit, so the second tab is closed to the
    // operator.
    EXPECT_FALSE(w<QTabWidget>("AdvOfficePager9")->isTabEnabled(1));
    // Without the virtual-scheme switch its controls stay hidden.
    EXPECT_FALSE(w<QCheckBox>("CheckBox47")->isVisible());

    w<QLineEdit>("Edit22")->setText(QStringLiteral("Офис"));
    click("AdvGlowButton33");
    w<QLineEdit>("Edit22")->setText(QStringLiteral(" офис"));
    click("AdvGlowButton33");
    // Index 0 shows that the first, successful add gave no message. The input field is emptied
    // even after the refusal.
    EXPECT_EQ(script.texts().value(0), QStringLiteral("Схема доступа с таким названием уже есть в списке."));
    EXPECT_TRUE(w<QLineEdit>("Edit22")->text().isEmpty());
    w<QLineEdit>("Edit22")->setText(QStringLiteral("Гости"));
    click("AdvGlowButton33");

    auto* grid = w<vessar::ui::StringGrid>("AdvStringGrid13");
    ASSERT_EQ(grid->DataRowCount(), 2);
    // The newly added scheme becomes the current row and its name is put in the edit field, so the
    // steps below work on "Гости" without selecting it.
    EXPECT_EQ(grid->Cells(0, grid->Row()), QStringLiteral("Гости"));
    EXPECT_EQ(w<QLineEdit>("Edit24")->text(), QStringLiteral("Гости"));
    EXPECT_EQ(items("ListBox8").size(), 4);

    pick("ListBox8", QStringLiteral("Проходная 1"));
    click("AdvGlowButton34");
    pick("ListBox8", QStringLiteral("Турникет CAN"));
    click("AdvGlowButton34");
    // The refusal must leave both lists alone: one controller attached and 4 - 1 = 3 still free,
    // the CAN one among them.
    EXPECT_EQ(script.texts().value(1), QStringLiteral("CAN-контроллеры нельзя объединять в схемы доступа с обычными контроллерами."));
    EXPECT_EQ(items("ListBox7"), QStringList{QStringLiteral("Проходная 1")});
    EXPECT_EQ(items("ListBox8").size(), 3);
    pick("ListBox8", QStringLiteral("Склад"));
    click("AdvGlowButton34");
    // This list holds the ids of the attached controllers in the same order as the names in
    // ListBox7, so the two have to change together.
    EXPECT_EQ(items("ListBox7_1"), (QStringList{"00003C000001", "00003C000003"}));
    w<QCheckBox>("CheckBox11")->setChecked(true);
    shoot(panel.get(), QStringLiteral("access_schemes"));
    click("AdvGlowButton37");
    EXPECT_EQ(script.texts().last(), QStringLiteral("Схема доступа изменена."));
    // Both controllers are new to the scheme, so both are marked for a full load.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_dvs where rel=1")).toInt(), 2);
    EXPECT_EQ(grid->Cells(1, grid->Row()), QStringLiteral("2"));
    EXPECT_EQ(grid->Cells(3, grid->Row()), QStringLiteral("+"));

    // A person holds the scheme: the delete is refused with the number found.
    const qint64 id = grid->Cells(5, grid->Row()).toLongLong();
    // Added after the panel has loaded, so the refusal proves that the delete looks in the
    // database at the moment of the click.
    db().exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,flag1) VALUES (1,:t,1)"), {{"t", id}});
    click("AdvGlowButton39");
    EXPECT_TRUE(script.texts().last().endsWith(QStringLiteral("Найдено пользователей: 1")));
    db().exec(QStringLiteral("delete from fb_tdg"));
    // Answering no keeps both schemes in the grid; the same click with yes then removes one.
    script.answer(Button::No);
    click("AdvGlowButton39");
    EXPECT_EQ(grid->DataRowCount(), 2);
    script.answer(Button::Yes);
    click("AdvGlowButton39");
    EXPECT_EQ(script.texts().last(), QStringLiteral("Схема доступа удалена."));
    EXPECT_EQ(grid->DataRowCount(), 1);
    // The links to the two controllers must go together with the scheme.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_odo2")).toInt(), 0);

    grid->SetRow(1);
    click("AdvGlowButton243");
    EXPECT_EQ(script.texts().last(),
              QStringLiteral("Всего ключей закреплено за данной схемой доступа: 0.\nИз них обычных: 0, гостевых: 0, системных: 0"));
}

TEST_F(SchemeSectionTest, VirtualSchemeControlsFollowTheSwitch)
{
    vessar::session::state().workstation().VirtualSchemesEnabled = true;
    open(Section::AccessSchemes);
    // The switch is global, so it is turned off again at once to keep it from other tests. The
    // panel read it while opening, which is why the controls stay visible and the add below still
    // stores a virtual scheme.
    vessar::session::state().workstation().VirtualSchemesEnabled = false;
    auto* check = w<QCheckBox>("CheckBox47");
    auto* spin = w<QSpinBox>("SpinEdit16");
    EXPECT_TRUE(check->isVisible());
    EXPECT_FALSE(spin->isEnabled());
    // The code can be edited only while the box is ticked, because an ordinary scheme has none.
    check->setChecked(true);
    EXPECT_TRUE(spin->isEnabled());
    spin->setValue(5);
    w<QLineEdit>("Edit22")->setText(QStringLiteral("Вирт"));
    click("AdvGlowButton33");
    EXPECT_EQ(db().scalar(QStringLiteral("select extcode from fb_odo where flag3=1")).toInt(), 5);
    // After an add the form returns to its starting state, unticked with code 1, so the next
    // scheme does not become virtual by accident.
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(spin->value(), 1);
    EXPECT_FALSE(spin->isEnabled());
}

// The controller starts in "А" and "Б" but not in "В", so the copied choice differs from both none
// and all.
TEST_F(SchemeSectionTest, ControllerTabCopyPasteAndSave)
{
    MessageScript script;
    const qint64 a = AddScheme(db(), QStringLiteral("А"), {}, std::nullopt);
    const qint64 b = AddScheme(db(), QStringLiteral("Б"), {}, std::nullopt);
    AddScheme(db(), QStringLiteral("В"), {}, std::nullopt);
    db().exec(QStringLiteral("INSERT INTO fb_odo2 (ob,kont) VALUES (:a,'00003C000001')"), {{"a", a}});
    db().exec(QStringLiteral("INSERT INTO fb_odo2 (ob,kont) VALUES (:b,'00003C000001')"), {{"b", b}});

    // The tab is built directly because it is not one of the registered sections opened by open();
    // panel still owns it, and the cast only gives access to its own methods.
    panel = std::make_unique<ControllerSchemesTab>();
    panel->resize(700, 500);
    panel->show();
    auto* tab = static_cast<ControllerSchemesTab*>(panel.get());
    tab->setControlsEnabled(true);
    // Enabling the controls does not enable paste: there is nothing to paste until a copy has been
    // made.
    EXPECT_FALSE(w<QPushButton>("AdvGlowButton206")->isEnabled());
    // The tab takes the id with colons, while the tables store the same digits without them.
    tab->showodo(QStringLiteral("00:00:3C:00:00:01"));
    EXPECT_EQ(w<QLabel>("Label374")->text(), QStringLiteral("Выбрано 2 из 3"));
    shoot(panel.get(), QStringLiteral("controller_schemes_tab"));
    click("AdvGlowButton207");
    EXPECT_EQ(script.texts().last(), QStringLiteral("Выбранные схемы доступа успешно скопированы!"));
    EXPECT_TRUE(w<QPushButton>("AdvGlowButton206")->isEnabled());

    // Another controller gets exactly the copied schemes; one of them was deleted since the copy.
    tab->showodo(QStringLiteral("00:00:3C:00:00:02"));
    EXPECT_EQ(w<QLabel>("Label374")->text(), QStringLiteral("Выбрано 0 из 3"));
    // Deleted directly in the database, so the copied choice still names "Б" when it is pasted.
    db().exec(QStringLiteral("delete from fb_odo2 where ob=:b"), {{"b", b}});
    db().exec(QStringLiteral("delete from fb_odo where id=:b"), {{"b", b}});
    tab->showodo(QStringLiteral("00:00:3C:00:00:02"));
    click("AdvGlowButton206");
    // The copy held two schemes, but the reloaded list has only "А" and "В". The paste marks "А"
    // and passes over the one that is gone.
    EXPECT_EQ(w<QLabel>("Label374")->text(), QStringLiteral("Выбрано 1 из 2"));
    click("AdvGlowButton203");
    EXPECT_EQ(script.texts().last(), QStringLiteral("Изменения успешно внесены."));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_odo2 where kont='00003C000002' and ob=:a"), {{"a", a}}).toInt(), 1);
    // Saving from the tab marks the controller for a full load, as it has joined a scheme.
    EXPECT_EQ(db().scalar(QStringLiteral("select rel from fb_dvs where id='00003C000002'")).toInt(), 1);

    // One button marks every scheme and the next clears every mark, whatever was chosen before.
    click("AdvGlowButton204");
    EXPECT_EQ(w<QLabel>("Label374")->text(), QStringLiteral("Выбрано 2 из 2"));
    click("AdvGlowButton205");
    EXPECT_EQ(w<QLabel>("Label374")->text(), QStringLiteral("Выбрано 0 из 2"));
}

TEST_F(SchemeSectionTest, ControllerKeyExportWritesTheSortedLines)
{
    MessageScript script;
    const qint64 a = AddScheme(db(), QStringLiteral("А"), {}, std::nullopt);
    db().exec(QStringLiteral("INSERT INTO fb_odo2 (ob,kont) VALUES (:a,'00003C000001')"), {{"a", a}});
    // Keys 10 and 9 are chosen for their order: as texts "10" comes before "9", so sorting them as
    // numbers would change the file.
    db().exec(QStringLiteral("INSERT INTO fb_gkey_odo (odo,keyid) VALUES (:a,10)"), {{"a", a}});
    db().exec(QStringLiteral("INSERT INTO fb_gkey_odo (odo,keyid) VALUES (:a,9)"), {{"a", a}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keys"));
    script.answer(Button::Yes);
    // The path has no extension, and the export adds .csv. The answer to the question comes first,
    // then the file name, as the dialogs appear.
    script.file(path);
    QWidget parent;
    ShowControllerKeyCounts(&parent, QStringLiteral("00:00:3C:00:00:01"));
    QFile f(path + QStringLiteral(".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the comparison covers the exact bytes, including
    // the CRLF after each line.
    EXPECT_EQ(f.readAll(), QByteArray("10;;\r\n9;;\r\n"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("Выполнено"));

    // No active key: no file dialog.
    script.answer(Button::Yes);
    ShowControllerKeyCounts(&parent, QStringLiteral("00:00:3C:00:00:02"));
    // The last message is still the one with the counts, not "Выполнено", so nothing was exported
    // although the answer was yes.
    EXPECT_TRUE(script.texts().last().startsWith(QStringLiteral("Всего ключей закреплено за данным контроллером: 0")));
}

TEST_F(SchemeSectionTest, ZoneFromAddThroughSaveAndDelete)
{
    MessageScript script;
    open(Section::CommonZones);
    w<QLineEdit>("Edit62")->setText(QStringLiteral("Холл"));
    click("AdvGlowButton95");
    auto* grid = w<vessar::ui::StringGrid>("AdvStringGrid14");
    ASSERT_EQ(grid->DataRowCount(), 1);
    EXPECT_EQ(w<QLineEdit>("Edit63")->text(), QStringLiteral("Холл"));
    // A new zone has no controllers yet, so there is nothing to send.
    EXPECT_TRUE(queue().isEmpty());

    pick("ListBox14", QStringLiteral("Проходная 1"));
    click("AdvGlowButton101");
    click("AdvGlowButton96");
    // One controller is below the minimum of 2, and the refusal comes before any row is written.
    // The choice stays on the screen, so adding only "Склад" is enough to reach two.
    EXPECT_EQ(script.texts().last(), QStringLiteral("В общей зоне прохода должно присутствовать минимум 2 контроллера."));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_gzn2")).toInt(), 0);
    pick("ListBox14", QStringLiteral("Склад"));
    click("AdvGlowButton101");
    shoot(panel.get(), QStringLiteral("common_zones"));
    click("AdvGlowButton96");
    EXPECT_EQ(script.texts().last(), QStringLiteral("Общая зона прохода изменена."));
    EXPECT_EQ(grid->Cells(1, grid->Row()), QStringLiteral("2"));
    EXPECT_EQ(queue(), QStringList{QStringLiteral("4/100/1")});
    // Another zone is never offered the controllers of this one.
    EXPECT_EQ(items("ListBox14"), (QStringList{QStringLiteral("Проходная 2"), QStringLiteral("Турникет CAN")}));

    // Emptied so that the entry seen after the delete is the one queued by the delete itself.
    db().exec(QStringLiteral("delete from fb_upd"));
    script.answer(Button::Yes);
    click("AdvGlowButton93");
    EXPECT_EQ(script.texts().last(), QStringLiteral("Общая зона прохода удалена."));
    EXPECT_EQ(queue(), QStringList{QStringLiteral("4/100/1")});
    EXPECT_EQ(grid->DataRowCount(), 0);
    // With the last zone gone there is nothing to edit, so the first tab is current again.
    EXPECT_EQ(w<QTabWidget>("AdvOfficePager10")->currentIndex(), 0);
}
