// The windows of the keys section and of the keys a person holds, opened through their openers
// in the program's own window: the range filter, the key card's pages and their questions, the
// barcode preview, and the key pickers of the person card's access page.
#include "programfixture.h"

#include "keys/ui/batchkeysdialog.h"
#include "keys/ui/extcodedialog.h"
#include "keys/ui/extcodefield.h"
#include "keys/ui/keybatchpage.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keyrangedialog.h"
#include "keys/ui/keysectionpanel.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "platform/ui/grid.h"

#include <QComboBox>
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
     [](QWidget* w) {
         EXPECT_TRUE(shows(w, QStringLiteral("Выберите существующий ключ")));
     }},
    {A | C, Section::People, "\"Закрепить контрольный ключ\" (N49) of an access line",
     [] { accessMenuItem(2, "N49"); }, "TForm40", [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Ключ"))); }},
    {A | C, Section::People, "\"Редактировать ключ\" (N52) of an access line's key",
     [] { accessMenuItem(1, "N52"); }, "TForm23", [](QWidget* w) { EXPECT_TRUE(shows(w, QString::fromUtf8(kSokolovKey))); }},
}};

} // namespace
