// The report schedules of the section "Графики для отчетов" as the operator fills one: a new
// schedule added and opened from the list, two days given modes by clicks on the month calendar,
// then each fill tool of the editor's pager ("Повторить", "Заполнить", "Заменить") pressed on its
// page, and "Сохранить график" writing the days (fb_gra2_r) and the codes of the year (prost) that
// the reports read.
#include "programfixture.h"

#include "access/schedulerules.h"
#include "platform/ui/monthcalendar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <vector>

namespace wholeprogram {
namespace {

template <class T>
T* in(QWidget* panel, const char* name)
{
    T* w = panel->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A click on `day` of the month calendar of `month`, as the operator picks a day.
void clickDay(QWidget* panel, int month, int day)
{
    auto* calendar = panel->findChild<vessar::ui::MonthCalendar*>(QStringLiteral("PlannerCalendar%1r").arg(month));
    ASSERT_NE(calendar, nullptr) << month;
    ASSERT_TRUE(calendar->isVisible()) << month;
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(day).center());
}

// The schedule entry `name` under the year `year` of the schedule list.
QTreeWidgetItem* listed(QTreeWidget* list, int year, const QString& name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* section = list->topLevelItem(i);
        if (!section->text(0).startsWith(QString::number(year)))
            continue;
        for (int j = 0; j < section->childCount(); ++j)
            if (section->child(j)->text(0) == name)
                return section->child(j);
    }
    return nullptr;
}

// The two report time modes the cases put on days: entries 1 and 2 of the mode box.
struct Mode {
    qint64 id;
    QString code; // id2 as prost holds it
};

// One fill tool of the editor's pager as the operator uses it on a new schedule of 2025 whose
// 6 January has the first mode and 7 January the second: the tool's page, what the operator sets
// there, its button, and the mode each day of the year holds afterwards.
struct FillTool {
    const char* caption;                 // of its button
    const char* button;                  // objectName of its button
    int page;                            // of AdvOfficePager17
    std::function<void(QWidget*)> set;   // the tool's own fields
    std::function<int(const QDate&)> held; // 0 or 1: the first or second mode; -1: none
};

constexpr int kYear = 2025;
const QString kTarget = QStringLiteral("Сменный для отчетов");
// The source of "Заполнить": a schedule of the leap year 2024 with these days (mode 0 or 1).
const QString kSource = QStringLiteral("Образец для отчетов");
constexpr int kSourceYear = 2024;
const QVector<QPair<QDate, int>> kSourceDays{
    {QDate(2024, 1, 5), 0}, {QDate(2024, 2, 28), 1}, {QDate(2024, 2, 29), 0}, {QDate(2024, 3, 1), 1}, {QDate(2024, 12, 31), 0}};

const std::vector<FillTool>& fillTools()
{
    static const std::vector<FillTool> tools{
        // " Автозаполнение ": from 8 January the two days before, three times over (8 to 13 January).
        {"Повторить", "AdvGlowButton115", 1,
         [](QWidget* panel) {
             clickDay(panel, 1, 8);
             in<QSpinBox>(panel, "AdvSpinEdit17")->setValue(2);
             in<QSpinBox>(panel, "AdvSpinEdit18")->setValue(3);
         },
         [](const QDate& d) { return d.month() == 1 && d.day() >= 6 && d.day() <= 13 ? (d.day() - 6) % 2 : -1; }},
        // " Клонирование ": the 2024 schedule one day later; the own days go, 29 February is dropped
        // and from March on every day lands one day later still; 31 December passes the year's end.
        {"Заполнить", "AdvGlowButton116", 2,
         [](QWidget* panel) {
             auto* source = in<QComboBox>(panel, "ComboBox29");
             const int i = source->findText(QStringLiteral("[%1] %2").arg(kSourceYear).arg(kSource));
             ASSERT_GE(i, 0) << "the source schedule is not offered";
             source->setCurrentIndex(i);
             in<QSpinBox>(panel, "AdvSpinEdit19")->setValue(1);
         },
         [](const QDate& d) {
             if (d == QDate(kYear, 1, 6))
                 return 0;
             return d == QDate(kYear, 3, 1) || d == QDate(kYear, 3, 3) ? 1 : -1;
         }},
        // " Замена ": "пустой" by the second mode fills every free day of the year.
        {"Заменить", "AdvGlowButton162", 3,
         [](QWidget* panel) {
             in<QComboBox>(panel, "ComboBox63")->setCurrentIndex(0);
             in<QComboBox>(panel, "ComboBox64")->setCurrentIndex(2);
         },
         [](const QDate& d) { return d == QDate(kYear, 1, 6) ? 0 : 1; }},
    };
    return tools;
}

// The schedules of a case go again however it ends, so that the cases after see the demo's
// schedules alone.
struct SchedulesGone {
    ~SchedulesGone()
    {
        vessar::db::Session db;
        db.open(g_program->dbs.mainParams());
        for (const QString& name : {kTarget, kSource}) {
            const vessar::db::Params n{{QStringLiteral("n"), name}};
            db.exec(QStringLiteral("DELETE FROM fb_gra2_r WHERE graf IN (SELECT id FROM fb_gra_r WHERE name=:n)"), n);
            db.exec(QStringLiteral("DELETE FROM fb_gra_r WHERE name=:n"), n);
        }
    }
};

// " Добавить новый график ": the schedule `name` of `year`, listed and not opened; its id.
qint64 addSchedule(QWidget* panel, const QString& name, int year)
{
    in<QLineEdit>(panel, "Edit72")->setText(name);
    in<QSpinBox>(panel, "AdvSpinEdit16")->setValue(year);
    in<QPushButton>(panel, "AdvGlowButton110")->click();
    EXPECT_NE(listed(in<QTreeWidget>(panel, "SectionListBox2"), year, name), nullptr) << "not listed under its year";
    return g_program->mainValue(QStringLiteral("SELECT id FROM fb_gra_r WHERE name=:n AND vyear=:y"),
                         {{QStringLiteral("n"), name}, {QStringLiteral("y"), year}}).toLongLong();
}

// The whole case for one tool: the schedule made, its two days given their modes by clicks, the
// tool's page shown, its fields set and its button pressed, "Сохранить график", and the days and
// prost read back.
void fillAndSave(QWidget* panel, const FillTool& tool)
{
    SCOPED_TRACE(tool.caption);
    const SchedulesGone gone;
    g_program->script.clear();
    if (tool.page == 2) {
        const qint64 source = addSchedule(panel, kSource, kSourceYear);
        ASSERT_GT(source, 0);
    }
    const qint64 graf = addSchedule(panel, kTarget, kYear);
    ASSERT_GT(graf, 0);
    auto* list = in<QTreeWidget>(panel, "SectionListBox2");
    QTreeWidgetItem* entry = listed(list, kYear, kTarget);
    ASSERT_NE(entry, nullptr);
    emit list->itemClicked(entry, 0);

    auto* modes = in<QComboBox>(panel, "ComboBox28");
    ASSERT_NE(modes, nullptr);
    ASSERT_GE(modes->count(), 3) << "the demo has fewer than two report time modes with hours";
    Mode mode[2];
    for (int k : {0, 1}) {
        const QString name = modes->itemText(k + 1);
        const vessar::db::Params n{{QStringLiteral("n"), name}};
        mode[k].id = g_program->mainValue(QStringLiteral("SELECT id FROM fb_trg_r WHERE name=:n"), n).toLongLong();
        mode[k].code = vessar::access::DayCode(g_program->mainValue(QStringLiteral("SELECT id2 FROM fb_trg_r WHERE name=:n"), n).toInt());
    }
    if (tool.page == 2) {
        vessar::db::Session db;
        db.open(g_program->dbs.mainParams());
        const qint64 source = db.scalar(QStringLiteral("SELECT id FROM fb_gra_r WHERE name=:n"), {{QStringLiteral("n"), kSource}}).toLongLong();
        for (const auto& [date, k] : kSourceDays)
            db.exec(QStringLiteral("INSERT INTO fb_gra2_r (graf,dat,tr) VALUES (:g,:d,:t)"),
                    {{QStringLiteral("g"), source}, {QStringLiteral("d"), date}, {QStringLiteral("t"), mode[k].id}});
    }

    // " Редактор ": 6 January the first mode, 7 January the second.
    auto* tools = in<QTabWidget>(panel, "AdvOfficePager17");
    ASSERT_NE(tools, nullptr);
    clickTab(tools, 0);
    for (int k : {0, 1}) {
        clickDay(panel, 1, 6 + k);
        ASSERT_TRUE(modes->isEnabled());
        modes->setCurrentIndex(k + 1);
        emit modes->activated(k + 1);
    }

    // The tool on its own page, through its button.
    clickTab(tools, tool.page);
    tool.set(panel);
    if (::testing::Test::HasFatalFailure())
        return;
    auto* button = in<QPushButton>(panel, tool.button);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->text(), QString::fromUtf8(tool.caption));
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    in<QPushButton>(panel, "AdvGlowButton112")->click();
    EXPECT_TRUE(messagesWere({"График успешно сохранен!"}));

    // fb_gra2_r holds every day the tool left with a mode, with that mode; prost holds their
    // codes in the slots of those days and "00" everywhere else.
    vessar::db::Session db;
    db.open(g_program->dbs.mainParams());
    const vessar::db::Result days =
        db.query(QStringLiteral("SELECT dat, tr FROM fb_gra2_r WHERE graf=:g ORDER BY dat"), {{QStringLiteral("g"), graf}});
    QStringList written, expected;
    QString prost(744, QLatin1Char('0'));
    for (int r = 0; r < days.size(); ++r)
        written << days.value(r, 0).toDate().toString(Qt::ISODate) + QLatin1Char(' ') + days.value(r, 1).toString();
    for (QDate d(kYear, 1, 1); d.year() == kYear; d = d.addDays(1)) {
        const int k = tool.held(d);
        if (k < 0)
            continue;
        expected << d.toString(Qt::ISODate) + QLatin1Char(' ') + QString::number(mode[k].id);
        prost.replace(((d.month() - 1) * 31 + d.day() - 1) * 2, 2, mode[k].code);
    }
    EXPECT_EQ(written.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT prost FROM fb_gra_r WHERE id=:g"), {{QStringLiteral("g"), graf}}).toString().toStdString(),
              prost.toStdString());
}

} // namespace

TEST_F(WholeProgram, EachReportScheduleFillToolIsSavedDayByDayAndInItsCodes)
{
    MainWindow* w = g_program->login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(g_program->open(Section::ReportSchedules));
    QWidget* panel = sectionPanel(Section::ReportSchedules);
    auto* pager = in<QTabWidget>(panel, "AdvOfficePager15");
    ASSERT_NE(pager, nullptr);
    clickTab(pager, 1);
    for (const FillTool& tool : fillTools())
        fillAndSave(panel, tool);
    g_program->logout();
}

} // namespace wholeprogram
