// The windows of the people sections opened through their openers in the program's own window:
// the users section's toolbar, its table and the person card's pages, the group-processing
// wizard and its questions, the archive of deleted people, and the print windows they open.
#include "programfixture.h"

#include "people/ui/groupactionswizard.h"
#include "people/ui/personcardview.h"
#include "people/ui/persondeletedialog.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "platform/ui/grid.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace wholeprogram;

namespace {

using vessar::people::PersonCardView;

vessar::people::UsersSectionPanel* users()
{
    return g_program->panel<vessar::people::UsersSectionPanel>(Section::People);
}

// The person card on Соколов with its page `page` shown, as a click on its tab shows it.
QWidget* cardPage(int page)
{
    openFirstPersonCard();
    QTabWidget* pager = users()->cardHost().pager;
    clickTab(pager, page);
    return pager->currentWidget();
}

// Clicks the button `name` of the card page `page`; it must be shown, as the operator sees it.
void clickOnCardPage(int page, const char* name)
{
    QWidget* shown = cardPage(page);
    ASSERT_NE(shown, nullptr);
    auto* b = shown->findChild<QAbstractButton*>(QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isVisible()) << name << " is not shown";
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
}

// The group-processing wizard taken to its third step with every listed person ticked and the
// action `action` chosen.
void wizardAtAction(vessar::people::GroupActionsWizard* wizard, int action)
{
    ASSERT_NE(wizard, nullptr);
    while (wizard->wizardStep < 2)
        wizard->nextButton->click();
    ASSERT_GT(wizard->grid->DataRowCount(), 0) << "the wizard lists nobody";
    QPushButton* tickAll = nullptr;
    for (QPushButton* b : wizard->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Отметить все"))
            tickAll = b;
    ASSERT_NE(tickAll, nullptr);
    tickAll->click();
    wizard->nextButton->click();
    ASSERT_EQ(wizard->wizardStep, 3);
    wizard->actions->setCurrentRow(action);
}

// The pass print window prints the passes of the people it was given: its preview shows `name`.
void printsPassOf(QWidget* window, const char* name)
{
    QPushButton* print = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Печать"))
            print = b;
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(expectWindow([&] { print->click(); }, QStringLiteral("ReportPreviewWindow"),
                             [name](QWidget* preview) { EXPECT_TRUE(shows(preview, QString::fromUtf8(name))); }));
}

// A file of people to import: the import window maps its first line.
QString importFile()
{
    static QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/people.txt");
    QFile f(name);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("0950\tПетров\tИгорь\tСеменович\n").toUtf8());
    return name;
}

const OpenerRows rows{{
    // The users table's Delete key asks about the chosen person by name (the question is
    // declined: nobody is deleted).
    {A | C, Section::People, "Delete in the users table (AdvStringGrid4) on Соколов",
     [] {
         openFirstPersonCard();
         QTest::keyClick(users()->table()->grid(), Qt::Key_Delete);
     },
     "TForm75",
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::people::PersonDeleteDialog*>(w);
         ASSERT_NE(d, nullptr);
         EXPECT_TRUE(d->question->text().contains(QStringLiteral("Соколов Андрей"))) << d->question->text().toStdString();
     }},
    // The card's pass page shown by its tab prints the person's pass.
    {A | C, Section::People, "\"Напечатать пропуск на выбраного пользователя\" (AdvGlowButton70) of the shown pass page",
     [] { clickOnCardPage(PersonCardView::PagePass, "AdvGlowButton70"); }, "TPrintForm3",
     [](QWidget* w) { printsPassOf(w, "Соколов"); }},
    {A | C, Section::People, "\"Карточка пользователя\" (AdvGlowButton242)",
     [] {
         openFirstPersonCard();
         clickButton(QStringLiteral("AdvGlowButton242"));
     },
     "TForm73", [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Соколов"))); }},
    {A | C, Section::People, "the department button of the card (UnitAdvEditBtn2Button)",
     [] { clickOnCardPage(PersonCardView::PageProperties, "UnitAdvEditBtn2Button"); }, "TForm49",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Группа технической поддержки"))); }},
    {A | C, Section::People, "\"Закрепить автотранспорт\" of the card's vehicles page (AdvToolBarButton85)",
     [] { clickOnCardPage(PersonCardView::PageVehicles, "AdvToolBarButton85"); }, "TForm64",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("О505ОО50"))); }},
    {A | C, Section::People, "the filter icon of the users table (Image20)",
     [] { clickButton(QStringLiteral("Image20")); }, "TForm89",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Главный бухгалтер"))); }},
    {A | C, Section::People, "\"Экспорт пользователей\" (AdvToolBarButton18)",
     [] { clickButton(QStringLiteral("AdvToolBarButton18")); }, "TForm4",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Свойство #1"))); }},
    {A | C, Section::People, "\"Импорт пользователей\" (AdvToolBarButton19)",
     [] { clickButton(QStringLiteral("AdvToolBarButton19")); }, "TForm5",
     [](QWidget* w) {
         auto* browse = w->findChild<QPushButton*>(QStringLiteral("Button1"));
         ASSERT_NE(browse, nullptr);
         g_program->script.file(importFile());
         browse->click();
         EXPECT_TRUE(shows(w, QStringLiteral("Петров")));
     }},
    {A | C, Section::People, "\"Импорт фотографий\" (AdvToolBarButton61)",
     [] { clickButton(QStringLiteral("AdvToolBarButton61")); }, "TForm85",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Файлов найдено"))); }},
    // The wizard's steps: its list holds the people, its actions open the property change, the
    // schedule extension and the pass print.
    {A | C, Section::People, "\"Групповая обработка\" (AdvToolBarButton102) to its actions",
     [] { clickButton(QStringLiteral("AdvToolBarButton102")); }, "TForm92",
     [](QWidget* w) {
         auto* wizard = qobject_cast<vessar::people::GroupActionsWizard*>(w);
         wizardAtAction(wizard, 3);
         EXPECT_TRUE(expectWindow([&] { wizard->finishButton->click(); }, QStringLiteral("selectdateform"),
                                  [](QWidget* d) { EXPECT_TRUE(shows(d, QStringLiteral("Главный бухгалтер"))); }));
         wizard->actions->setCurrentRow(4);
         EXPECT_TRUE(expectWindow([&] { wizard->finishButton->click(); }, QStringLiteral("graphupdate"),
                                  [](QWidget* d) { EXPECT_TRUE(shows(d, QStringLiteral("Пятидневка"))); }));
         wizard->actions->setCurrentRow(1);
         EXPECT_TRUE(expectWindow([&] { wizard->finishButton->click(); }, QStringLiteral("TPrintForm3"),
                                  [](QWidget* d) { printsPassOf(d, "Соколов"); }));
     },
     {"Фильтр и дополнительное условие не заданы", "Действие с пользователями успешно выполнено"}},
    // The archive of deleted people: its list, its filter with the authors of the deletions.
    {A | C, Section::RemoteUsers, "\"Настроить фильтр\" of the archive (AdvGlowButton164)",
     [] {
         clickButton(QStringLiteral("AdvGlowButton168"));
         auto* list = find<vessar::ui::StringGrid>(QStringLiteral("AdvStringGrid34"));
         ASSERT_NE(list, nullptr);
         ASSERT_TRUE(shows(list, QStringLiteral("Архипов")));
         clickButton(QStringLiteral("AdvGlowButton164"));
     },
     "TForm74", [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("operator"))); }},
    // A deleted person whose department is no more: the restore asks what stands for it (the
    // question declined, the person comes back without a department).
    {A, Section::RemoteUsers, "\"Восстановить отмеченных\" (AdvGlowButton239) on Зуев",
     [] {
         clickButton(QStringLiteral("AdvGlowButton168"));
         auto* list = find<vessar::ui::StringGrid>(QStringLiteral("AdvStringGrid34"));
         ASSERT_NE(list, nullptr);
         int row = 0;
         for (int r = 1; r <= list->DataRowCount(); ++r)
             if (list->Cells(2, r) == QStringLiteral("Зуев"))
                 row = r;
         ASSERT_GT(row, 0) << "Зуев is not in the archive";
         list->SetCheckBoxState(0, row, true);
         g_program->script.answer(Button::Yes);
         clickButton(QStringLiteral("AdvGlowButton239"));
     },
     "TForm43", [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Склад готовой продукции"))); },
     {"Вы действительно хотите восстановить отмеченных (1) пользователей?", "Выполнено"}},
}};

} // namespace
