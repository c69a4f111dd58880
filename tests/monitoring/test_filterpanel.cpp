// The monitoring filter's editor: the code list checks and its key filter, the device set built
// from the controller list, and the filter at work on live events of the monitoring panel.
#include "livefixture.h"

#include "monitoring/ui/filterpanel.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/monitoringtoolbar.h"
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace vessar::monitoring;

// Tests the monitoring filter from its plain rules up to its effect on the event grid. The
// FilterRulesTest cases call functions on strings and item lists and need no window. The
// FilterPanelTest cases build a panel with its toolbar and filter editor, change the editor's
// widgets and press OK, which stores the result in the shared MonitoringFilter(). Frames passed to
// reciveevent then show which events reach the grid. Because the filter and the session state are
// shared, TearDown has to reset them between tests.
TEST(FilterRulesTest, CodeListFormatAndKeys)
{
    EXPECT_EQ(NormalizeCodeList(QStringLiteral("0002 , 00*3")), QStringLiteral("0002,00*3"));
    // A list is either empty or made of four-character items separated by single commas. "003" is
    // too short, "00020" too long, and a trailing comma leaves an empty item.
    const struct { const char* list; bool ok; } cases[] = {
        {"", true}, {"0002,00*3", true}, {"0002", true}, {"0002,003", false}, {"0002,", false}, {"00020", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeListFormatOk(QString::fromLatin1(c.list)), c.ok) << c.list;

    // An empty result means that the key is swallowed. Lower case a to f are raised, and character
    // 8, backspace, must pass or typed text could not be corrected. The last row is a Cyrillic
    // letter, not a Latin one.
    const struct { QChar in; std::optional<QChar> out; } keys[] = {
        {u'0', u'0'}, {u'9', u'9'}, {u'A', u'A'}, {u'F', u'F'}, {u'a', u'A'}, {u'f', u'F'}, {u'*', u'*'},
        {u',', u','}, {QChar(8), QChar(8)}, {u'G', std::nullopt}, {u'g', std::nullopt}, {u' ', std::nullopt},
        {u'-', std::nullopt}, {u'Ф', std::nullopt},
    };
    for (const auto& k : keys)
        EXPECT_EQ(FilterCodeKey(k.in), k.out) << int(k.in.unicode());
}

TEST(FilterRulesTest, DeviceSetFromTicksAndExcludedLine)
{
    // The device id is taken from the brackets at the end of the item text and stored without
    // colons. The excluded list uses just its last six digits, so 00:00:3C:0A:0B:0C becomes
    // 0A0B0C.
    QList<FilterListItem> items{{QStringLiteral("A (00:00:3A:1B:2C:01)"), true},
                                {QStringLiteral("B (00:00:3C:0A:0B:0C)"), true}};
    EXPECT_EQ(DeviceSetFromItems(items), QString()); // all: controllers added later show too
    items[1].ticked = false;
    EXPECT_EQ(DeviceSetFromItems(items), QStringLiteral("[00003A1B2C01]"));
    EXPECT_EQ(ExcludedControllersText(items), QStringLiteral("0A0B0C"));
    // With nothing ticked the set needs the marker "[none]", because an empty set already means
    // that all controllers are shown.
    items[0].ticked = false;
    EXPECT_EQ(DeviceSetFromItems(items), QStringLiteral("[none]"));
    EXPECT_EQ(DeviceSetFromItems({}), QString());

    QList<FilterListItem> again{{QStringLiteral("A (00:00:3A:1B:2C:01)"), true},
                                {QStringLiteral("B (00:00:3C:0A:0B:0C)"), true}};
    // Changes the list in place and finds the item by the six-digit form that
    // ExcludedControllersText produces.
    UntickExcluded(again, {QStringLiteral("0A0B0C")});
    EXPECT_TRUE(again[0].ticked);
    EXPECT_FALSE(again[1].ticked);

    EXPECT_TRUE(DeviceSetShows(QString(), QStringLiteral("X")));
    EXPECT_FALSE(DeviceSetShows(QStringLiteral("[none]"), QStringLiteral("X")));
    EXPECT_TRUE(DeviceSetShows(QStringLiteral("[A][X]"), QStringLiteral("X")));
}

namespace {

class FilterPanelTest : public ::testing::Test {
protected:
    // Connections and operator are set up before the panel is built, so its constructor already
    // sees them.
    void SetUp() override
    {
        livetest::openConnections();
        vessar::session::state().setOperatorType(1);
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        panel = std::make_unique<MonitoringPanel>();
        panel->resize(1200, 500);
        controls = new MonitoringToolbar(panel.get());
        filter = controls->filterPanel();
    }
    void TearDown() override
    {
        // The panel goes first, so its destructor still runs against the state it was working
        // with. The plain pointers controls and filter must not be used after this.
        panel.reset();
        livetest::resetState();
    }
    // Searches by the id inside the item text, so it does not depend on list order. It returns
    // null for an unknown id, and callers use the result unchecked, so they must pass an id from
    // the test data.
    QListWidgetItem* itemOf(const QString& id)
    {
        for (int i = 0; i < filter->controllerList->count(); ++i)
            if (FilterItemDeviceId(filter->controllerList->item(i)->text()) == id)
                return filter->controllerList->item(i);
        return nullptr;
    }

    std::unique_ptr<MonitoringPanel> panel;
    MonitoringToolbar* controls = nullptr;
    FilterPanel* filter = nullptr;
};

} // namespace

TEST_F(FilterPanelTest, OkRefusesABadCodeListAndKeepsTheFilter)
{
    vessar::ui::MessageScript script;
    controls->filterSetupButton->click();
    EXPECT_TRUE(filter->isVisibleTo(panel.get()));
    // Asserted, not just expected, because the next line dereferences the first item.
    ASSERT_GT(filter->controllerList->count(), 3);
    EXPECT_EQ(filter->controllerList->item(0)->checkState(), Qt::Checked);

    // Optional: a picture is saved only when the variable names a directory. Pending events are
    // processed first so that the shown panel is laid out before it is grabbed.
    const QByteArray dir = qgetenv("VESSAR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        panel->show();
        QCoreApplication::processEvents();
        panel->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("monitoring_filter.png")));
    }
    // Combines a bad code list with a changed tick, so the checks below prove that a refused OK
    // stores neither of them.
    filter->codeListEdit->setText(QStringLiteral("0002,003"));
    itemOf(livetest::kStore)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(filter->onOk());
    EXPECT_EQ(script.lastText(), QStringLiteral("Неверный формат событий."));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(filter->isVisibleTo(panel.get()));
    EXPECT_EQ(MonitoringFilter().FilterDeviceSet, QString());
    EXPECT_EQ(MonitoringFilter().codeList, QString());

    // The store is still unticked from the refused attempt, so this OK saves the device set
    // together with the normalised list.
    filter->codeListEdit->setText(QStringLiteral("0002 , 00*3"));
    EXPECT_TRUE(filter->onOk());
    EXPECT_FALSE(filter->isVisibleTo(panel.get()));
    EXPECT_EQ(MonitoringFilter().codeList, QStringLiteral("0002,00*3"));
    EXPECT_FALSE(MonitoringFilter().FilterDeviceSet.isEmpty());
    EXPECT_FALSE(MonitoringFilter().FilterDeviceSet.contains(livetest::kStore));
    EXPECT_TRUE(MonitoringFilter().FilterDeviceSet.contains(QLatin1Char('[') + livetest::kMainEntrance + QLatin1Char(']')));

    // Reopened: the ticks come from the device set.
    controls->filterSetupButton->click();
    EXPECT_EQ(itemOf(livetest::kStore)->checkState(), Qt::Unchecked);
    filter->onUntickAll();
    filter->onOk();
    EXPECT_EQ(MonitoringFilter().FilterDeviceSet, QStringLiteral("[none]"));
    filter->onTickAll();
    filter->onOk();
    EXPECT_EQ(MonitoringFilter().FilterDeviceSet, QString());
}

TEST_F(FilterPanelTest, CodeListKeysAreFilteredAndUpperCased)
{
    panel->show();
    controls->filterSetupButton->click();
    filter->codeListEdit->setFocus();
    // Traced key by key: 0, a and 2 give "0A2", g is dropped, the comma stays, the space is
    // dropped, * and f give "*F", and the hyphen and x are dropped. The incomplete list is
    // accepted here because its format is checked on OK.
    QTest::keyClicks(filter->codeListEdit, QStringLiteral("0a2g, *f-x"));
    EXPECT_EQ(filter->codeListEdit->text(), QStringLiteral("0A2,*F"));
    QTest::keyClick(filter->codeListEdit, Qt::Key_Backspace);
    EXPECT_EQ(filter->codeListEdit->text(), QStringLiteral("0A2,*"));
}

TEST_F(FilterPanelTest, FilterSwitchAndLiveEvents)
{
    vessar::ui::MessageScript script;
    EXPECT_FALSE(vessar::session::state().workstation().MonitoringFilterOn);
    controls->applyFilterButton->click();
    EXPECT_TRUE(vessar::session::state().workstation().MonitoringFilterOn);
    EXPECT_EQ(controls->applyFilterButton->property("imageIndex").toInt(), 10);
    EXPECT_EQ(controls->applyFilterButton->toolTip(), QStringLiteral("Отменить фильтр"));

    // Only the main entrance; exits hidden.
    controls->filterSetupButton->click();
    filter->onUntickAll();
    QListWidgetItem* entrance = nullptr;
    for (int i = 0; i < filter->controllerList->count(); ++i)
        if (FilterItemDeviceId(filter->controllerList->item(i)->text()) == livetest::kMainEntrance)
            entrance = filter->controllerList->item(i);
    ASSERT_TRUE(entrance);
    entrance->setCheckState(Qt::Checked);
    filter->directionList->item(1)->setCheckState(Qt::Unchecked);
    // The frames below make sense only with this filter stored, so a refusal ends the test here.
    ASSERT_TRUE(filter->onOk());

    using livetest::frame;
    panel->reciveevent(frame(livetest::kStore, 0, 3, livetest::kSokolovKey, 1));        // other controller
    panel->reciveevent(frame(livetest::kMainEntrance, 0, 5, livetest::kSokolovKey, 2)); // an exit
    panel->reciveevent(frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 3)); // shown
    // Row 0 is the header, so two rows mean one event. Of the three frames the first fails on the
    // controller and the second, code 5, on the hidden exit direction.
    ASSERT_EQ(panel->eventGrid->RowCount(), 2);
    EXPECT_EQ(panel->eventGrid->Cells(1, 1), QStringLiteral("Главный вход"));
    EXPECT_EQ(panel->eventGrid->Cells(4, 1), QStringLiteral("вход"));

    // A ticked condition with another surname drops the holder's event.
    filter->conditionBoxes[1]->setChecked(true);
    // The condition takes effect on the next frame without another onOk: the count stays at 2 for
    // the other surname and grows once the name matches.
    filter->conditionEdits[1]->setText(QStringLiteral("Другой"));
    panel->reciveevent(frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 4));
    EXPECT_EQ(panel->eventGrid->RowCount(), 2);
    filter->conditionEdits[1]->setText(QStringLiteral("Соколов"));
    panel->reciveevent(frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 5));
    EXPECT_EQ(panel->eventGrid->RowCount(), 3);

    // Filter off: everything again.
    controls->applyFilterButton->click();
    EXPECT_FALSE(vessar::session::state().workstation().MonitoringFilterOn);
    EXPECT_EQ(controls->applyFilterButton->toolTip(), QStringLiteral("Применить фильтр"));
    // The same kind of store event that was dropped at the start now adds a row, since switching
    // off bypasses the stored filter without clearing it.
    panel->reciveevent(frame(livetest::kStore, 0, 3, livetest::kSokolovKey, 6));
    EXPECT_EQ(panel->eventGrid->RowCount(), 4);

    // "Очистить таблицу": the header row only.
    controls->clearGridButton->click();
    EXPECT_EQ(panel->eventGrid->RowCount(), 1);
}

TEST_F(FilterPanelTest, PhotoMonitorWhileStoppedAnsweredNoDoesNothing)
{
    vessar::ui::MessageScript script;
    // The answer has to be queued before the click, because the question is asked while the click
    // is being handled.
    script.answer(vessar::ui::Button::No);
    controls->photoMonitorButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Для открытия фотомонитора необходимо запустить мониторинг.\r\nЗапустить мониторинг?"));
    EXPECT_EQ(controls->photoMonitorButton->property("tag").toInt(), 0);
    EXPECT_EQ(panel->monitoringImage(), 7);
}
