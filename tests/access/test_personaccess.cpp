// The person card's access page: what it shows for the stored rows (numbering, years, guest and
// system keys, keys with two accesses or without a facility-card text), what its edits leave in
// the grid for the save, and its two prints.
#include "access/personaccess.h"
#include "access/ui/personaccesspage.h"

#include "people/personaccesses.h"
#include "platform/dialogs/messages.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "accessdb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Texts of failed comparisons shown as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vessar::access;
using vessar::db::Params;

namespace {

const QString kPerson = QStringLiteral("1700000001001");

// Schedules of 2024 and 2025, schemes on two controllers, a guest key with its own schemes.
const char* const kSetup[] = {
    "INSERT INTO fb_gra (id,name,vyear,flag1,flag2) VALUES (11,'Дневной',2024,1,0)",
    "INSERT INTO fb_gra (id,name,vyear,flag1,flag2) VALUES (12,'Ночной',2024,0,1)",
    "INSERT INTO fb_gra (id,name,vyear,flag1,flag2) VALUES (21,'Дневной',2025,0,0)",
    "INSERT INTO fb_gra (id,name,vyear,flag1,flag2) VALUES (31,'Старый',2023,0,0)",
    "INSERT INTO fb_dvs (id,name,stat,vtype) VALUES ('00003C000001','Вход',0,1)",
    "INSERT INTO fb_dvs (id,name,stat,vtype) VALUES ('00003C000002','Склад',0,1)",
    "INSERT INTO fb_odo (id,name,flag1,flag2) VALUES (501,'Офис',1,0)",
    "INSERT INTO fb_odo (id,name,flag1,flag2) VALUES (502,'Склад',0,0)",
    "INSERT INTO fb_odo (id,name,flag1,flag2) VALUES (503,'Гостевая',0,1)",
    "INSERT INTO fb_odo2 (ob,kont) VALUES (501,'00003C000001')",
    "INSERT INTO fb_odo2 (ob,kont) VALUES (502,'00003C000002')",
    "INSERT INTO fb_odo2 (ob,kont) VALUES (503,'00003C000001')",
    // Access 1: a system key, two schemes (one stored last year); access 3: a normal key with a
    // control key, "always"; access 4: a guest key (its fb_tdg row is not shown).
    "INSERT INTO fb_key (id,guid,dn,cid,flag3,flag2) VALUES (1000001,1700000001001,1,0,0,1)",
    "INSERT INTO fb_key (id,guid,dn,cid,flag3,flag2) VALUES (1000003,1700000001001,3,1000009,0,0)",
    "INSERT INTO fb_key (id,guid,dn,cid,flag3,flag2,odo) VALUES (1000004,1700000001001,4,0,1,0,503)",
    "INSERT INTO fb_gkey_odo (odo,keyid) VALUES (502,1000004)",
    "INSERT INTO fb_key (id,guid,dn,cid,flag3,flag2) VALUES (1000005,0,1,0,1,0)",
    "INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) VALUES (1700000001001,501,2024,11,2025,21,1)",
    "INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) VALUES (1700000001001,502,2023,31,2024,12,0)",
    "INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) VALUES (1700000001001,501,2024,8888,2025,21,3)",
    "INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) VALUES (1700000001001,501,2024,11,2025,0,4)",
};

class PersonAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        vessar::session::state().workstation().WiegandKeyView = false;
        vessar::session::OpenMainConnections(accessDb().mainParams(), accessDb().imageParams());
        for (const char* t : {"fb_gra", "fb_odo", "fb_odo2", "fb_dvs", "fb_key", "fb_key_h", "fb_tdg", "fb_gkey_odo", "fb_upd"})
            s().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        for (const char* sql : kSetup)
            s().exec(QString::fromUtf8(sql));

        host = std::make_unique<QWidget>();
        auto* v = new QVBoxLayout(host.get());
        grid = new vessar::ui::StringGrid(host.get());
        grid->SetHeaders({QStringLiteral("№"), QStringLiteral("Ключ"), QStringLiteral("Контрольный ключ"), QStringLiteral("СД"),
                          QString(), QString(), QString(), QString()});
        v->addWidget(grid);
        digest = new QLineEdit(host.get());
        digest->setVisible(false);
        page = new PersonAccessPage(host.get(), grid, digest);
        page->currentYear = [] { return 2024; };
        page->personId = [] { return kPerson; };
        page->shortName = [] { return QStringLiteral("Иванов Иван"); };
        page->fullName = [] { return QStringLiteral("Иванов Иван Иванович"); };
        page->guestCard = [this] { return guestCard; };
        page->currentDigest = [this] { return vessar::people::AccessGridDigest(rows()); };
        page->showReport = [this](vessar::report::Report& r, const QString&) { printed = texts(r); };
    }
    void TearDown() override
    {
        host.reset();
        vessar::session::CloseMainConnections();
        vessar::session::state().workstation().WiegandKeyView = false;
    }
    vessar::db::Session& s() { return vessar::session::pFIBDatabase1(); }

    void load()
    {
        page->load(kPerson);
        digest->setText(vessar::people::AccessGridDigest(rows()));
    }
    // The grid as the card's save reads it.
    vessar::people::AccessGrid rows() const
    {
        vessar::people::AccessGrid g;
        g.year1 = grid->property("year1").toInt();
        g.year2 = grid->property("year2").toInt();
        g.wiegandView = vessar::session::state().workstation().WiegandKeyView;
        for (int r = 1; r <= grid->DataRowCount(); ++r)
            g.rows.push_back({grid->Cells(1, r), grid->Cells(2, r), grid->Cells(3, r), grid->Cells(4, r), grid->Cells(5, r),
                              grid->CellItalic(1, r), grid->Cells(6, r), grid->Cells(7, r)});
        return g;
    }
    // Row: number, key (with *bold* or /italic/), control, count, lines joined by "|".
    QStringList shown() const
    {
        QStringList out;
        for (int r = 1; r <= grid->DataRowCount(); ++r) {
            QString key = grid->Cells(1, r);
            if (grid->CellBold(1, r))
                key = u'*' + key + u'*';
            if (grid->CellItalic(1, r))
                key = u'/' + key + u'/';
            out << QStringList{grid->Cells(0, r), key, grid->Cells(2, r), grid->Cells(3, r),
                               SplitSchemeLines(grid->Cells(4, r)).join(u'|')}
                       .join(u' ');
        }
        return out;
    }
    QStringList schemes() const
    {
        QStringList out;
        for (int r = 1; r <= page->schemeGrid->DataRowCount(); ++r)
            out << page->schemeGrid->Cells(0, r) + u'/' + page->schemeGrid->Cells(1, r) + u'/' + page->schemeGrid->Cells(2, r);
        return out;
    }
    static QStringList texts(vessar::report::Report& r)
    {
        QStringList out;
        const auto prepared = vessar::report::PrepareReport(r);
        for (const auto& p : prepared.pages)
            for (const auto& o : p.objects)
                if (o.object->name.startsWith(QLatin1String("Memo")) && o.object->name != QLatin1String("Memo8"))
                    out << o.object->name + u'=' + o.text();
        return out;
    }

    std::unique_ptr<QWidget> host;
    vessar::ui::StringGrid* grid = nullptr;
    QLineEdit* digest = nullptr;
    PersonAccessPage* page = nullptr;
    bool guestCard = false;
    QStringList printed;
};

} // namespace

TEST(PersonAccessRules, StoredRowsReadByTheirYears)
{
    struct Case {
        int gyear1;
        qint64 graph1;
        int gyear2;
        qint64 graph2;
        QString now, next;
    } cases[] = {
        {2024, 11, 2025, 21, "11", "21"},
        {2023, 31, 2024, 12, "12", ""},    // stored last year: its second slot is this year's
        {2025, 21, 2024, 11, "11", "21"},  // slots the other way round
        {2024, 8888, 2025, 21, "8888", ""}, // "always" leaves next year empty
        {2024, 0, 2025, 0, "", ""},
        {2022, 5, 2023, 6, "", ""},
    };
    for (const Case& c : cases) {
        const auto [a, b] = SchedulesOfStoredRow(c.gyear1, c.graph1, c.gyear2, c.graph2, 2024);
        EXPECT_EQ(a, c.now) << c.gyear1 << ' ' << c.graph1;
        EXPECT_EQ(b, c.next) << c.gyear1 << ' ' << c.graph1;
    }
    // A name with ";" survives the line form.
    const SchemeLine odd{QStringLiteral("А;Б"), QStringLiteral("11"), QString(), QStringLiteral("7")};
    EXPECT_EQ(ParseSchemeLine(FormatSchemeLine(odd)), odd);
    EXPECT_EQ(FormatSchemeLine({QStringLiteral("Офис"), QStringLiteral("8888"), {}, QStringLiteral("501")}),
              QStringLiteral("Офис;8888 ; ;501"));
    // Shown keys: a key without a facility-card text is shown and read back in decimal.
    EXPECT_EQ(ShownKey(16777216, true), QStringLiteral("16777216"));
    EXPECT_EQ(ShownKey(65537, true), QStringLiteral("001-00001"));
    EXPECT_EQ(ShownKey(-1, false), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(KeyNumberOfShown(QStringLiteral("001-00001"), true), QStringLiteral("65537"));
    EXPECT_EQ(KeyNumberOfShown(QStringLiteral("123456789"), true), QStringLiteral("123456789"));
    EXPECT_EQ(KeyNumberOfShown(QStringLiteral("-1"), false), QStringLiteral("18446744073709551615"));
}

TEST_F(PersonAccessTest, LoadNumbersAccessesAndShowsEachKeyKind)
{
    load();
    EXPECT_EQ(shown(), (QStringList{
                           "1 *1000001*  2 Офис;11 ;21 ;501|Склад;12 ; ;502",
                           "2 1000003 1000009 1 Офис;8888 ; ;501",
                           "3 /1000004/  2 Склад;8888 ; ;502|Гостевая;8888 ; ;503",
                       }));
    EXPECT_EQ(page->choices.captions1,
              (QStringList{"[2024] Дневной", "[2024] Ночной", "[****] всегда"}));
    EXPECT_EQ(page->choices.captions2, (QStringList{"[2025] Дневной"}));
    EXPECT_EQ(schemes(), (QStringList{"Офис/[2024] Дневной/[2025] Дневной", "Склад/[2024] Ночной/"}));
    EXPECT_EQ(page->addSchemesButton->toolTip(), QStringLiteral("Добавить новую схему доступа для доступа №1"));

    // Saving what was loaded renumbers 1, 3, 4 as 1, 2, 3 and writes this year's schedules first.
    s().begin();
    vessar::people::WriteAccessesOfEditedPerson(s(), kPerson, QStringLiteral("Иванов Иван"), QDateTime(QDate(2024, 5, 1), QTime(9, 0)), rows());
    s().commit();
    QStringList stored;
    for (const auto& r : s().query(QStringLiteral("SELECT flag1,td,gyear1,graph1,gyear2,graph2 FROM fb_tdg ORDER BY flag1,td")).rows)
        stored << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                              r.value(4).toString(), r.value(5).toString()}
                      .join(u' ');
    EXPECT_EQ(stored, (QStringList{"1 501 2024 11 2025 21", "1 502 2024 12 2025 0", "2 501 2024 8888 2025 0"}));
    EXPECT_EQ(s().scalar(QStringLiteral("SELECT dn FROM fb_key WHERE id=1000003")).toInt(), 2);
}

// The schemes of one access come in the Russian order of their names: Latin first, then
// case-blind with Ё as Е, not the server's binary order.
TEST_F(PersonAccessTest, SchemesOfAnAccessInTheRussianOrder)
{
    const QStringList names = {"ель", "Zeta", "ёлочный", "Ёж", "Елка"};
    for (int i = 0; i < names.size(); ++i) {
        const Params p{{"id", 601 + i}, {"name", names[i]}};
        s().exec(QStringLiteral("INSERT INTO fb_odo (id,name,flag1,flag2) VALUES (:id,:name,0,0)"), p);
        s().exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) VALUES (1700000001002,:id,2024,8888,2025,8888,2)"),
                 Params{{"id", 601 + i}});
    }
    const QVector<PersonAccess> accesses = LoadPersonAccesses(s(), QStringLiteral("1700000001002"), 2024, false);
    ASSERT_EQ(accesses.size(), 1);
    QStringList shownNames;
    for (const QString& line : accesses[0].lines)
        shownNames << ParseSchemeLine(line).name;
    EXPECT_EQ(shownNames, QStringList({"Zeta", "Ёж", "Елка", "ёлочный", "ель"}));
}

TEST_F(PersonAccessTest, KeysTheViewCannotShowOrThatShareANumberKeepTheirAccess)
{
    vessar::session::state().workstation().WiegandKeyView = true;
    s().exec(QStringLiteral("UPDATE fb_key SET id=16777217 WHERE id=1000003"));
    s().exec(QStringLiteral("INSERT INTO fb_key (id,guid,dn,cid,flag3,flag2) VALUES (65537,1700000001001,3,0,0,0)"));
    load();
    QStringList keys;
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        keys << grid->Cells(0, r) + u':' + grid->Cells(1, r) + u':' + grid->Cells(6, r);
    // The later key takes access 3's schemes; the other one gets an access of its own.
    EXPECT_EQ(keys.join(u' '), QStringLiteral("1:015-16961:1000001 2:16777217:16777217 3:015-16964:1000004 4:001-00001:65537"));

    // An unchanged page saves nothing; a save of it anyway keeps every key with the person.
    EXPECT_EQ(digest->text(), vessar::people::AccessGridDigest(rows()));
    s().begin();
    vessar::people::WriteAccessesOfEditedPerson(s(), kPerson, QStringLiteral("Иванов Иван"), QDateTime(QDate(2024, 5, 1), QTime(9, 0)), rows());
    s().commit();
    EXPECT_EQ(s().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_key WHERE guid=1700000001001")).toInt(), 4);
    EXPECT_EQ(s().scalar(QStringLiteral("SELECT dn FROM fb_key WHERE id=16777217")).toInt(), 2);
    EXPECT_EQ(s().scalar(QStringLiteral("SELECT dn FROM fb_key WHERE id=65537")).toInt(), 4);

    // A facility-card text the view cannot read back stops the save instead of releasing the key.
    vessar::people::AccessGrid typed = rows();
    typed.rows[0].keyNumber.clear();
    typed.rows[0].key = QStringLiteral("015-99999");
    s().begin();
    EXPECT_THROW(vessar::people::WriteAccessesOfEditedPerson(s(), kPerson, QStringLiteral("Иванов Иван"),
                                                             QDateTime(QDate(2024, 5, 1), QTime(9, 0)), typed),
                 vessar::db::DbError);
    s().rollback();
    EXPECT_EQ(s().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_key WHERE guid=1700000001001")).toInt(), 4);
}

TEST_F(PersonAccessTest, EditsOfSchemesAndSchedules)
{
    load();
    const QString loaded = digest->text();
    // Looking at another access, or a picker closed without a pick, changes nothing.
    grid->SetRow(2);
    page->showAccessOdo(2);
    page->pickSchemes = [](const QVector<qint64>&) { return QVector<PickableScheme>{}; };
    page->onAddSchemes();
    EXPECT_EQ(vessar::people::AccessGridDigest(rows()), loaded);

    // "always" this year: next year is not editable; another schedule makes it editable again.
    EXPECT_FALSE(page->scheduleEditable(2, 1));
    page->onScheduleChosen(1, 1, 0);
    EXPECT_TRUE(page->scheduleEditable(2, 1));
    page->onScheduleChosen(2, 1, 0);
    EXPECT_EQ(SplitSchemeLines(grid->Cells(4, 2)), (QStringList{"Офис;11 ;21 ;501"}));
    page->onScheduleChosen(1, 1, 2);
    EXPECT_EQ(SplitSchemeLines(grid->Cells(4, 2)), (QStringList{"Офис;8888 ; ;501"}));
    EXPECT_EQ(schemes(), (QStringList{"Офис/[****] всегда/"}));

    // A click on a schedule cell drops its list down; a choice lands in the cell.
    host->show();
    const QRect cell = page->schemeGrid->visualRect(page->schemeGrid->model()->index(0, 1));
    QTest::mouseClick(page->schemeGrid->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    auto* editor = page->schemeGrid->viewport()->findChild<QComboBox*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->count(), 3);
    editor->activated(1);
    EXPECT_EQ(schemes(), (QStringList{"Офис/[2024] Ночной/"}));
    page->onScheduleChosen(1, 1, 2);

    // Picked schemes arrive "always" and sorted; detaching asks first.
    page->pickSchemes = [](const QVector<qint64>& held) {
        EXPECT_EQ(held, (QVector<qint64>{501}));
        return QVector<PickableScheme>{{502, QStringLiteral("Склад"), {}, {}, PickState::Free},
                                       {503, QStringLiteral("Гостевая"), {}, {}, PickState::Free}};
    };
    page->onAddSchemes();
    EXPECT_EQ(schemes(), (QStringList{"Гостевая/[****] всегда/", "Офис/[****] всегда/", "Склад/[****] всегда/"}));
    EXPECT_EQ(grid->Cells(3, 2), QStringLiteral("3"));
    vessar::ui::MessageScript script;
    script.answer(vessar::ui::Button::No);
    script.answer(vessar::ui::Button::Yes);
    page->schemeGrid->SetRow(1);
    page->onDetachScheme();
    EXPECT_EQ(grid->Cells(3, 2), QStringLiteral("3"));
    page->onDetachScheme();
    EXPECT_EQ(grid->Cells(3, 2), QStringLiteral("2"));
    EXPECT_EQ(script.lastText(),
              QStringLiteral("Вы действительно хотите открепить схему доступа \"Гостевая\" от доступа №2"));
    EXPECT_NE(vessar::people::AccessGridDigest(rows()), loaded);

    // A guest key's access refuses scheme edits and its schedules.
    grid->SetRow(3);
    page->showAccessOdo(3);
    EXPECT_FALSE(page->scheduleEditable(1, 1));
    page->onAddSchemes();
    EXPECT_EQ(script.lastText(), QStringLiteral("Для доступа с гостевым ключом редактирование схем доступа невозможно"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Предупреждение"));
}

TEST_F(PersonAccessTest, NewAccessesTakeTheirKeysSchemesOrTheDefault)
{
    page->loadListsOnly();
    EXPECT_FALSE(page->addSchemesButton->isEnabled());
    struct Case {
        bool guestCard;
        vessar::keys::PickedKey key;
        QString row;
    } cases[] = {
        // An employee's card: the employees' default scheme with this year's default schedule.
        {false, {QStringLiteral("1000007"), vessar::keys::KeyType::Normal}, "1 1000007  1 Офис;11 ; ;501"},
        // A guest's card, whatever row the table shows: the guests' scheme and schedule.
        {true, {QStringLiteral("1000008"), vessar::keys::KeyType::System}, "2 *1000008*  1 Гостевая;12 ; ;503"},
        // A guest key brings its own schemes, each "always", and no default.
        {false, {QStringLiteral("1000004"), vessar::keys::KeyType::Guest}, "3 /1000004/  2 Склад;8888 ; ;502|Гостевая;8888 ; ;503"},
    };
    QList<qint64> lastExcluded;
    page->pickKey = [&](const QList<qint64>& excluded, const QString&) -> std::optional<vessar::keys::PickedKey> {
        lastExcluded = excluded;
        for (const Case& c : cases)
            if (!excluded.contains(c.key.text.toLongLong()) && c.guestCard == guestCard)
                return c.key;
        return std::nullopt;
    };
    for (const Case& c : cases) {
        guestCard = c.guestCard;
        page->onAddAccess();
        EXPECT_EQ(shown().back(), c.row);
    }
    EXPECT_EQ(lastExcluded, (QList<qint64>{1000007, 1000008}));
    // The default scheme counts as a change for the save (nothing was loaded).
    EXPECT_TRUE(grid->Cells(5, 1).isEmpty());

    // Picking a normal key over the guest key keeps its lines as ordinary schemes.
    page->pickKey = [](const QList<qint64>&, const QString&) {
        return std::optional<vessar::keys::PickedKey>({QStringLiteral("1000009"), vessar::keys::KeyType::Normal});
    };
    QMenu* menu = page->prepareKeyMenu(1, 3);
    ASSERT_EQ(menu, page->keyMenu);
    EXPECT_EQ(page->changeKeyItem->text(), QStringLiteral("Изменить ключ"));
    EXPECT_TRUE(page->prepareKeyMenu(2, 3) == page->controlMenu && !page->changeControlItem->isEnabled());
    page->onPickKey();
    EXPECT_EQ(shown().back(), QStringLiteral("3 1000009  2 Склад;8888 ; ;502|Гостевая;8888 ; ;503"));

    // Detaching asks with the person's name; the others keep their numbers.
    vessar::ui::MessageScript script;
    script.answer(vessar::ui::Button::Yes);
    grid->SetRow(1);
    page->onDetachAccess();
    EXPECT_EQ(script.lastText(), QStringLiteral("Вы действительно хотите открепить доступ №1 от пользователя \"Иванов Иван\"?"));
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("2"));
}

TEST_F(PersonAccessTest, PrintsListAccessesAndKeysByController)
{
    load();
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        host->resize(1100, 380);
        host->show();
        host->grab().save(dir + QStringLiteral("/person_access_page.png"));
        page->showReport = [dir](vessar::report::Report& r, const QString&) {
            vessar::report::RenderPageImage(vessar::report::PrepareReport(r), 0, 110).save(dir + QStringLiteral("/access_list_print.png"));
        };
        page->onPrintAccessList();
        page->showReport = [this](vessar::report::Report& r, const QString&) { printed = texts(r); };
    }
    page->onPrintAccessList();
    EXPECT_EQ(printed, (QStringList{
                           "Memo9=Список доступов для пользователя", "Memo2=Иванов Иван Иванович",
                           "Memo3=Доступ №1", "Memo5=Ключ:", "Memo6=1000001", "Memo7=Контрольный ключ:", "Memo4=",
                           "Memo11=Схема доступа", "Memo10=График на текущий год", "Memo12=График на следующий год",
                           "Memo15=Офис", "Memo13=[2024] Дневной", "Memo14=[2025] Дневной",
                           "Memo15=Склад", "Memo13=[2024] Ночной", "Memo14=",
                           "Memo3=Доступ №2", "Memo5=Ключ:", "Memo6=1000003", "Memo7=Контрольный ключ:", "Memo4=1000009",
                           "Memo11=Схема доступа", "Memo10=График на текущий год", "Memo12=График на следующий год",
                           "Memo15=Офис", "Memo13=[****] всегда", "Memo14=",
                           "Memo3=Доступ №3", "Memo5=Ключ:", "Memo6=1000004", "Memo7=Контрольный ключ:", "Memo4=",
                           "Memo11=Схема доступа", "Memo10=График на текущий год", "Memo12=График на следующий год",
                           "Memo15=Склад", "Memo13=[****] всегда", "Memo14=",
                           "Memo15=Гостевая", "Memo13=[****] всегда", "Memo14=",
                           "Memo1=Страница 1 из 1",
                       }));
    page->onPrintControllerKeys();
    // Keys reach a controller through the schemes stored under their own access number (a stored
    // access number 0 is access 1, as on the page).
    EXPECT_EQ(printed, (QStringList{"Memo9=Список ключей с разбивкой по контроллерам для пользователя",
                                    "Memo2=Иванов Иван Иванович", "Memo3=Вход (00:00:3C:00:00:01)", "Memo15=1000001",
                                    "Memo15=1000003", "Memo15=1000004", "Memo3=Склад (00:00:3C:00:00:02)", "Memo15=1000001",
                                    "Memo1=Страница 1 из 1"}));

    // An edited page prints nothing until it is saved or reloaded.
    printed.clear();
    vessar::ui::MessageScript script;
    page->onClearKey();
    page->onPrintAccessList();
    page->onPrintControllerKeys();
    EXPECT_TRUE(printed.isEmpty());
    ASSERT_EQ(script.records().size(), 2u);
    EXPECT_EQ(script.records().front().text,
              QStringLiteral("Доступ был изменён. Перед печатью списка необходимо сохранить или отменить изменения."));
}
