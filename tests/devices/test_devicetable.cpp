// The devices table and its search on prepared controllers: who sees which rows, the cells the
// property pages read, the search by name and id with its stepping.
#include "devicefixture.h"

#include "devices/controllerpagerules.h"
#include "devices/devicetable.h"
#include "devices/ui/devicepropertypager.h"
#include "platform/ui/grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace vessar::devices;
using devicetest::DevicesDb;
namespace ui = vessar::ui;

namespace {

// Puts known controllers into the database and compares what the panel, the search and the choice
// lists make of them. The usual order is to store the controllers, set the operator's type and
// limits, and then call FillDeviceTable, which applies those limits to the rows it shows. Timer
// slots are called directly, so the tests need not wait for the search or page delays.
class DeviceTable : public DevicesDb {
protected:
    // The names run in alphabetical order together with the ids, so the expected rows can be
    // listed by id. "3B" occurs in the ids of the third and fifth controllers, and in lower case
    // in the fifth one's name.
    void fiveControllers()
    {
        controller({.id = "00113A000001", .name = "Альфа"});
        controller({.id = "00113A000002", .name = "Бета", .stat = 7});
        controller({.id = "00113B000003", .name = "Гамма", .stat = 2});
        controller({.id = "00113C000004", .name = "Дельта", .stat = 3});
        controller({.id = "0011CA3B0005", .name = "Эпсилон \"3b\"", .stat = 5});
    }
    // Starts at row 1 because row 0 is the header. The ids keep the colon form and the order on
    // screen, so comparing the lists checks the sorting as well as the set of rows.
    QStringList shownIds(const DevicesSectionPanel& p) const
    {
        QStringList ids;
        for (int r = 1; r < p.grid->RowCount(); ++r)
            ids << p.grid->Cells(ColMac, r);
        return ids;
    }
};

} // namespace

TEST_F(DeviceTable, OperatorSeesOnlyTheControllersTheLimitsAllow)
{
    fiveControllers();
    struct Case {
        const char* what;
        int type;
        QString allowed;
        QStringList observer;
        QStringList rows;
    };
    // An empty allowed list sets no limit, while a filled one names the rows to keep. The
    // observer's list works the other way and hides what it names. In the third case the first
    // list hides 00113A000001 and 0011CA3B0005; the second list has no effect, so 00113B000003
    // stays and three rows are left.
    const Case cases[] = {
        {"no limits", 1, {}, {}, {"00:11:3A:00:00:01", "00:11:3A:00:00:02", "00:11:3B:00:00:03", "00:11:3C:00:00:04", "00:11:CA:3B:00:05"}},
        {"two of five allowed", 2, "00113A000002,00113C000004,", {}, {"00:11:3A:00:00:02", "00:11:3C:00:00:04"}},
        {"observer's first list", 3, {}, {"B,00113A000001,0011CA3B0005,", "B,00113B000003,"},
         {"00:11:3A:00:00:02", "00:11:3B:00:00:03", "00:11:3C:00:00:04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        operatorIs(c.type, c.allowed, c.observer);
        DevicesSectionPanel& p = shownPanel();
        p.FillDeviceTable(QString(), false);
        EXPECT_EQ(shownIds(p), c.rows);
        // The footer counts the rows this operator sees, not the stored ones: the second case must
        // give <b>2</b> although five controllers exist.
        EXPECT_TRUE(p.footer->text().contains(QStringLiteral("<b>%1</b>").arg(c.rows.size()))) << p.footer->text().toStdString();
        EXPECT_TRUE(p.pollTimer->isActive());
    }
}

TEST_F(DeviceTable, NothingVisibleGivesTheEmptyStateByOperatorType)
{
    fiveControllers();
    // This id belongs to none of the five controllers. The list therefore allows nothing, unlike
    // an empty list, which would allow everything.
    operatorIs(1, QStringLiteral("FFFFFFFFFFFF,"));
    DevicesSectionPanel& p = shownPanel();
    // The requested controller exists but is hidden, so asking for it must not bring its row back.
    // With no row to select, the pages timer stays off even though the second argument is true.
    p.FillDeviceTable(QStringLiteral("00113A000001"), true);
    EXPECT_EQ(p.grid->DataRowCount(), 0);
    EXPECT_TRUE(p.footer->text().contains(QStringLiteral("<b>0</b>")));
    EXPECT_TRUE(p.pager->isVisible());
    EXPECT_EQ(p.pager->currentIndex(), static_cast<int>(DevicePage::Add));
    EXPECT_FALSE(p.pager->isTabEnabled(1));
    EXPECT_FALSE(p.pagesTimer->isActive());

    // Type 1 is left on the page for adding a controller; type 2 gets no pager at all for the same
    // empty table.
    operatorIs(2, QStringLiteral("FFFFFFFFFFFF,"));
    p.FillDeviceTable(QString(), true);
    EXPECT_FALSE(p.pager->isVisible());
}

TEST_F(DeviceTable, SelectionFollowsTheFocusIdUnlessItIsHidden)
{
    fiveControllers();
    operatorIs(2, QStringLiteral("00113A000001,00113B000003,00113C000004,"));
    DevicesSectionPanel& p = shownPanel();
    // Three rows are allowed, so the requested controller is in row 3. With true as the second
    // argument the fill also starts the timer that loads the pages; with false, as below, the
    // selection is set and the timer stays off.
    p.FillDeviceTable(QStringLiteral("00113C000004"), true);
    EXPECT_EQ(p.grid->Cells(ColMac, p.grid->Row()), QStringLiteral("00:11:3C:00:00:04"));
    EXPECT_TRUE(p.controllerChosen());
    EXPECT_TRUE(p.pagesTimer->isActive());
    EXPECT_EQ(p.pager->currentIndex(), static_cast<int>(DevicePage::Mode));

    // A controller hidden from the operator: the first row.
    p.FillDeviceTable(QStringLiteral("00113A000002"), false);
    EXPECT_EQ(p.grid->Row(), 1);
    EXPECT_FALSE(p.pagesTimer->isActive());

    // The pages follow the selection 200 ms after the last move.
    p.grid->SetRow(2);
    EXPECT_TRUE(p.pagesTimer->isActive());
    p.onPagesTimer();
    EXPECT_EQ(p.pager->shownId(), QStringLiteral("00113B000003"));
    EXPECT_EQ(p.pager->macLabels[0]->text(), QStringLiteral("00:11:3B:00:00:03"));
}

TEST_F(DeviceTable, RowCellsCarryTheStateTextAndTheSettingsInTheirColumns)
{
    controller({.id = "00113A000002", .name = "Бета", .stat = 7, .vtype = 4});
    // The update has no where clause because the test stores a single controller.
    d().exec(QStringLiteral("update fb_dvs set ip='C0A80001', tdf=null, asec='AB', cfr_port2=8080, rfid='R1'"));
    DevicesSectionPanel& p = shownPanel();
    p.FillDeviceTable(QString(), false);
    ASSERT_EQ(p.grid->DataRowCount(), 1);
    const QStringList cells = p.grid->RowCells(1);
    // This check stops the test on a wrong column count, since the fixed indexes below could
    // otherwise run past the end of the list.
    ASSERT_EQ(cells.size(), kDeviceTableColumns);
    EXPECT_EQ(cells[ColState], QString()); // stat 7 has no text
    EXPECT_EQ(cells[ColType], QStringLiteral("4"));
    EXPECT_EQ(cells[14], QStringLiteral("C0A80001")); // ip
    EXPECT_EQ(cells[32], QStringLiteral("R1"));       // rfid
    EXPECT_EQ(cells[38], QStringLiteral("0"));        // an empty TDF is written as 0
    EXPECT_EQ(cells[ColInputs], QString());
    EXPECT_EQ(cells[44], QStringLiteral("AB"));
    EXPECT_EQ(cells[48], QStringLiteral("8080"));
    // Hidden columns are still filled: column 48 is hidden here, yet it held 8080 above. The
    // property pages depend on such cells, so hiding a column must not empty it.
    for (int c : {0, 1, 2, 3, 42})
        EXPECT_FALSE(p.grid->IsHiddenColumn(c)) << c;
    for (int c : {4, 41, 43, 48})
        EXPECT_TRUE(p.grid->IsHiddenColumn(c)) << c;
}

TEST_F(DeviceTable, SearchMatchesNamesAndIdsWithTheTextBound)
{
    fiveControllers();
    // The quote in this name makes sure the search text reaches the query as a value and cannot
    // end a string in it.
    controller({.id = "00113A000009", .name = "O'Brien's gate"});
    struct Case {
        const char* text;
        QStringList ids;
    };
    // "3B" finds 00113B000003 by its id alone, as its name has no such text. A percent sign taken
    // as a wildcard would return every controller, and so would the OR text if it were run as SQL;
    // both must find nothing. Empty text also gives no hits rather than the whole table.
    const Case cases[] = {
        {"3B", {"00113B000003", "0011CA3B0005"}},  // ids, and a name with "3b" in either case
        {" o'brien ", {"00113A000009"}},           // a quote, trimmed, case ignored
        {"%", {}},                                  // no wildcard of the operator's text
        {"' OR 1=1 --", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchControllers(d(), QString::fromUtf8(c.text)), c.ids) << c.text;

    // The search keeps to the operator's limits: of the two hits for "3B" above, just the allowed
    // one is returned.
    operatorIs(2, QStringLiteral("0011CA3B0005,"));
    EXPECT_EQ(SearchControllers(d(), QStringLiteral("3B")), QStringList{QStringLiteral("0011CA3B0005")});
}

// The table and the search hits come in the Russian reader's order of the names, whatever order
// the rows were stored in: letter case ignored, Ё among the Е.
TEST_F(DeviceTable, TableSearchAndFireAlarmListFollowTheRussianOrderOfNames)
{
    // Ids and names are in different orders here, so a list sorted by id would fail. Each name
    // contains "3B", which lets one search return all seven and be compared with the same expected
    // order. With Ё read as Е, "Ёж 3B" comes before "Ежевика 3B" because the space sorts ahead of
    // the letter, and ёлка comes before ель because к precedes ь.
    controller({.id = "00113A000001", .name = "ёлка 3B"});
    controller({.id = "00113A000002", .name = "Ящик 3B"});
    controller({.id = "00113A000003", .name = "ель 3B"});
    controller({.id = "00113A000004", .name = "Ежевика 3B"});
    controller({.id = "00113A000005", .name = "альфа 3B"});
    controller({.id = "00113A000006", .name = "Zeta 3B"});
    controller({.id = "00113A000007", .name = "Ёж 3B"});
    // Zeta, альфа, Ёж, Ежевика, ёлка, ель, Ящик.
    const QStringList order = {"00113A000006", "00113A000005", "00113A000007", "00113A000004",
                               "00113A000001", "00113A000003", "00113A000002"};
    DevicesSectionPanel& p = shownPanel();
    p.FillDeviceTable(QString(), false);
    QStringList shown = shownIds(p);
    // The table shows ids with colons; they are removed so that the same expected list serves the
    // table, the search and the fire-alarm candidates.
    for (QString& id : shown)
        id.remove(QLatin1Char(':'));
    EXPECT_EQ(shown, order);
    EXPECT_EQ(SearchControllers(d(), QStringLiteral("3b")), order);
    // The fire-alarm list of a 3B controller on its pages, in the same order.
    QStringList candidates;
    // The asking controller is not among the seven stored ones, so all of them are expected as
    // candidates.
    for (const FireAlarmCandidate& c : FireAlarmCandidates(d(), QStringLiteral("00113B000099")))
        candidates << c.id;
    EXPECT_EQ(candidates, order);
}

TEST(DeviceSearchSteps, NextAndPreviousWrapAround)
{
    // Without hits a step returns an empty string and the counter is blank, so a caller may step
    // before any search has run.
    ControllerSearch s;
    EXPECT_EQ(s.next(), QString());
    EXPECT_EQ(s.counterText(), QString());
    s.setHits({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(s.counterText(), QStringLiteral("1 из 3"));
    // setHits already stands on A, so the first step back wraps to C and the next step forward
    // wraps to A again. The last four steps go A, B, C, A, which brings the counter back to the
    // first of three.
    const std::pair<bool, const char*> steps[] = {{false, "C"}, {true, "A"}, {true, "B"}, {true, "C"}, {true, "A"}};
    for (const auto& [forward, want] : steps)
        EXPECT_EQ(forward ? s.next() : s.previous(), QString::fromLatin1(want));
    EXPECT_EQ(s.counterText(), QStringLiteral("1 из 3"));
}

TEST_F(DeviceTable, SearchBarShowsHitsInTheTableAndRedForNone)
{
    fiveControllers();
    DevicesSectionPanel& p = shownPanel();
    p.FillDeviceTable(QString(), false);

    p.searchEdit->setText(QStringLiteral("3b"));
    // A successful search selects its first hit at once, without a press of the next button. The
    // hits are rows 3 and 5, so the second press of next wraps from row 5 to row 3.
    p.onSearchTick();
    EXPECT_EQ(p.searchHits->count(), 2);
    EXPECT_TRUE(p.searchNextButton->isEnabled());
    EXPECT_EQ(p.searchCounter->text(), QStringLiteral("1 из 2"));
    EXPECT_EQ(p.grid->Cells(ColMac, p.grid->Row()), QStringLiteral("00:11:3B:00:00:03"));
    p.onSearchNext();
    EXPECT_EQ(p.grid->Cells(ColMac, p.grid->Row()), QStringLiteral("00:11:CA:3B:00:05"));
    p.onSearchNext();
    EXPECT_EQ(p.grid->Cells(ColMac, p.grid->Row()), QStringLiteral("00:11:3B:00:00:03"));
    EXPECT_EQ(p.searchCounter->text(), QStringLiteral("1 из 2"));

    p.searchEdit->setText(QStringLiteral("нет такого"));
    p.onSearchTick();
    EXPECT_TRUE(p.searchFailed());
    EXPECT_EQ(p.searchEdit->palette().color(QPalette::Base), QColor(255, 127, 128));
    EXPECT_FALSE(p.searchNextButton->isEnabled());
    EXPECT_FALSE(p.searchPrevButton->isEnabled());
    EXPECT_EQ(p.searchCounter->text(), QString());

    // Switching the view resets the search.
    p.searchEdit->setText(QStringLiteral("3b"));
    p.onSearchTick();
    // Switching to the tree must drop the hits along with the text; otherwise the next button
    // would stay enabled for a search that is no longer shown.
    p.viewSwitchButton->setChecked(true);
    EXPECT_EQ(p.searchEdit->text(), QString());
    EXPECT_TRUE(p.search().hits().isEmpty());
    EXPECT_FALSE(p.searchNextButton->isEnabled());
}

TEST_F(DeviceTable, ChoiceListsOfCamerasAndReadersKeepIdsBesideNames)
{
    // Both tables are emptied first because the expected lists are exact and leftover rows would
    // show up in them.
    d().exec(QStringLiteral("delete from trassir_cams"));
    d().exec(QStringLiteral("delete from smartec_rds"));
    d().exec(QStringLiteral("insert into trassir_cams (id,name,server) values (7,'Вход','srv1')"));
    d().exec(QStringLiteral("insert into smartec_rds (id,name) values (12,'Б-считыватель')"));
    d().exec(QStringLiteral("insert into smartec_rds (id,name) values (11,'А-считыватель')"));
    // Names and ids are parallel lists: the id of names[i] is ids[i]. Entry 0 is the unassigned
    // choice with id 0, so both lists always start with it. The camera's caption puts its server
    // in brackets before the name.
    const ChoiceList cams = LoadTrassirCameraList(d());
    EXPECT_EQ(cams.names, (QStringList{QStringLiteral("не назначена"), QStringLiteral("[srv1] Вход")}));
    EXPECT_EQ(cams.ids, (QStringList{QStringLiteral("0"), QStringLiteral("7")}));
    // Б is stored first but listed after А, and the ids must follow their names into the new
    // order.
    const ChoiceList readers = LoadFingerprintReaderList(d());
    EXPECT_EQ(readers.names, (QStringList{QStringLiteral("не назначен"), QStringLiteral("А-считыватель"), QStringLiteral("Б-считыватель")}));
    EXPECT_EQ(readers.ids, (QStringList{QStringLiteral("0"), QStringLiteral("11"), QStringLiteral("12")}));
}

TEST_F(DeviceTable, OperatorTypeDecidesThePagesAndTheToolbar)
{
    controller({.id = "00113A000001"});
    struct Case {
        int type;
        QString set;
        QList<int> tabs;      // visible pager tabs
        bool pager;           // pager shown after filling
        bool toolbar;
        bool fullLoadAll;
        bool videoModules = true; // both video systems switched on
        bool readerModule = true; // the fingerprint readers switched on
    };
    // The last two fields default to true, so shorter rows have both module kinds on. Turning
    // video off removes tabs 4 and 6; turning the readers off removes tab 5. Type 2 has tabs 2 and
    // 3 with or without the readers. For type 3, the set "1" hides the pager and toolbar as a
    // whole while tab 2 itself stays marked visible.
    const Case cases[] = {
        {1, {}, {0, 1, 2, 3, 4, 5, 6, 7}, true, true, true},
        // Without the video modules their two pages go.
        {1, {}, {0, 1, 2, 3, 5, 7}, true, true, true, false},
        // Without the reader module its binding page goes; operator type 2 never had it.
        {1, {}, {0, 1, 2, 3, 4, 6, 7}, true, true, true, true, false},
        {2, {}, {2, 3}, true, true, true, true, false},
        {2, {}, {2, 3}, true, true, true},
        {3, {}, {2}, true, true, false},
        {3, QStringLiteral("1"), {2}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        operatorIs(c.type);
        vessar::session::state().setOperatorSet(c.set);
        // Each round sets all three switches, so no case inherits the modules of the one before
        // it.
        vessar::session::state().workstation().ModuleLinia = c.videoModules;
        vessar::session::state().workstation().ModuleTrassir = c.videoModules;
        vessar::session::state().workstation().ModuleSmartec = c.readerModule;
        DevicesSectionPanel& p = shownPanel();
        p.FillDeviceTable(QString(), true);
        QList<int> tabs;
        for (int i = 0; i < p.pager->count(); ++i)
            if (p.pager->isTabVisible(i))
                tabs << i;
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(p.pager->isVisible(), c.pager);
        EXPECT_EQ(p.toolBar->isVisible(), c.toolbar);
        EXPECT_EQ(p.allFullLoadButton->isEnabled(), c.fullLoadAll);
    }
    // The workstation settings are global, so the modules are switched off again for the tests
    // that follow.
    vessar::session::state().workstation().ModuleLinia = false;
    vessar::session::state().workstation().ModuleTrassir = false;
    vessar::session::state().workstation().ModuleSmartec = false;
}
