// The print previews the operator opens by their buttons in the program's own window: the people
// list and a guest's pass of the users section, the yearly schedule print, and the access list and
// the keys by controller of a person's access page. Each preview shows what the fixture's data
// gives, read from the database by the case.
#include "programfixture.h"

#include "access/ui/schedulespage.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "platform/db/db.h"
#include "platform/report/preparedreport.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "platform/ui/grid.h"

#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace wholeprogram {
namespace {

// Every text of the preview's pages, in their order, joined by single spaces.
QString previewText(QWidget* window)
{
    auto* view = window ? window->findChild<vessar::report::ReportPreview*>() : nullptr;
    if (!view || !view->report())
        return {};
    QStringList texts;
    for (int page = 0; page < view->report()->pageCount(); ++page)
        texts += view->report()->pageTexts(page);
    return texts.join(QLatin1Char(' ')).simplified();
}

// Opens the preview by `trigger` and checks its title and that its pages hold every one of
// `expected` (each a run of texts as the page prints them, spaces between).
void expectPreview(const std::function<void()>& trigger, const QString& title, const QStringList& expected)
{
    SCOPED_TRACE(title.toStdString());
    g_program->script.clear();
    EXPECT_TRUE(expectWindow(trigger, QStringLiteral("ReportPreviewWindow"), [&](QWidget* preview) {
        EXPECT_EQ(preview->windowTitle(), title);
        const QString text = previewText(preview);
        for (const QString& e : expected)
            EXPECT_TRUE(!e.trimmed().isEmpty() && text.contains(e.simplified()))
                << "the preview lacks \"" << e.toStdString() << "\"; it shows: " << text.left(1200).toStdString();
    })) << "no preview";
    EXPECT_TRUE(messagesWere({}));
    g_program->script.clear();
}

// Presses the menu button and takes the item `item` of the menu it pops up, both with the mouse.
void chooseFromButtonMenu(QToolButton* button, const char* item)
{
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    QAction* action = button->menu()->findChild<QAction*>(QString::fromUtf8(item));
    ASSERT_NE(action, nullptr) << item;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMenu* menu = button->menu();
        if (!menu->isVisible())
            return;
        poll.stop();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    poll.start();
    press(button);
    ASSERT_FALSE(poll.isActive()) << "the menu of " << button->objectName().toStdString() << " did not open";
}

// "aabbccddeeff" as the program writes a controller's address: "AA:BB:CC:DD:EE:FF".
QString macText(const QString& id)
{
    QStringList pairs;
    for (int i = 0; i < id.size(); i += 2)
        pairs << id.mid(i, 2).toUpper();
    return pairs.join(QLatin1Char(':'));
}

} // namespace

TEST_F(WholeProgram, PrintPreviewsOpenByTheirButtonsAndShowTheData)
{
    // The guest pass is printed by the guest pass office's edition.
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("tarvelprom"), QStringLiteral("1"));
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    const qint64 sokolov = QString::fromUtf8(kSokolov).toLongLong();
    const vessar::db::Params him{{QStringLiteral("u"), sokolov}};
    const QString fio = p().mainValue(QStringLiteral("SELECT FIO FROM FB_USR WHERE ID=:u"), him).toString();
    ASSERT_FALSE(fio.isEmpty());

    // "Печатать таблицу" of the users section: the rows the table shows (turned to Соколов), his
    // with his tab number and names.
    ASSERT_TRUE(p().open(Section::People));
    auto* users = p().panel<vessar::people::UsersSectionPanel>(Section::People);
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return users->table()->grid()->DataRowCount() > 0; }, 10000));
    const QString tabnum = p().mainValue(QStringLiteral("SELECT TABNUM FROM FB_USR WHERE ID=:u"), him).toString();
    const QString lname = p().mainValue(QStringLiteral("SELECT LNAME FROM FB_USR WHERE ID=:u"), him).toString();
    const QString fname = p().mainValue(QStringLiteral("SELECT FNAME FROM FB_USR WHERE ID=:u"), him).toString();
    users->table()->jumpTo(QString::fromUtf8(kSokolov));
    ASSERT_TRUE(testsupport::waitUntil([&] { return users->table()->selectedRowCells().value(0) == QString::fromUtf8(kSokolov); }, 5000));
    expectPreview([] { clickButton(QStringLiteral("printTableButton")); }, QStringLiteral("Список пользователей"),
                  {QStringLiteral("Список пользователей"), tabnum + QLatin1Char(' ') + lname + QLatin1Char(' ') + fname});

    // "Печать пропуска" on a guest's row: his names and his document (the first property).
    {
        const vessar::db::Result guest = [&] {
            vessar::db::Session db;
            db.open(p().dbs.mainParams());
            return db.query(QStringLiteral("SELECT FIRST 1 ID, TABNUM, LNAME || ' ' || FNAME || ' ' || SNAME, DOP1 FROM FB_USR "
                                           "WHERE GUEST=1 AND COALESCE(DOP1,'')<>'' ORDER BY ID"));
        }();
        ASSERT_GT(guest.size(), 0) << "the demo has no guest with a document";
        users->table()->jumpTo(guest.value(0, 0).toString());
        ASSERT_TRUE(testsupport::waitUntil([&] { return users->table()->selectedRowCells().value(0) == guest.value(0, 0).toString(); }, 5000));
        // The button lies in the card's edit panel: the operator opens it with the toolbar's
        // "показать панель редактирования" and finds the button whole inside the main window.
        auto* editPanelButton = find<QAbstractButton>(QStringLiteral("AdvToolBarButton24"));
        ASSERT_NE(editPanelButton, nullptr);
        if (!editPanelButton->isChecked())
            press(editPanelButton);
        ASSERT_TRUE(users->editPanelOpen());
        const QString surname = guest.value(0, 2).toString().section(QLatin1Char(' '), 0, 0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return users->cardHost().caption->text().contains(surname); }, 5000))
            << "the card shows \"" << users->cardHost().caption->text().toStdString() << "\"";
        auto* passButton = find<QAbstractButton>(QStringLiteral("AdvGlowButton122"));
        ASSERT_NE(passButton, nullptr);
        const QRect shown(passButton->mapTo(w, QPoint()), passButton->size());
        EXPECT_GE(shown.height(), passButton->minimumSizeHint().height()) << "height " << shown.height();
        EXPECT_GE(shown.width(), passButton->minimumSizeHint().width()) << "width " << shown.width();
        EXPECT_TRUE(w->rect().contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
                                               << " in " << w->width() << "x" << w->height();
        expectPreview([&] { press(passButton); }, QStringLiteral("Печать пропуска"),
                      {guest.value(0, 2).toString(), guest.value(0, 3).toString()});
    }

    // "Печать списка доступов" and "... с разбивкой по контроллерам" of Соколов's access page: his
    // access with his key and its scheme; the controllers of that scheme, each with his key.
    {
        openFirstPersonCard();
        clickTab(users->cardHost().pager, vessar::people::PersonCardView::PageAccess);
        QWidget* page = users->cardHost().pager->currentWidget();
        auto* grid = page->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid36"));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] { return grid->DataRowCount() > 0; }, 5000)) << "no access line";
        grid->SetRow(1);
        emit grid->cellClicked(1, 1);
        const QString scheme = p().mainValue(QStringLiteral("SELECT FIRST 1 o.NAME FROM FB_TDG d JOIN FB_ODO o ON o.ID=d.TD WHERE d.USERID=:u"), him).toString();
        ASSERT_FALSE(scheme.isEmpty());
        auto* print = page->findChild<QToolButton*>(QStringLiteral("AdvGlowMenuButton1"));
        expectPreview([&] { chooseFromButtonMenu(print, "N88"); }, QStringLiteral("Список доступов"),
                      {fio, QStringLiteral("Доступ №1"), QString::fromUtf8(kSokolovKey), scheme});
        const QString controller = p().mainValue(QStringLiteral("SELECT FIRST 1 c.KONT FROM FB_TDG d JOIN FB_ODO2 c ON c.OB=d.TD "
                                                                "WHERE d.USERID=:u ORDER BY c.KONT"), him).toString();
        const QString name = p().mainValue(QStringLiteral("SELECT NAME FROM FB_DVS WHERE ID=:c"), {{QStringLiteral("c"), controller}}).toString();
        ASSERT_FALSE(name.isEmpty());
        expectPreview([&] { chooseFromButtonMenu(print, "N89"); }, QStringLiteral("Список ключей по контроллерам"),
                      {fio, name + QStringLiteral(" (") + macText(controller) + QStringLiteral(") ") + QString::fromUtf8(kSokolovKey)});
    }

    // "Печать графика" of the open access schedule: the year, each working day with the intervals
    // of its time mode.
    {
        ASSERT_TRUE(p().open(Section::AccessSchedules));
        openFirstSchedule(Section::AccessSchedules, "AdvOfficePager4", "SectionListBox1");
        auto* schedules = sectionPanel(Section::AccessSchedules)->findChild<vessar::access::SchedulesPage*>();
        ASSERT_NE(schedules, nullptr);
        const vessar::access::OpenSchedule open = schedules->openSchedule();
        ASSERT_GT(open.id, 0);
        vessar::db::Session db;
        db.open(p().dbs.mainParams());
        const vessar::db::Result day = db.query(
            QStringLiteral("SELECT FIRST 1 DAT, TR FROM FB_GRA2 WHERE GRAF=:s AND EXTRACT(YEAR FROM DAT)=:y ORDER BY DAT"),
            {{QStringLiteral("s"), open.id}, {QStringLiteral("y"), open.year}});
        ASSERT_GT(day.size(), 0) << "the schedule has no working day";
        const QDate date = day.value(0, 0).toDate();
        const vessar::db::Result intervals = db.query(QStringLiteral("SELECT START1, FINISH FROM FB_TIN WHERE PARENT=:t ORDER BY START1"),
                                                      {{QStringLiteral("t"), day.value(0, 1).toLongLong()}});
        ASSERT_GT(intervals.size(), 0);
        QString times;
        for (int i = 0; i < intervals.size(); ++i)
            times += intervals.value(i, 0).toTime().toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ")
                + intervals.value(i, 1).toTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("; ");
        expectPreview([] { clickButton(QStringLiteral("AdvGlowButton59")); }, QStringLiteral("График: ") + open.name,
                      {open.name, date.toString(QStringLiteral("d.MM.yyyy")) + QLatin1Char(' ') + times});
    }
    p().logout();
}

} // namespace wholeprogram
