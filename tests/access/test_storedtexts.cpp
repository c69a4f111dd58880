// Names as the database keeps them: a name with a letter the database cannot store, or longer
// than its column, is refused before anything is written with a message naming the field; the
// lists come in the order a Russian reader expects; a save of a record another workstation
// deleted meanwhile reloads the page; a lost database link reads as a Russian sentence.
#include "access/access.h"
#include "access/ui/accessregister.h"
#include "accessdb.h"

#include "mainwindow/ui/sectionregistry.h"
#include "people/ui/departmentssectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/dblinkproxy.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vessar::access;
using vessar::db::Session;
using vessar::ui::MessageScript;

namespace {

// Checks how names are refused, stored and sorted, and what the operator reads when a record or
// the link disappears under an open page. The first fixture calls the access functions directly on
// its own session, comparing refusal texts and counting rows before and after. The second builds
// the section's panel on connections that can run through a relay, so a test can delete a record
// from another session or cut the link between loading and clicking. Both begin from emptied
// tables, because the checks use exact counts and whole lists.
class StoredTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        s.open(accessDb().mainParams());
        clearAccessTables(s);
        // The report tables, whose names end in _r, are emptied too, since written() counts rows
        // in some of them.
        for (const char* t : {"fb_trg_r", "fb_tin_r", "fb_gra_r", "fb_gra2_r", "fb_odo", "fb_odo2", "fb_gzn", "fb_gzn2", "fb_dvs"})
            s.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // Two controllers for the saves of a scheme and a zone, which are given both ids.
        for (const char* id : {"0000AA000001", "0000AA000002"})
            s.exec(QStringLiteral("INSERT INTO fb_dvs (id,name,stat,vtype,kcap,tpn,rel) VALUES (:id,:id2,0,0,1000,0,0)"),
                   {{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("id2"), QLatin1String(id)}});
    }
    int count(const QString& sql) { return s.scalar(sql).toInt(); }
    // Every row the saves below may write.
    int written()
    {
        int n = 0;
        for (const char* t : {"fb_trg", "fb_tin", "fb_gra", "fb_gra2", "fb_trg_r", "fb_gra_r", "fb_odo", "fb_odo2", "fb_gzn",
                              "fb_gzn2", "fb_upd", "fb_SYL"})
            n += count(QStringLiteral("select count(*) from %1").arg(QLatin1String(t)));
        return n;
    }
    Session s;
};

// Both values go into one arg() call, so a percent sign in the first could not be taken for a
// placeholder of the second.
QString letterRefusal(const char* field, const char* letter)
{
    return QStringLiteral("Поле \"%1\" содержит знак \"%2\", который база данных не может сохранить. Замените его, пожалуйста.")
        .arg(QString::fromUtf8(field), QString::fromUtf8(letter));
}

} // namespace

// Runs each way of adding or saving a name with one that has to be refused, then one name exactly
// at the limit that has to pass.
TEST_F(StoredTextsTest, NamesTheDatabaseCannotStoreAreRefusedBeforeAnyWrite)
{
    // These three records have valid names and are the targets of the "saved" cases below.
    const qint64 mode = AddTimeMode(s, QStringLiteral("Дневной"));
    const qint64 scheme = AddScheme(s, QStringLiteral("Офис"), {}, std::nullopt);
    const qint64 zone = AddZone(s, QStringLiteral("Проходная"), {});
    // Whatever the three additions left in this table is dropped before the rows are counted.
    s.exec(QStringLiteral("delete from fb_SYL"));
    // One letter over the limit, built from a letter the code page does have, so that only the
    // length can be the reason for the refusal.
    const QString tooLong(256, QChar(u'Я'));
    const QString tooLongRefusal = QStringLiteral("Поле \"%1\" может содержать не более 255 знаков (сейчас 256).");
    const QStringList two{QStringLiteral("0000AA000001"), QStringLiteral("0000AA000002")};
    // One refused call: a label for the failure output, the call itself kept for later, and the
    // full message expected.
    struct Case {
        const char* what;
        std::function<void()> save;
        QString message;
    };
    // The cases mix new and existing records, main and report tables, and unsuitable letters and
    // excess length. Ә and Ł are outside WIN1251. The emoji takes two UTF-16 units in a QString,
    // and the message has to show the whole sign and not half of it. In the saves, the last name
    // passed is the one stored at present.
    const Case cases[] = {
        {"new mode", [&] { AddTimeMode(s, QStringLiteral("Әлиев")); }, letterRefusal("Название режима", "Ә")},
        {"new report mode", [&] { AddTimeMode(s, QStringLiteral("Łukasz"), ReportScheduleTables()); },
         letterRefusal("Название режима", "Ł")},
        {"saved mode", [&] {
             SaveTimeMode(s, mode, QStringLiteral("День Әлиева"), QStringLiteral("clRed"), {{1, {480, 1020}}},
                          QStringLiteral("Дневной"));
         },
         letterRefusal("Название режима", "Ә")},
        {"long mode", [&] { AddTimeMode(s, tooLong); }, tooLongRefusal.arg(QStringLiteral("Название режима"))},
        {"new schedule", [&] { AddSchedule(s, QStringLiteral("График Łukasz"), 2025); }, letterRefusal("Название графика", "Ł")},
        {"new report schedule", [&] { AddSchedule(s, tooLong, 2025, ReportScheduleTables()); },
         tooLongRefusal.arg(QStringLiteral("Название графика"))},
        {"new scheme", [&] { AddScheme(s, QStringLiteral("Әлиев"), {}, std::nullopt); },
         letterRefusal("Название схемы доступа", "Ә")},
        {"saved scheme", [&] { SaveScheme(s, scheme, tooLong, true, false, two, QStringLiteral("Офис"), false); },
         tooLongRefusal.arg(QStringLiteral("Название схемы доступа"))},
        {"new zone", [&] { AddZone(s, QStringLiteral("Łukasz"), {}); }, letterRefusal("Название зоны прохода", "Ł")},
        {"saved zone", [&] { SaveZone(s, zone, QStringLiteral("Зона 😀"), two, QStringLiteral("Проходная")); },
         letterRefusal("Название зоны прохода", "😀")},
    };
    // Counted after the preparation, so any difference later comes from one of the cases.
    const int before = written();
    for (const Case& c : cases) {
        EXPECT_EQ(accessRefusalOf(c.save), c.message) << c.what;
        // Checked after every case, so a stray row is reported against the call that wrote it.
        EXPECT_EQ(written(), before) << c.what << ": nothing written";
    }
    // The refused saves also left the stored names as they were.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_trg where name='Дневной'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_odo where name='Офис'")), 1);
    // A name of 255 letters, Ё and the signs of the code page among them, is stored as typed.
    const QString longest = QStringLiteral("Ёлка №1 «ель» – ") + QString(255 - 16, QChar(u'ё'));
    // The opening words take 16 signs, so 239 letters ё bring the name to exactly 255. The limit
    // is met by letters, whatever number of bytes they take in UTF-8.
    const qint64 kept = AddTimeMode(s, longest);
    EXPECT_EQ(s.scalar(QStringLiteral("select name from fb_trg where id=:id"), {{QStringLiteral("id"), kept}}).toString(), longest);
}

// Names in the Russian reader's order: case-blind, Ё among the Е (WIN1251's own order puts Ё
// before А and the small letters after Я).
TEST_F(StoredTextsTest, ListsInRussianOrder)
{
    // The order of entry differs from the expected one, so a list that merely keeps the order of
    // insertion fails.
    const QStringList typed{QStringLiteral("Ершов"), QStringLiteral("Ёлкин"), QStringLiteral("борисов"), QStringLiteral("Абрамов")};
    // Ё sorts as Е, so the second letters decide between "Ёлкин" and "Ершов": л stands before р.
    // The small letter of "борисов" does not push it to the end.
    const QStringList expected{QStringLiteral("Абрамов"), QStringLiteral("борисов"), QStringLiteral("Ёлкин"), QStringLiteral("Ершов")};
    // The two controllers from SetUp would otherwise appear in the controller lists among the four
    // expected names.
    s.exec(QStringLiteral("delete from fb_dvs"));
    for (int i = 0; i < typed.size(); ++i) {
        AddTimeMode(s, typed[i]);
        AddSchedule(s, typed[i], 2025);
        AddScheme(s, typed[i], {}, std::nullopt);
        AddZone(s, typed[i], {});
        // The ids rise in the order of entry, so sorting controllers by id would not give the
        // expected list either.
        s.exec(QStringLiteral("INSERT INTO fb_dvs (id,name,stat,vtype,kcap,tpn,rel) VALUES (:id,:name,0,0,1000,0,0)"),
               {{QStringLiteral("id"), QStringLiteral("0000AA00000%1").arg(i)}, {QStringLiteral("name"), typed[i]}});
    }
    // Takes rows of any type that has a name, which lets one lambda serve all the loaders below.
    const auto names = [](const auto& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << r.name;
        return out;
    };
    EXPECT_EQ(names(LoadTimeModes(s)), expected);
    EXPECT_EQ(names(LoadSchedules(s)), expected);
    EXPECT_EQ(names(LoadSchemes(s)), expected);
    EXPECT_EQ(names(LoadZones(s)), expected);
    EXPECT_EQ(names(LoadFreeZoneControllers(s)), expected);
    EXPECT_EQ(names(LoadFreeControllers(s, 0)), expected);
    // This is the controller made in the first round of the loop. The expected result is all four
    // schemes, in the same order.
    EXPECT_EQ(names(LoadControllerSchemes(s, QStringLiteral("0000AA000000"))), expected);
}

namespace {

// The section as the operator sees it, on connections that may run through a relay.
class StoredTextsPageTest : public ::testing::Test {
protected:
    void open(const vessar::db::ConnectionParams& main)
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        vessar::session::OpenMainConnections(main, accessDb().imageParams());
        clearAccessTables(vessar::session::pFIBDatabase1());
        vessar::mainwindow::ClearRegistry();
        RegisterAccessSchedulesSection();
        const auto* handlers = vessar::mainwindow::RegisteredSection(vessar::mainwindow::Section::AccessSchedules);
        ASSERT_NE(handlers, nullptr);
        panel.reset(handlers->createPanel(nullptr));
        panel->resize(1400, 900);
        panel->show();
        // Keeps a pointer into the registry, so it can be called only until the registry is
        // cleared. The panel is looked up through the fixture at each call.
        load = [handlers, this] { handlers->load(panel.get()); };
    }
    // Can run twice in a row: the lost link test calls it at the end of each round, and the
    // framework calls it again after the test, when the panel is already gone.
    void TearDown() override
    {
        panel.reset();
        vessar::mainwindow::ClearRegistry();
        vessar::session::CloseMainConnections();
    }
    template <typename T>
    T* w(const char* name)
    {
        auto* found = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }

    std::unique_ptr<QWidget> panel;
    std::function<void()> load;
};

} // namespace

// The save of a mode another workstation deleted is refused, and the list is read again: the
// mode is no longer offered.
TEST_F(StoredTextsPageTest, ASaveOfAModeDeletedMeanwhileReloadsTheList)
{
    open(accessDb().mainParams());
    // A second connection plays the other workstation, so the page learns nothing of its changes
    // until it reads again.
    Session other;
    other.open(accessDb().mainParams());
    // Added after open(), which empties the tables, and before load(), which brings the modes into
    // the grid.
    const qint64 gone = AddTimeMode(other, QStringLiteral("Ночной"));
    AddTimeMode(other, QStringLiteral("Дневной"));
    load();
    auto* grid = w<vessar::ui::StringGrid>("AdvStringGrid15");
    ASSERT_EQ(grid->DataRowCount(), 2);
    // The row is found by name, because the list is sorted and "Дневной" comes first although it
    // was added second.
    const int row = grid->FindRow(0, QStringLiteral("Ночной"));
    ASSERT_GT(row, 0);
    grid->SetRow(row);
    // Deleted only after the row was chosen, so the editor still holds a mode that no longer
    // exists.
    other.exec(QStringLiteral("delete from fb_trg where id=:id"), {{QStringLiteral("id"), gone}});

    MessageScript script;
    click("AdvGlowButton22");
    // The row is gone from the database, yet the message still gives the name the page was
    // showing.
    EXPECT_EQ(script.lastText(), QStringLiteral("Временной режим \"Ночной\" удален на другом рабочем месте. Изменения не сохранены."));
    ASSERT_EQ(grid->DataRowCount(), 1) << "the list is read again";
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("Дневной"));
    // The refused save left no intervals behind for the missing mode.
    EXPECT_EQ(other.scalar(QStringLiteral("select count(*) from fb_tin")).toInt(), 0);
}

// A link lost under a window: the operator reads that the link is lost and what of the action did
// not happen (a change not saved, a list not read), in Russian, then the server's text. A read never
// claims that changes were not saved.
TEST_F(StoredTextsPageTest, ALostLinkNamesTheActionThatFailed)
{
    // Declared ahead of everything that connects through it, so it is destroyed last.
    testsupport::DbLinkProxy proxy;
    std::unique_ptr<vessar::people::DepartmentsSectionPanel> directories;
    // Looked up at each use, because every round builds a new panel and a stored pointer would
    // belong to the old one.
    const auto mainGrid = [this] { return w<vessar::ui::StringGrid>("AdvStringGrid15"); };
    struct Case {
        const char* what;
        std::function<void()> act;
        QString whatFailed; // the sentence after "Связь с базой данных потеряна: "
        bool read;
    };
    // The actions capture by reference, so they act on the panel and the directories page of the
    // current round, neither of which exists when this table is built.
    const Case cases[] = {
        {"a mode added", [&] {
             w<QLineEdit>("Edit20")->setText(QStringLiteral("Ночной"));
             click("AdvGlowButton21");
         }, QStringLiteral("временной режим не добавлен"), false},
        {"a mode saved", [&] {
             // Renames the one mode in the list, which the preparation of the round has already
             // chosen.
             w<QLineEdit>("Edit21")->setText(QStringLiteral("Вечерний"));
             click("AdvGlowButton22");
         }, QStringLiteral("временной режим не сохранен"), false},
        {"a position deleted", [&] {
             // The row is chosen first, then the page's handler is called directly.
             directories->positionList->setCurrentRow(0);
             directories->onDeletePosition();
         }, QStringLiteral("должность не удалена"), false},
        {"the list of modes read", [&] { load(); }, QStringLiteral("список временных режимов не прочитан"), true},
        {"the directories read", [&] { directories->OpenSection(); }, QStringLiteral("список подразделений не прочитан"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round opens new connections, because the previous one ended with its link cut.
        open(proxy.through(accessDb().mainParams()));
        vessar::db::Session& db = vessar::session::pFIBDatabase1();
        // The positions are emptied here so that each round starts with exactly one.
        db.exec(QStringLiteral("delete from FB_DOL"));
        db.exec(QStringLiteral("INSERT INTO FB_DOL (ID,NAME) VALUES (101,'Слесарь')"));
        AddTimeMode(db, QStringLiteral("Дневной"));
        MessageScript script;
        load();
        directories = std::make_unique<vessar::people::DepartmentsSectionPanel>();
        directories->OpenSection();
        ASSERT_EQ(mainGrid()->DataRowCount(), 1);
        mainGrid()->SetRow(1);
        ASSERT_EQ(directories->positionList->count(), 1);
        // The preparation must pass without messages, so that whatever is shown later belongs to
        // the action under test.
        ASSERT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();

        // The number of connections cut has to be above 0; otherwise the session did not run
        // through the relay and the action would meet a working link.
        ASSERT_GT(proxy.resetAll(), 0);
        c.act();
        const QString text = script.lastText();
        // Only the beginning is compared, since the server's own text follows it and is not fixed
        // here.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Связь с базой данных потеряна: ") + c.whatFailed
                                    + QStringLiteral(".\nСообщение сервера: ")))
            << text.toStdString();
        // For a read every message shown is examined, not just the last one.
        if (c.read) {
            for (const QString& shown : script.texts())
                EXPECT_FALSE(shown.contains(QStringLiteral("не сохранен"))) << shown.toStdString();
        }
        EXPECT_FALSE(text.contains(QStringLiteral("Ошибка Firebird")));
        // This page has to go before TearDown() closes the connections it reads through.
        directories.reset();
        TearDown();
    }
    // Nothing of the failed changes reached the database.
    Session check;
    // A direct connection that does not pass through the relay, so the cut links do not affect the
    // check.
    check.open(accessDb().mainParams());
    EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from fb_trg where name<>'Дневной'")).toInt(), 0);
    EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from FB_DOL")).toInt(), 1);
}
