// The windows of the keys section and of the keys a person holds, opened through their openers
// in the program's own window: the range filter, the key card's pages and their questions, the
// barcode preview, and the key pickers of the person card's access page.
#include "programfixture.h"

#include "keys/ui/batchkeysdialog.h"
#include "keys/ui/controlkeypickerdialog.h"
#include "keys/ui/extcodedialog.h"
#include "keys/ui/extcodefield.h"
#include "keys/ui/keybatchpage.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keygrouppage.h"
#include "keys/ui/keypickerdialog.h"
#include "keys/ui/keyrangedialog.h"
#include "keys/ui/keysectionpanel.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "platform/ui/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace wholeprogram;

namespace {

vessar::keys::KeySectionPanel* keys()
{
    return g_program->panel<vessar::keys::KeySectionPanel>(Section::Keys);
}

// The card's access page shown on Соколов, his first access line's cell `col` chosen by a right
// click and the item `item` of the menu that opens taken.
void accessMenuItem(int col, const char* item)
{
    openFirstPersonCard();
    auto* users = g_program->panel<vessar::people::UsersSectionPanel>(Section::People);
    clickTab(users->cardHost().pager, vessar::people::PersonCardView::PageAccess);
    auto* grid = users->cardHost().pager->currentWidget()->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid36"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return grid->DataRowCount() > 0; }, 5000)) << "no access line";
    chooseFromGridMenu(grid, col, 1, item);
}

const OpenerRows rows{{
    // The range filter: the key table shows the keys of the range applied.
    {A | C, Section::Keys, "\"Интервал\" (AdvToolBarButton88)", [] { clickButton(QStringLiteral("AdvToolBarButton88")); },
     "TForm70",
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::keys::KeyRangeDialog*>(w);
         ASSERT_NE(d, nullptr);
         d->lowerEdit->setText(QString::fromUtf8(kSokolovKey));
         d->upperEdit->setText(QString::fromUtf8(kSokolovKey));
         d->applyButton->click();
     },
     {},
     [] {
         const auto* grid = keys()->keyGrid;
         EXPECT_TRUE(testsupport::waitUntil([&] { return grid->DataRowCount() == 1; }, 5000)) << grid->DataRowCount();
         EXPECT_TRUE(grid->RowCells(1).join(QLatin1Char(' ')).contains(QStringLiteral("Соколов")));
         // The range taken off again.
         expectWindow([] { clickButton(QStringLiteral("AdvToolBarButton88")); }, QStringLiteral("TForm70"),
                      [](QWidget* w) { qobject_cast<vessar::keys::KeyRangeDialog*>(w)->resetButton->click(); });
         EXPECT_TRUE(testsupport::waitUntil([&] { return grid->DataRowCount() > 1; }, 5000));
     }},
    // The key card of Соколов's key prints its barcode.
    {A | C, Section::Keys, "\"Печатать штрихкод\" of the key card (AdvGlowButton197)",
     [] {
         ASSERT_NE(keysOnSokolovsKey(), nullptr);
         clickButton(QStringLiteral("AdvGlowButton197"));
     },
     "ReportPreviewWindow", [](QWidget* w) { EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Штрихкод ключа "))); }},
    // The EXT-code of a new guest key: its window starts from the code typed.
    {A | C, Section::Keys, "the EXT-code button of a new guest key",
     [] {
         auto* card = keys()->card;
         card->showPage(vessar::keys::KeyCard::AddPage);
         card->addTypeCombo->setCurrentIndex(1);
         emit card->addTypeCombo->activated(1);
         QLineEdit* code = card->addGuestExtCode->findChild<QLineEdit*>();
         ASSERT_NE(code, nullptr);
         code->setText(QStringLiteral("5"));
         auto* button = card->addGuestExtCode->findChild<QToolButton*>();
         ASSERT_NE(button, nullptr);
         ASSERT_TRUE(button->isVisible());
         button->click();
     },
     "TForm58",
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::keys::ExtCodeDialog*>(w);
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->valueEdit->text(), QStringLiteral("5"));
     }},
    // The batch page registers the ticked keys of its list.
    {A | C, Section::Keys, "\"Добавить выбранные ключи\" (AdvGlowButton63) with a listed key",
     [] {
         auto* card = keys()->card;
         card->showPage(vessar::keys::KeyCard::BatchPage);
         card->batchPage->showRows({{true, QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("777002"), 777002}});
         card->batchPage->registerButton->click();
     },
     "TForm15", [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Все двери"))); }},
    // The key pickers and the key's edit window of the person card's access page.
    {A | C, Section::People, "\"Изменить ключ\" (N47) of an access line's key",
     [] { accessMenuItem(1, "N47"); }, "TForm9",
     // The keys to choose: the free keys, not the key he holds.
     [](QWidget* w) {
         EXPECT_TRUE(shows(w, QStringLiteral("Выберите существующий ключ")));
         const QString free = g_program->mainValue(QStringLiteral(
             "SELECT FIRST 1 ID FROM FB_KEY WHERE ID>0 AND FBLOCK=0 AND GUID<1 AND COALESCE(FLAG2,0)=0 AND COALESCE(FLAG3,0)=0 "
             "AND (EXPD>=CURRENT_DATE OR EXPD=DATE '1900-01-01') ORDER BY ID")).toString();
         ASSERT_FALSE(free.isEmpty()) << "the demo has no free key";
         auto* d = qobject_cast<vessar::keys::KeyPickerDialog*>(w);
         ASSERT_NE(d, nullptr);
         EXPECT_TRUE(testsupport::waitUntil([&] { return shows(d->keyGrid, free); }, 5000)) << shows(d->keyGrid, free).message();
         for (int r = 1; r <= d->keyGrid->DataRowCount(); ++r)
             EXPECT_FALSE(d->keyGrid->RowCells(r).contains(QString::fromUtf8(kSokolovKey))) << "the held key is offered";
     }},
    {A | C, Section::People, "\"Закрепить контрольный ключ\" (N49) of an access line",
     [] { accessMenuItem(2, "N49"); }, "TForm40",
     // Every key may be a control key: Соколов's own is listed with him as its holder.
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::keys::ControlKeyPickerDialog*>(w);
         ASSERT_NE(d, nullptr);
         const QString holder = g_program->mainValue(QStringLiteral("SELECT FIO FROM FB_USR WHERE ID=:u"),
                                                     {{QStringLiteral("u"), QString::fromUtf8(kSokolov).toLongLong()}}).toString();
         const QString row = QString::fromUtf8(kSokolovKey) + QLatin1Char(' ') + holder;
         EXPECT_TRUE(testsupport::waitUntil([&] {
             for (const QString& r : listedRows(d->keyGrid))
                 if (r.startsWith(row))
                     return true;
             return false;
         }, 5000)) << row.toStdString() << " is not listed: " << listedRows(d->keyGrid).mid(0, 10).join(QStringLiteral(" | ")).toStdString();
     }},
    {A | C, Section::People, "\"Редактировать ключ\" (N52) of an access line's key",
     [] { accessMenuItem(1, "N52"); }, "TForm23", [](QWidget* w) { EXPECT_TRUE(shows(w, QString::fromUtf8(kSokolovKey))); }},
}};

} // namespace

namespace wholeprogram {

// "Групповая обработка ключей": the pass limit of Соколов's ticked key changed from the page's
// "Выполнить", under the progress wait panel TForm19, and then taken off again.
TEST_F(WholeProgram, TheKeyGroupPageRunsUnderTheProgressWaitPanel)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Keys));
    vessar::keys::KeySectionPanel* keys = keysOnSokolovsKey();
    ASSERT_NE(keys, nullptr);
    keys->card->showPage(vessar::keys::KeyCard::GroupPage);
    vessar::keys::KeyGroupPage* group = keys->card->groupPage;
    ASSERT_TRUE(group->isVisible());
    auto* grid = keys->keyGrid;
    const int row = grid->Row();
    ASSERT_GT(row, 0);
    ASSERT_TRUE(grid->RowCells(row).contains(QString::fromUtf8(kSokolovKey)));
    int tick = -1;
    for (int c = 0; c < grid->ColCount() && tick < 0; ++c)
        if (grid->HasCheckBox(c, row))
            tick = c;
    ASSERT_GE(tick, 0) << "the key has no tick box";
    grid->SetCheckBoxState(tick, row, true);
    emit grid->checkBoxToggled(tick, row, true);
    ASSERT_EQ(group->countLabel->text(), QStringLiteral("1"));

    // The wait panel, as it shows while the keys are changed.
    QStringList panelTexts;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("TForm19") && top->isVisible() && panelTexts.isEmpty())
                panelTexts = shownTexts(top);
    });
    watch.start(1);
    auto limitOf = [&] {
        return p().mainValue(QStringLiteral("SELECT FLAG1 FROM FB_KEY WHERE ID=:k"), {{QStringLiteral("k"), QString::fromUtf8(kSokolovKey).toLongLong()}});
    };
    const QVariant before = limitOf();
    group->actionCombo->setCurrentIndex(3);
    ASSERT_TRUE(group->limitBox->isVisible());
    if (group->unlimitedCheck->isChecked())
        group->unlimitedCheck->click();
    group->limitSpin->setValue(7);
    p().script.clear();
    group->runButton->click();
    watch.stop();
    EXPECT_TRUE(panelTexts.join(QLatin1Char(' ')).contains(QStringLiteral("Обработка выбранных ключей")))
        << "TForm19 did not show: " << panelTexts.join(QStringLiteral(" | ")).toStdString();
    // The page tells first that the limit is changed only on ordinary keys.
    EXPECT_TRUE(messagesWere({"доступно для изменения только для ключей с типом \"Обычный ключ\"", "Ключей изменено: 1"}));
    EXPECT_EQ(limitOf().toInt(), 7);

    // The limit taken off again: the key as it was.
    keys = keysOnSokolovsKey();
    keys->card->showPage(vessar::keys::KeyCard::GroupPage);
    const int again = keys->keyGrid->Row();
    keys->keyGrid->SetCheckBoxState(tick, again, true);
    emit keys->keyGrid->checkBoxToggled(tick, again, true);
    group->actionCombo->setCurrentIndex(3);
    group->unlimitedCheck->setChecked(true);
    p().script.clear();
    group->runButton->click();
    EXPECT_TRUE(messagesWere({"доступно для изменения только для ключей с типом \"Обычный ключ\"", "Ключей изменено: 1"}));
    EXPECT_NE(limitOf().toInt(), 7);
    EXPECT_EQ(limitOf().isNull(), before.isNull());
    p().logout();
}

} // namespace wholeprogram
