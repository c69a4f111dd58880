// The report schedules of the section "Графики для отчетов" as the operator fills one: a new
// schedule added and opened from the list, two days given modes by clicks on the month calendar,
// "Повторить" of " Автозаполнение " repeating them over the days after, and "Сохранить график"
// writing the days (fb_gra2_r) and the codes of the year (prost) that the reports read.
#include "programfixture.h"

#include "platform/ui/monthcalendar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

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

} // namespace

TEST_F(WholeProgram, AReportScheduleRepeatedOverARangeIsSavedDayByDayAndInItsCodes)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::ReportSchedules));
    QWidget* panel = sectionPanel(Section::ReportSchedules);
    auto* pager = in<QTabWidget>(panel, "AdvOfficePager15");
    ASSERT_NE(pager, nullptr);
    clickTab(pager, 1);
    p().script.clear();

    // " Добавить новый график ": a schedule of 2025, then opened from the list.
    const QString name = QStringLiteral("Сменный для отчетов");
    const int year = 2025;
    in<QLineEdit>(panel, "Edit72")->setText(name);
    in<QSpinBox>(panel, "AdvSpinEdit16")->setValue(year);
    in<QPushButton>(panel, "AdvGlowButton110")->click();
    auto* list = in<QTreeWidget>(panel, "SectionListBox2");
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem* entry = listed(list, year, name);
    ASSERT_NE(entry, nullptr) << "the new schedule is not listed under its year";
    const qint64 graf = p().mainValue(QStringLiteral("SELECT id FROM fb_gra_r WHERE name=:n AND vyear=:y"),
                                      {{QStringLiteral("n"), name}, {QStringLiteral("y"), year}}).toLongLong();
    ASSERT_GT(graf, 0);
    emit list->itemClicked(entry, 0);

    // " Редактор ": 6 January the first mode, 7 January the second.
    auto* tools = in<QTabWidget>(panel, "AdvOfficePager17");
    ASSERT_NE(tools, nullptr);
    auto* modes = in<QComboBox>(panel, "ComboBox28");
    ASSERT_NE(modes, nullptr);
    ASSERT_GE(modes->count(), 3) << "the demo has fewer than two report time modes with hours";
    struct Mode {
        qint64 id;
        QString code;
    };
    Mode mode[2];
    for (int k : {0, 1}) {
        const QString modeName = modes->itemText(k + 1);
        mode[k].id = p().mainValue(QStringLiteral("SELECT id FROM fb_trg_r WHERE name=:n"), {{QStringLiteral("n"), modeName}}).toLongLong();
        mode[k].code = QStringLiteral("%1").arg(p().mainValue(QStringLiteral("SELECT id2 FROM fb_trg_r WHERE name=:n"),
                                                              {{QStringLiteral("n"), modeName}}).toInt(), 2, 16, QLatin1Char('0')).toUpper();
    }
    clickTab(tools, 0);
    for (int k : {0, 1}) {
        clickDay(panel, 1, 6 + k);
        ASSERT_TRUE(modes->isEnabled());
        modes->setCurrentIndex(k + 1);
        emit modes->activated(k + 1);
    }

    // " Автозаполнение ": from 8 January the two days before, three times over (8 to 13 January).
    clickTab(tools, 1);
    clickDay(panel, 1, 8);
    in<QSpinBox>(panel, "AdvSpinEdit17")->setValue(2);
    in<QSpinBox>(panel, "AdvSpinEdit18")->setValue(3);
    in<QPushButton>(panel, "AdvGlowButton115")->click();
    in<QPushButton>(panel, "AdvGlowButton112")->click();
    EXPECT_TRUE(messagesWere({"График успешно сохранен!"}));

    // The days written: 6 to 13 January, the two modes in turn; prost holds their codes in the
    // slots of those days and "00" everywhere else.
    vessar::db::Session db;
    db.open(p().dbs.mainParams());
    const vessar::db::Result days =
        db.query(QStringLiteral("SELECT dat, tr FROM fb_gra2_r WHERE graf=:g ORDER BY dat"), {{QStringLiteral("g"), graf}});
    QStringList written, expected;
    QString prost(744, QLatin1Char('0'));
    for (int r = 0; r < days.size(); ++r)
        written << days.value(r, 0).toDate().toString(Qt::ISODate) + QLatin1Char(' ') + days.value(r, 1).toString();
    for (int day = 6; day <= 13; ++day) {
        const Mode& m = mode[(day - 6) % 2];
        expected << QDate(year, 1, day).toString(Qt::ISODate) + QLatin1Char(' ') + QString::number(m.id);
        prost.replace((day - 1) * 2, 2, m.code);
    }
    EXPECT_EQ(written, expected);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT prost FROM fb_gra_r WHERE id=:g"), {{QStringLiteral("g"), graf}}).toString(), prost);

    // The schedule goes again, so that the cases after see the demo's schedules alone.
    db.exec(QStringLiteral("DELETE FROM fb_gra2_r WHERE graf=:g"), {{QStringLiteral("g"), graf}});
    db.exec(QStringLiteral("DELETE FROM fb_gra_r WHERE id=:g"), {{QStringLiteral("g"), graf}});
    p().logout();
}

} // namespace wholeprogram
