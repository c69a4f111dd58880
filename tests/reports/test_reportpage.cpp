// The report page: the input contract and its messages, the statement builder, the lists and
// their ticks, the report list's enable table, and runs of a builder (preview, failure).
#include "weekfixture.h"

#include "mainwindow/ui/busyanimation.h"
#include "mainwindow/ui/progresswaitpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/report/ui/previewdialog.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"
#include "reports/passquery.h"
#include "reports/presencetimereport.h"
#include "reports/reportcontrols.h"
#include "reports/reportdispatcher.h"
#include "reports/reportselection.h"
#include "reports/ui/reportpagepanel.h"
#include "reports/ui/reportrun.h"
#include "reports/ui/reportsregister.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/dblinkproxy.h"
#include "support/linkfixture.h"
#include "support/liveprobe.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>

using namespace vessar::reports;
using namespace weekfixture;

namespace {

QStringList personRow(const char* id, bool ticked)
{
    QStringList r(PeopleColumnCount);
    r[PeopleId] = QString::fromLatin1(id);
    r[PeopleTick] = ticked ? QStringLiteral("+") : QString();
    return r;
}

QStringList controllerRow(const QString& id, bool ticked)
{
    QStringList r(ControllerColumnCount);
    r[ControllerId] = id;
    r[ControllerTick] = ticked ? QStringLiteral("+") : QString();
    return r;
}

ReportPageInput input(QDate sd, const char* sh, const char* sm, QDate ed, const char* eh, const char* em, bool people,
                      bool controllers)
{
    ReportPageInput in;
    in.period = {sd, QString::fromLatin1(sh), QString::fromLatin1(sm), ed, QString::fromLatin1(eh), QString::fromLatin1(em)};
    in.peopleRows = {personRow("1", false), personRow("2", people), personRow("3", people)};
    in.controllerRows = {controllerRow("A", controllers), controllerRow("B", false)};
    return in;
}

} // namespace

TEST(ReportContract, OrderOfTheChecksAndTheirMessages)
{
    const QDate d(2024, 3, 4), next(2024, 3, 5);
    const QString order = QString::fromUtf8(kPeriodOrderText), people = QString::fromUtf8(kNoPeopleText),
                  ctrls = QString::fromUtf8(kNoControllersText);
    struct Case {
        const char* what;
        ReportPageInput in;
        QString error;
    };
    const Case cases[] = {
        {"start date after end date, whatever the hours", input(next, "0", "00", d, "23", "59", true, true), order},
        {"same date, 10:00 to 9:59", input(d, "10", "00", d, "9", "59", true, true), order},
        {"same date and hour, minutes compared", input(d, "10", "30", d, "10", "29", true, true), order},
        {"10:00 to 10:00 is accepted", input(d, "10", "00", d, "10", "00", true, true), QString()},
        {"the period comes before the people", input(next, "0", "00", d, "23", "59", false, false), order},
        {"no people and no controllers: the people first", input(d, "0", "00", d, "23", "59", false, false), people},
        {"no controllers", input(d, "0", "00", d, "23", "59", true, false), ctrls},
        {"an empty edit reads as 0", input(d, "", "", d, "", "", true, true), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckReportSelection(c.in).error, c.error) << c.what;

    const SelectionCheck ok = CheckReportSelection(input(d, "7", "5", next, "", "9", true, true));
    ASSERT_TRUE(ok.selection);
    const ReportSelection& s = *ok.selection;
    EXPECT_EQ(s.period.startHour, "07");
    EXPECT_EQ(s.period.startMinute, "05");
    EXPECT_EQ(s.period.endHour, "00"); // empty: read as "00" and written back so
    EXPECT_EQ(s.period.endMinute, "09");
    EXPECT_EQ(s.start, QDateTime(d, QTime(7, 5, 0)));
    EXPECT_EQ(s.end, QDateTime(next, QTime(0, 9, 59)));
    ASSERT_EQ(s.people.size(), 2);
    EXPECT_EQ(s.people[0].idText(), "2"); // list order
    EXPECT_EQ(s.people[0].row, 2);         // the unticked first row counts for the progress
    EXPECT_EQ(s.controllerIds, QStringList({"A"}));
    EXPECT_EQ(s.peopleRows, 3);
    EXPECT_EQ(s.periodLine(), "период c 04.03.2024 07:05 по 05.03.2024 00:09");
}

TEST(ReportStatement, OneStatementForEveryPassQuery)
{
    ReportSelection s;
    s.start = QDateTime(QDate(2024, 3, 4), QTime(0, 0));
    s.end = QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59));
    s.controllerIds = {"0000000000A1", "O'X"};
    const PassStatement one = BuildPassStatement(PassQuery{}, s, {});
    EXPECT_EQ(one.sql,
              "SELECT a.dt,a.evn,a.evnh,a.uid,a.dvs,c.name,c.vor FROM fb_evn a left join fb_dvs c  on (a.dvs=c.id) "
              "WHERE a.dt>=:st AND a.dt<=:et AND a.usr=:usr AND a.dvs in (:k0,:k1) AND a.evnh=0 AND (a.evn=5 or a.evn=3) "
              "ORDER BY 1, 2");
    EXPECT_FALSE(one.sql.contains("O'X"));

    // Archives: a branch each, quoted; a name of any other form never reaches the text.
    const PassStatement arch =
        BuildPassStatement(PassQuery{}, s, {"ARCH_FB_EVN_20240101000000", "ARCH_FB_EVN_1; DROP TABLE FB_USR"});
    EXPECT_EQ(arch.branches, 2);
    EXPECT_TRUE(arch.sql.contains(" UNION SELECT a.dt,a.evn,a.evnh,a.uid,a.dvs,c.name,c.vor FROM \"ARCH_FB_EVN_20240101000000\" a "
                                  "left join fb_dvs c  on (a.dvs=c.id) WHERE a.dt>=:st1 AND a.dt<=:et1 AND a.usr=:usr1 "
                                  "AND a.dvs in (:k0_1,:k1_1)"))
        << arch.sql.toStdString();
    EXPECT_FALSE(arch.sql.contains("DROP"));
    EXPECT_TRUE(arch.sql.endsWith(" ORDER BY 1, 2"));

    PassQuery any;
    any.person = PersonScope::Any;
    any.events = QString::fromLatin1(kStrictEntryCondition);
    any.orderBy = QStringLiteral("5, 1");
    const PassStatement strict = BuildPassStatement(any, s, {});
    EXPECT_TRUE(strict.sql.contains("a.usr>0 AND a.dvs in (:k0,:k1) AND a.evnh=0 and ((c.vor=1 and a.evn=3) or (c.vor=2 and a.evn=5)) ORDER BY 5, 1"));

    // Past the bound limit the condition goes and the reader filters.
    for (int i = 0; i < kMaxBoundControllers; ++i)
        s.controllerIds << QStringLiteral("%1").arg(i, 12, 16, QLatin1Char('0'));
    const PassStatement many = BuildPassStatement(PassQuery{}, s, {});
    EXPECT_FALSE(many.controllersBound);
    EXPECT_FALSE(many.sql.contains("a.dvs in"));
    EXPECT_TRUE(many.keepsRow({QVariant(), 3, 0, QString(), QStringLiteral("0000000000A1")}));
    EXPECT_FALSE(many.keepsRow({QVariant(), 3, 0, QString(), QStringLiteral("FFFFFFFFFFFF")}));

    EXPECT_TRUE(PassIsEntry(3, 1));
    EXPECT_TRUE(PassIsEntry(3, 0));
    EXPECT_FALSE(PassIsEntry(5, 1));
    EXPECT_TRUE(PassIsEntry(5, 2));
    EXPECT_FALSE(PassIsEntry(3, 2));
}

class ReportPageWeek : public WeekSuite {
protected:
    void SetUp() override
    {
        WeekSuite::SetUp();
        RegisterPresenceTimeReport(); // as the section's registration does
        script = std::make_unique<vessar::ui::MessageScript>();
        page = std::make_unique<ReportPagePanel>();
        page->resize(1300, 800);
        page->show();
        page->OpenSection();
    }
    void TearDown() override
    {
        page.reset();
        script.reset();
    }
    QStringList column(vessar::ui::StringGrid* g, int col) const
    {
        QStringList out;
        for (int r = 1; r < g->RowCount(); ++r)
            out << g->Cells(col, r);
        return out;
    }
    void setWeek()
    {
        page->startDate->setDate(kMonday);
        page->endDate->setDate(kSunday);
    }
    void tickController(const QString& id)
    {
        const int row = page->controllerGrid->FindRow(ControllerId, id);
        page->controllerGrid->SetCheckBoxState(0, row, true);
        emit page->controllerGrid->checkBoxToggled(0, row, true);
    }
    std::unique_ptr<vessar::ui::MessageScript> script;
    std::unique_ptr<ReportPagePanel> page;
};

// Passes stamped within a second keep their fraction: a period's end counts its last second whole,
// whole days read to just before the midnight after the end date, and nothing beyond either bound.
class PassBounds : public WeekSuite {};

TEST_F(PassBounds, FractionsOfASecondOnBothBoundsOfAPeriod)
{
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    const qint64 person = 1810000000099;
    const QDate day(2024, 5, 15);
    qint64 id = 1810000090001;
    const auto pass = [&](const QDate& d, const QTime& t) {
        db.exec(QStringLiteral("INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, IDH, USR, EKEY, EKEYH) VALUES "
                               "(:id, :dt, :dvs, 3, 0, '000000000001', 0, :usr, 1, '')"),
                {{"id", id++}, {"dt", QDateTime(d, t)}, {"dvs", kCtrlA}, {"usr", person}});
    };
    const auto read = [&](const PassQuery& q, const ReportSelection& s) {
        PassStatement st = BuildPassStatement(q, s, {});
        st.setPerson(person);
        QList<QDateTime> out;
        for (const PassRow& p : ReadPasses(db, st))
            out << p.dt;
        return out;
    };
    ReportSelection s;
    s.controllerIds = {kCtrlA};

    // A period from 08:00 to 17:00 (its end second 17:00:59).
    const QList<QTime> inside{QTime(8, 0, 0, 1), QTime(8, 0, 0, 500), QTime(8, 0, 0, 999),
                              QTime(17, 0, 59, 1), QTime(17, 0, 59, 500), QTime(17, 0, 59, 999)};
    pass(day, QTime(7, 59, 59, 999));
    for (const QTime& t : inside)
        pass(day, t);
    pass(day, QTime(17, 1, 0));
    s.start = QDateTime(day, QTime(8, 0));
    s.end = QDateTime(day, QTime(17, 0, 59));
    QList<QDateTime> expected;
    for (const QTime& t : inside)
        expected << QDateTime(day, t);
    EXPECT_EQ(read(PassQuery{}, s), expected);

    // Whole days from the 16th to the 17th, whatever the times of the selection.
    const QDate next = day.addDays(1), last = day.addDays(2);
    const QList<QDateTime> wholeInside{QDateTime(next, QTime(0, 0, 0, 1)), QDateTime(last, QTime(23, 59, 59, 1)),
                                       QDateTime(last, QTime(23, 59, 59, 500)),
                                       QDateTime(last, QTime(23, 59, 59, 999))};
    pass(day, QTime(23, 59, 59, 999));
    for (const QDateTime& at : wholeInside)
        pass(at.date(), at.time());
    pass(last.addDays(1), QTime(0, 0));
    PassQuery whole;
    whole.wholeDays = true;
    s.start = QDateTime(next, QTime(12, 0));
    s.end = QDateTime(last, QTime(10, 0, 59));
    EXPECT_EQ(read(whole, s), wholeInside);
    db.exec(QStringLiteral("DELETE FROM FB_EVN WHERE USR=:u"), {{"u", person}});
}

TEST_F(ReportPageWeek, TheListsOfTheSection)
{
    EXPECT_EQ(column(page->peopleGrid, PeopleTabNumber), QStringList({"001", "002", "003", "004", "005", "006"}));
    EXPECT_EQ(page->peopleGrid->Cells(PeopleDepartment, 1), "Цех");
    EXPECT_EQ(page->peopleCount->text(), "(0)");
    // The scheme without controllers is not offered.
    ASSERT_EQ(page->schemes->count(), 2);
    EXPECT_EQ(page->schemes->itemText(0), "выбрать из схемы доступа:");
    EXPECT_EQ(page->schemes->itemText(1), "Офис");
    QStringList schemeIds = page->schemeControllers->itemText(1).split(',');
    schemeIds.sort();
    EXPECT_EQ(schemeIds, QStringList({"", "0000000000A1", "0000000000B2", "0000000000C0"})); // "," before each
    EXPECT_EQ(column(page->controllerGrid, ControllerName), QStringList({"Главный вход", "Калитка", "Турникет обратный"}));
    EXPECT_EQ(page->controllerGrid->Cells(ControllerMac, 1), "00:00:00:00:00:A1");
    // The journal-only controller follows, grey, while the toggle is down.
    page->journalControllers->click();
    ASSERT_EQ(page->controllerGrid->DataRowCount(), 4);
    EXPECT_EQ(page->controllerGrid->Cells(ControllerName, 4), "00:00:00:00:00:D4 (архив)");
    EXPECT_EQ(page->controllerGrid->CellColor(1, 4), QColor(0xDB, 0xDB, 0xDB));
    page->journalControllers->click();
    EXPECT_EQ(page->controllerGrid->DataRowCount(), 3);
    // The guest switch: employees, guests, everyone.
    page->peopleKindButton->click();
    EXPECT_EQ(page->peopleGrid->DataRowCount(), 5);
    page->peopleKindButton->click();
    EXPECT_EQ(column(page->peopleGrid, PeopleTabNumber), QStringList({"006"}));
    page->peopleKindButton->click();
    EXPECT_EQ(page->peopleGrid->DataRowCount(), 6);
}

// The property columns carry the installation's own captions, as the rest of the program shows them.
TEST_F(ReportPageWeek, ThePropertyColumnsCarryTheInstallationsCaptions)
{
    auto& st = vessar::session::state();
    const QStringList kept = st.propCaptions();
    st.setPropCaption1(QStringLiteral("Гараж"));
    st.setPropCaption4(QStringLiteral("Смена"));
    page->OpenSection();
    const QStringList headers{page->peopleGrid->Header(PeopleProperty1), page->peopleGrid->Header(PeopleProperty1 + 1),
                              page->peopleGrid->Header(PeopleProperty1 + 2), page->peopleGrid->Header(PeopleProperty1 + 3)};
    st.setPropCaption1(kept[0]);
    st.setPropCaption4(kept[3]);
    EXPECT_EQ(headers, QStringList({"Гараж", kept[1], kept[2], "Смена"}));
}

TEST_F(ReportPageWeek, OperatorLimits)
{
    auto& w = vessar::session::state().workstation();
    vessar::session::state().setOperatorType(4);
    w.DepartmentFilter = QStringLiteral("999, x'1");     // nobody of the week is there
    w.AllowedDevices = kCtrlA + QStringLiteral(",") + kCtrlB + QStringLiteral(",");
    w.RestrictedSchemes = QString::number(kScheme) + QStringLiteral(",");
    page->OpenSection();
    EXPECT_EQ(page->peopleGrid->DataRowCount(), 0);
    EXPECT_EQ(column(page->controllerGrid, ControllerId), QStringList({kCtrlA, kCtrlB}));
    EXPECT_EQ(page->schemes->count(), 1);
    w.DepartmentFilter = QString::number(kDepartment);
    page->FillReportUserList();
    EXPECT_EQ(page->peopleGrid->DataRowCount(), 6);
    vessar::session::state().setOperatorType(1);
}

TEST_F(ReportPageWeek, TicksCountersFilterSearchAndSchemes)
{
    // The filter shows two people: "tick all" ticks and counts only them; builders see only them.
    auto* filter = vessar::ui::GridFilter::of(page->peopleGrid);
    filter->addCondition(PeopleSurname, QStringLiteral("Д*"));
    page->filterToggle->click();
    page->tickAllPeople->click();
    EXPECT_EQ(page->peopleCount->text(), "(2)");
    EXPECT_EQ(page->input().peopleRows.size(), 2);
    page->filterToggle->click(); // off: the others are there again, unticked
    EXPECT_EQ(page->peopleCount->text(), "(2)");
    EXPECT_EQ(column(page->peopleGrid, PeopleTick), QStringList({"+", "", "", "+", "", ""}));
    page->untickAllPeople->click();
    EXPECT_EQ(page->peopleCount->text(), "(0)");

    // A scheme ticks exactly its controllers; the first item unticks them all.
    page->journalControllers->click();
    page->schemes->setCurrentIndex(1);
    emit page->schemes->activated(1);
    EXPECT_EQ(column(page->controllerGrid, ControllerTick), QStringList({"+", "+", "+", ""}));
    EXPECT_EQ(page->controllerCount->text(), "(3)");
    emit page->schemes->activated(0);
    EXPECT_EQ(page->controllerCount->text(), "(0)");

    // Quick search: a hit becomes the current row; a miss turns the edit red.
    page->searchEdit->setText(QStringLiteral("ночн"));
    EXPECT_TRUE(page->gridsearch_reportpeople(-1, -1, 1));
    EXPECT_EQ(page->peopleGrid->Row(), 2);
    EXPECT_TRUE(page->searchNext->isEnabled());
    page->searchEdit->setText(QStringLiteral("иван"));
    EXPECT_TRUE(page->gridsearch_reportpeople(-1, -1, 1));
    EXPECT_EQ(page->peopleGrid->Row(), 1);
    const int firstCol = page->peopleGrid->currentIndex().column();
    EXPECT_TRUE(page->gridsearch_reportpeople(firstCol, 1, 3)); // "Иванович" in the same row comes next
    EXPECT_EQ(page->peopleGrid->currentIndex().column(), PeoplePatronymic);
    EXPECT_TRUE(page->gridsearch_reportpeople(PeoplePatronymic, 1, 2)); // and back
    EXPECT_EQ(page->peopleGrid->currentIndex().column(), PeopleFirstName);
    page->searchEdit->setText(QStringLiteral("нет такого"));
    EXPECT_FALSE(page->gridsearch_reportpeople(-1, -1, 1));
    EXPECT_FALSE(page->searchNext->isEnabled());
    EXPECT_TRUE(page->searchEdit->styleSheet().contains("#ff8080"));
}

TEST_F(ReportPageWeek, TheReportListEnablesTheControls)
{
    auto* model = qobject_cast<QStandardItemModel*>(page->reportList->model());
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->item(0)->isEnabled()); // "Время присутствия" has its builder
    for (int i = 1; i < kBuiltInReportCount; ++i) {
        if (!ReportBuilderAt(i)) {
            EXPECT_FALSE(model->item(i)->isEnabled()) << i;
        }
    }
    EXPECT_EQ(page->reportList->currentIndex(), -1);

    const auto enabled = [&] {
        return QList<bool>{page->startDate->isEnabled(), page->startHour->isEnabled(), page->endDate->isEnabled(),
                           page->endHour->isEnabled(), page->openPeriods->isEnabled(), page->skipEmpty->isEnabled()};
    };
    page->onReportChosen(13); // "Кто внутри": no period at all
    EXPECT_EQ(enabled(), QList<bool>({false, false, false, false, false, false}));
    EXPECT_TRUE(page->skipEmpty->isChecked());
    page->onReportChosen(11); // T-13: the start date only
    EXPECT_EQ(enabled(), QList<bool>({true, false, false, false, true, true}));
    page->skipEmpty->setChecked(false);
    page->onReportChosen(4); // "События": ticked and greyed out
    EXPECT_TRUE(page->skipEmpty->isChecked());
    EXPECT_FALSE(page->skipEmpty->isEnabled());
    page->onReportChosen(0); // enabled again, still ticked
    EXPECT_EQ(enabled(), QList<bool>({true, true, true, true, true, true}));
    EXPECT_TRUE(page->skipEmpty->isChecked());
    page->onReportChosen(7);
    EXPECT_EQ(enabled(), QList<bool>({true, false, true, false, false, true}));
    // The labels grey with what they caption.
    const auto labels = [&] {
        return QList<bool>{page->startLabel->isEnabled(), page->startColon->isEnabled(), page->endLabel->isEnabled(),
                           page->endColon->isEnabled()};
    };
    EXPECT_EQ(labels(), QList<bool>({true, false, true, false}));
    page->onReportChosen(13);
    EXPECT_EQ(labels(), QList<bool>({false, false, false, false}));
    page->onReportChosen(11);
    EXPECT_EQ(labels(), QList<bool>({true, false, false, false}));
    page->onReportChosen(0);
    EXPECT_EQ(labels(), QList<bool>({true, true, true, true}));
    const ReportControls plugin = ControlsForReport(0, true);
    EXPECT_TRUE(plugin.startTime && plugin.endDate && !plugin.openPeriods && !plugin.skipEmptyForced);

    // No report chosen: the button does nothing.
    page->reportList->setCurrentIndex(-1);
    page->buildButton->click();
    EXPECT_TRUE(script->records().empty());
}

// Reopening the section unticks "Не выводить в отчет пользователей с пустыми значениями" and
// applies the kept report's rule again: a report that forces the option shows it ticked and
// greyed out, any other leaves it unticked for the operator.
TEST_F(ReportPageWeek, ReopeningKeepsTheForcedOptionOfTheKeptReport)
{
    const struct { int position; bool forced; } cases[] = {
        {4, true}, {5, true}, {9, true}, {10, true}, {12, true}, {13, true}, {14, true}, {16, true},
        {0, false}, {1, false}, {6, false}, {7, false}, {11, false}, {15, false}, {19, false},
    };
    for (const auto& c : cases) {
        page->reportList->setCurrentIndex(c.position);
        page->onReportChosen(c.position);
        page->skipEmpty->setChecked(true);
        page->OpenSection();
        EXPECT_EQ(page->reportList->currentIndex(), c.position);
        EXPECT_EQ(page->skipEmpty->isChecked(), c.forced) << c.position;
        EXPECT_EQ(page->skipEmpty->isEnabled(), !c.forced) << c.position;
    }
}

TEST_F(ReportPageWeek, ThePresenceReportFromTheButton)
{
    setWeek();
    // Typing 75 leaves the largest hour or minute; only digits go in.
    for (QLineEdit* e : {page->startHour, page->endMinute}) {
        e->clear();
        QTest::keyClicks(e, "7x5");
    }
    EXPECT_EQ(page->startHour->text(), "23");
    EXPECT_EQ(page->endMinute->text(), "59");
    page->startHour->setText("0");
    page->reportList->setCurrentIndex(0);
    page->buildButton->click();
    EXPECT_EQ(script->lastText(), "Не выбраны пользователи.");
    EXPECT_EQ(script->records().back().caption, "Ошибка");
    page->tickAllPeople->click();
    page->buildButton->click();
    EXPECT_EQ(script->lastText(), "Не выбраны контроллеры.");
    script->clear();
    for (const QString& id : {kCtrlA, kCtrlB, kCtrlC})
        tickController(id);
    page->buildButton->click();
    EXPECT_TRUE(script->records().empty()) << script->lastText().toStdString();
    EXPECT_EQ(page->startHour->text(), "00"); // padded back into the edit
    auto* preview = page->findChild<vessar::report::PreviewWindow*>();
    ASSERT_TRUE(preview);
    const QStringList texts = preview->preview()->report()->pageTexts(0);
    EXPECT_TRUE(texts.contains("36:00"));
    EXPECT_TRUE(texts.contains("Дневной Иван Иванович"));
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(ReportWaitPanel(page.get())->isVisible());
    EXPECT_TRUE(ReportWaitPanel(page.get())->allowClose());
    delete preview;
}

TEST_F(ReportPageWeek, AFailureMidRunShowsTheErrorAndNoReport)
{
    setWeek();
    page->tickAllPeople->click();
    page->onTickAllControllers();
    bool disabledMeanwhile = false, panelShown = false, refusedClose = false;
    ReportBuilder failing;
    failing.build = [&](ReportWork& w) -> ReportResult {
        w.progress(1);
        // A database error after part of the work: the statement is wrong.
        w.db.query(QStringLiteral("SELECT no_such_column FROM fb_evn"));
        return {};
    };
    failing.layout = [](const ReportResult&, const ReportSelection&) { return vessar::report::Report{}; };
    auto* panel = ReportWaitPanel(page.get());
    QObject probe;
    QObject::connect(panel->progressBar, &QProgressBar::valueChanged, &probe, [&] {
        disabledMeanwhile = !page->isEnabled();
        panelShown = panel->isVisible() && panel->animation->isAnimating();
        refusedClose = !panel->close() && panel->isVisible();
    });
    const SelectionCheck c = CheckReportSelection(page->input());
    ASSERT_TRUE(c.selection);
    EXPECT_EQ(RunReport(failing, *c.selection, page.get()), nullptr);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(refusedClose);
    ASSERT_FALSE(script->records().empty());
    EXPECT_TRUE(script->lastText().startsWith("Не удалось построить отчет.\n")) << script->lastText().toStdString();
    EXPECT_EQ(script->records().back().icon, vessar::ui::Icon::Critical);
    EXPECT_EQ(page->findChild<vessar::report::PreviewWindow*>(), nullptr);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QProgressBar*>("AdvProgressBar1"), panel->progressBar);
}

// A builder's options step runs before the checks; nothing chosen ends the run there.
TEST_F(ReportPageWeek, TheOptionsStepComesFirst)
{
    ReportBuilder asking;
    int built = 0;
    asking.askOptions = [](QWidget* p) -> std::optional<std::any> {
        if (!AskLongReport(p))
            return std::nullopt;
        return std::any(7);
    };
    asking.build = [&](ReportWork& w) {
        built = std::any_cast<int>(w.selection.builderOptions);
        return ReportResult{};
    };
    RegisterReportBuilder(7, asking);
    page->reportList->setCurrentIndex(7);
    script->answer(vessar::ui::Button::No);
    page->buildButton->click();
    ASSERT_EQ(script->records().size(), 1u);
    EXPECT_EQ(script->records()[0].text, "Построение данного отчет может занять большое количество времени. Продолжить?");
    EXPECT_EQ(script->records()[0].caption, "Внимание!");
    script->answer(vessar::ui::Button::Yes); // then the checks
    page->buildButton->click();
    EXPECT_EQ(script->lastText(), "Не выбраны пользователи.");
    page->tickAllPeople->click();
    page->onTickAllControllers();
    script->answer(vessar::ui::Button::Yes);
    page->buildButton->click();
    EXPECT_EQ(built, 7);
    RegisterReportBuilder(7, {});
}

// A controller id holding a quote is bound like any other and finds its rows.
TEST_F(ReportPageWeek, AControllerIdWithAQuoteFindsItsRows)
{
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    db.exec("INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, USR) VALUES (1810000099001, '2024-03-05 08:00:00', 'O''Q', 3, 0, :u)",
            {{"u", kGuest}});
    db.exec("INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, USR) VALUES (1810000099002, '2024-03-05 09:00:00', 'O''Q', 5, 0, :u)",
            {{"u", kGuest}});
    ReportSelection s;
    s.start = QDateTime(kMonday, QTime(0, 0));
    s.end = QDateTime(kSunday, QTime(23, 59, 59));
    s.controllerIds = {QStringLiteral("O'Q")};
    PassStatement st = BuildPassStatement(PassQuery{}, s, {});
    st.setPerson(kGuest);
    const QVector<PassRow> rows = ReadPasses(db, st);
    db.exec("DELETE FROM FB_EVN WHERE ID IN (1810000099001, 1810000099002)");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].dvs, "O'Q");
    EXPECT_TRUE(rows[0].entry());
    EXPECT_EQ(rows[1].dt, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
}

// The people and controller lists are read on a connection of their own: with its database
// silent for a while, the window keeps turning (a live frame sent meanwhile is handled before the
// list is filled) and the lists are those a quick database gives.
TEST_F(ReportPageWeek, TheListsWaitForASilentDatabaseWithTheWindowTurning)
{
    testsupport::DbLinkProxy proxy;
    // The page's list connection goes through the relay; the window's own does not.
    vessar::session::OpenMainConnections(proxy.through(s_dbs->mainParams()), proxy.through(s_dbs->imageParams()));
    page = std::make_unique<ReportPagePanel>();
    page->resize(1300, 800);
    page->show();
    page->OpenSection();
    vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
    auto sim = linktest::startLoggedIn();
    testsupport::LiveProbe probe(*sim);
    ASSERT_TRUE(probe.open());
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"opening the section", [&] { page->OpenSection(); },
         [&] {
             EXPECT_EQ(column(page->peopleGrid, PeopleTabNumber), QStringList({"001", "002", "003", "004", "005", "006"}));
             EXPECT_EQ(page->controllerGrid->DataRowCount(), 3);
         }},
        {"the journal-only controllers", [&] { page->journalControllers->click(); },
         [&] { EXPECT_EQ(page->controllerGrid->Cells(ControllerName, 4), "00:00:00:00:00:D4 (архив)"); }},
        {"the guest switch", [&] { page->peopleKindButton->click(); },
         [&] { EXPECT_EQ(page->peopleGrid->DataRowCount(), 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        proxy.holdFor(1500);
        const auto live = probe.run(QStringLiteral("report page, %1, database silent for 1.5 s").arg(QString::fromLatin1(c.what)),
                                    testsupport::LiveProbe::atOnce(), c.act);
        EXPECT_TRUE(live.frameHandledDuring);
        EXPECT_GT(live.ticksDuring, 0);
        c.check();
    }
    EXPECT_TRUE(script->records().empty()) << script->lastText().toStdString();
    page.reset();
    linktest::resetLink();
}

// A report's layout is prepared on the run's worker while the wait panel shows and the window is
// disabled; live frames are handled meanwhile, and the preview opens once it is ready.
TEST_F(ReportPageWeek, TheLayoutIsPreparedBehindTheWaitPanel)
{
    setWeek();
    page->tickAllPeople->click();
    page->onTickAllControllers();
    const ReportBuilder* presence = ReportBuilderAt(0);
    ASSERT_TRUE(presence);
    ReportBuilder slow = *presence;
    std::atomic<bool> offTheWindowsThread{false}, inLayout{false};
    bool behindThePanel = false;
    auto* panel = ReportWaitPanel(page.get());
    slow.layout = [&, layout = presence->layout](const ReportResult& r, const ReportSelection& s) {
        offTheWindowsThread = QThread::currentThread() != qApp->thread();
        inLayout = true;
        QThread::msleep(1000); // a large report's pages
        inLayout = false;
        return layout(r, s);
    };
    // Watched from the window's thread while the layout is made.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (inLayout)
            behindThePanel = panel->isVisible() && !page->isEnabled();
    });
    watch.start(20);
    const SelectionCheck c = CheckReportSelection(page->input());
    ASSERT_TRUE(c.selection);
    auto sim = linktest::startLoggedIn();
    testsupport::LiveProbe probe(*sim);
    ASSERT_TRUE(probe.open());
    vessar::report::PreviewWindow* preview = nullptr;
    const auto live = probe.run(QStringLiteral("report run with a layout taking 1 s"), testsupport::LiveProbe::atOnce(),
                                [&] { preview = RunReport(slow, *c.selection, page.get()); });
    EXPECT_TRUE(live.frameHandledDuring);
    EXPECT_GT(live.ticksDuring, 0);
    EXPECT_TRUE(offTheWindowsThread);
    EXPECT_TRUE(behindThePanel);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->preview()->report()->pageTexts(0).contains("Дневной Иван Иванович"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(page->isEnabled());
    delete preview;
    linktest::resetLink();
}

// The edition's lateness report by days is built and laid out behind the wait panel as well, on
// the run's own connection: with the database silent, the window keeps turning (a live frame is
// handled) while the panel shows and the page is disabled; the modal preview opens only once the
// panel is down and the window enabled again.
TEST_F(ReportPageWeek, TheEditionsLatenessReportWaitsForASilentDatabaseBehindThePanel)
{
    testsupport::DbLinkProxy proxy;
    // The run's worker connects with the window's parameters: through the relay.
    vessar::session::OpenMainConnections(proxy.through(s_dbs->mainParams()), proxy.through(s_dbs->imageParams()));
    RegisterLatenessReports();
    setWeek();
    page->tickAllPeople->click();
    page->onTickAllControllers();
    auto* panel = ReportWaitPanel(page.get());
    bool behindThePanel = false, previewAfterThePanel = false;
    QString title, pages;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<vessar::report::PreviewDialog*>(QApplication::activeModalWidget())) {
            previewAfterThePanel = !panel->isVisible() && page->isEnabled();
            title = d->windowTitle();
            for (int i = 0; i < d->preview()->report()->pageCount(); ++i)
                pages += d->preview()->report()->pageTexts(i).join(QLatin1Char(' '));
            d->reject();
        } else if (panel->isVisible() && !page->isEnabled()) {
            behindThePanel = true;
        }
    });
    watch.start(20);
    auto sim = linktest::startLoggedIn();
    testsupport::LiveProbe probe(*sim);
    ASSERT_TRUE(probe.open());
    proxy.holdFor(1500);
    const auto live = probe.run(QStringLiteral("the edition's lateness report, database silent for 1.5 s"),
                                testsupport::LiveProbe::atOnce(), [&] { page->onSpecialReport(); });
    watch.stop();
    EXPECT_TRUE(live.frameHandledDuring);
    EXPECT_GT(live.ticksDuring, 0);
    EXPECT_TRUE(behindThePanel);
    EXPECT_TRUE(previewAfterThePanel);
    EXPECT_EQ(title, QStringLiteral("Отчет \"опоздания (с разбивкой на дни)\""));
    EXPECT_TRUE(pages.contains(QStringLiteral("Безграфиков"))) << pages.toStdString();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(script->records().empty()) << script->lastText().toStdString();
    vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
    for (int position : {7, 8, 12, kSpecialReportKey})
        RegisterReportBuilder(position, {});
    linktest::resetLink();
}

// The search after a miss: "иван" is in Дневной's first name and patronymic only. "Далее" finds
// the patronymic, then nothing more; the miss keeps no position, so the next "Далее" starts again
// from the top and "Назад" after a miss from the bottom.
TEST_F(ReportPageWeek, ASearchMissStartsTheNextSearchFromTheTop)
{
    page->searchEdit->setText(QStringLiteral("иван"));
    ASSERT_TRUE(page->gridsearch_reportpeople(-1, -1, 1));
    EXPECT_EQ(page->peopleGrid->currentIndex().column(), PeopleFirstName);
    page->searchNext->click();
    EXPECT_EQ(page->peopleGrid->currentIndex().column(), PeoplePatronymic);
    ASSERT_TRUE(page->searchNext->isEnabled());
    page->searchNext->click(); // no further hit
    EXPECT_EQ(page->peopleGrid->currentIndex().column(), PeoplePatronymic);
    page->searchNext->click(); // from the top again
    EXPECT_EQ(page->peopleGrid->currentIndex().column(), PeopleFirstName);
    EXPECT_EQ(page->peopleGrid->Row(), 1);
    page->searchPrevious->click(); // nothing before the first hit
    EXPECT_EQ(page->peopleGrid->currentIndex().column(), PeopleFirstName);
    page->searchPrevious->click(); // from the bottom
    EXPECT_EQ(page->peopleGrid->currentIndex().column(), PeoplePatronymic);
    EXPECT_EQ(page->peopleGrid->Row(), 1);
}
