// Windows and pages the walk of the openers does not reach on its logins: the person card's and
// the key card's pages shown by their tabs, the stream buttons of the monitoring toolbar, and the
// windows of the workstation switches (the guest pass office's batch of guests, the bottom bar of
// forced loads), on a login with those switches on.
#include "programfixture.h"

#include "platform/report/preparedreport.h"
#include "platform/report/ui/reportpreview.h"

#include "keys/ui/keycard.h"
#include "keys/ui/keysectionpanel.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "platform/ui/grid.h"

#include <QPushButton>

#include <cstdio>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace wholeprogram;

namespace {

// What each page of the card shows of Соколов (a page not listed shows the card's caption).
struct CardPageText {
    int page;
    const char* text;
};
const CardPageText kCardPageTexts[] = {
    {vessar::people::PersonCardView::PageProperties, "Соколов"},
    {vessar::people::PersonCardView::PageAccess, "1000001"},
    {vessar::people::PersonCardView::PagePass, "Соколов"},
    {vessar::people::PersonCardView::PageReportSchedule, "Пятидневка"},
    {vessar::people::PersonCardView::PageVehicles, "А123ВС77"},
};

} // namespace

TEST_F(WholeProgram, EveryPageOfThePersonCardShowsThePerson)
{
    ASSERT_NE(p().login(kAccounts[0]), nullptr);
    ASSERT_TRUE(p().open(Section::People));
    p().script.clear();
    openFirstPersonCard();
    auto* users = p().panel<vessar::people::UsersSectionPanel>(Section::People);
    QTabWidget* pager = users->cardHost().pager;
    QStringList shown;
    for (int page = 0; page < pager->count(); ++page) {
        if (!pager->isTabVisible(page))
            continue;
        SCOPED_TRACE(pager->tabText(page).toStdString());
        shown << pager->tabText(page).trimmed();
        clickTab(pager, page);
        for (const CardPageText& t : kCardPageTexts) {
            if (t.page == page) {
                EXPECT_TRUE(testsupport::waitUntil([&] { return shows(pager->currentWidget(), QString::fromUtf8(t.text)); }, 5000))
                    << shows(pager->currentWidget(), QString::fromUtf8(t.text)).message();
            }
        }
        if (page == vessar::people::PersonCardView::PagePass) {
            // The pass page's own preview (frxPreview1) lays out his pass.
            auto* preview = pager->currentWidget()->findChild<vessar::report::ReportPreview*>(QStringLiteral("frxPreview1"));
            ASSERT_NE(preview, nullptr);
            auto passShown = [&] {
                if (!preview->isVisible() || !preview->report())
                    return false;
                for (int i = 0; i < preview->report()->pageCount(); ++i)
                    if (preview->report()->pageTexts(i).join(QLatin1Char(' ')).contains(QStringLiteral("Соколов")))
                        return true;
                return false;
            };
            EXPECT_TRUE(testsupport::waitUntil(passShown, 5000)) << "frxPreview1 does not show the pass of Соколов";
        }
        EXPECT_TRUE(messagesWere({}));
        p().script.clear();
    }
    std::printf("[ card     ] pages shown: %s\n", qPrintable(shown.join(QStringLiteral(", "))));
    for (const CardPageText& t : kCardPageTexts)
        EXPECT_TRUE(pager->isTabVisible(t.page)) << pager->tabText(t.page).toStdString() << " is not offered";
}

TEST_F(WholeProgram, WorkstationSwitchesOpenTheirWindows)
{
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("tarvelprom"), QStringLiteral("1"));
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("dops8756"), QStringLiteral("1"));
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    p().script.clear();

    // The bottom bar of forced loads: the synchronisation status, the full load after its question.
    auto* bar = find<QWidget>(QStringLiteral("yanpanel"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QPushButton* load = nullptr;
    QPushButton* sync = nullptr;
    for (QPushButton* b : bar->findChildren<QPushButton*>())
        (b->text().contains(QStringLiteral("загрузку")) ? load : sync) = b;
    ASSERT_NE(load, nullptr);
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(expectWindow([&] { sync->click(); }, QStringLiteral("TForm13"),
                             [](QWidget* d) {
                                 EXPECT_TRUE(shows(d, QStringLiteral("Всего:")));
                                 EXPECT_TRUE(testsupport::waitUntil([&] { return bool(shows(d, QStringLiteral("Склад"))); }, 5000));
                             }));
    EXPECT_TRUE(messagesWere({}));
    p().script.clear();
    p().script.answer(Button::Yes);
    EXPECT_TRUE(expectWindow([&] { load->click(); }, QStringLiteral("TForm25"),
                             [](QWidget* d) { EXPECT_TRUE(shows(d, QStringLiteral("Полная загрузка"))); }));
    EXPECT_TRUE(messagesWere({"загрузку"}));
    p().script.clear();

    // The guest pass office's batch of guests.
    ASSERT_TRUE(p().open(Section::People));
    auto* batch = find<QToolButton>(QStringLiteral("AdvToolBarButton44"));
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(batch->isVisible());
    EXPECT_TRUE(expectWindow([&] { batch->click(); }, QStringLiteral("TForm32"),
                             [](QWidget* d) { EXPECT_TRUE(shows(d, QStringLiteral("Группа технической поддержки"))); }));
    EXPECT_TRUE(messagesWere({}));
    p().logout();
}

// The key card's pages on Соколов's key, found by the toolbar's "Перейти".
TEST_F(WholeProgram, EveryPageOfTheKeyCardShowsTheKey)
{
    ASSERT_NE(p().login(kAccounts[0]), nullptr);
    ASSERT_TRUE(p().open(Section::Keys));
    p().script.clear();
    p().script.text(QString::fromUtf8(kSokolovKey));
    clickButton(QStringLiteral("AdvToolBarButton21"));
    auto* keys = p().panel<vessar::keys::KeySectionPanel>(Section::Keys);
    ASSERT_TRUE(testsupport::waitUntil([&] { return keys->keyGrid->Row() > 0; }, 5000));
    EXPECT_TRUE(keys->keyGrid->RowCells(keys->keyGrid->Row()).join(QLatin1Char(' ')).contains(QStringLiteral("Соколов")));
    QTabWidget* pager = keys->card->pager;
    const std::pair<int, const char*> texts[] = {
        {vessar::keys::KeyCard::EditPage, "Соколов"},
        {vessar::keys::KeyCard::HistoryPage, "Соколов Андрей"},
        {vessar::keys::KeyCard::BatchPage, "Выбрано ключей 0 из 0"},
    };
    for (int page = 0; page < pager->count(); ++page) {
        if (!pager->isTabVisible(page) || !pager->isTabEnabled(page))
            continue;
        SCOPED_TRACE(pager->tabText(page).toStdString());
        clickTab(pager, page);
        for (const auto& [at, text] : texts) {
            if (at == page) {
                EXPECT_TRUE(testsupport::waitUntil([&] { return shows(pager->currentWidget(), QString::fromUtf8(text)); }, 5000))
                    << shows(pager->currentWidget(), QString::fromUtf8(text)).message();
            }
        }
    }
    for (const auto& [at, text] : texts)
        EXPECT_TRUE(pager->isTabVisible(at) && pager->isTabEnabled(at)) << pager->tabText(at).toStdString() << " is not offered";
    EXPECT_TRUE(messagesWere({}));
}

// The stream buttons of the monitoring toolbar: one per camera of the installation's list, each
// handing its stream to the VLC player (here none is installed: the operator is told so).
TEST_F(WholeProgram, StreamButtonsStartThePlayerOfTheirCamera)
{
    ASSERT_NE(p().login(kAccounts[0]), nullptr);
    ASSERT_TRUE(p().open(Section::Monitoring));
    auto* second = find<QToolButton>(QStringLiteral("AdvToolBarButton52"));
    auto* third = find<QToolButton>(QStringLiteral("AdvToolBarButton53"));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(second->isEnabled());
    EXPECT_FALSE(third->isEnabled());
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toLocal8Bit());
    p().script.clear();
    second->click();
    qputenv("PATH", path);
    EXPECT_TRUE(messagesWere({"Ошибка запуска VLC media player"}));
}
