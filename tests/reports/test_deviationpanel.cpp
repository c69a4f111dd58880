// The section "Документы отклонений" on the small register: the list and its kept row, the empty
// state, the editing pages with their rules and messages, the types page, the search, the filter
// dialog with the department tree and the filter switch, and the Excel export read back.
#include "deviationfixture.h"
#include "mainwindow/ui/sectionregistry.h"
#include "people/ui/employeepickerwindow.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/filejob.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"
#include "reports/deviationdocstore.h"
#include "reports/ui/deviationdocpage.h"
#include "reports/ui/deviationdocspanel.h"
#include "reports/ui/deviationfilterdialog.h"
#include "reports/ui/reportsregister.h"
#include "support/childprogram.h"
#include "support/dayofstep.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QShowEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace vessar::reports;
using namespace devdocstest;
using vessar::ui::Button;
using vessar::ui::Icon;
using vessar::ui::MessageScript;

namespace {

// Fixture for the section's tests: it makes the panel the way the main window would, by looking up
// the registered section and calling its createPanel and load. Each test therefore starts with the
// list already filled from the suite's four documents and three types, and with no row chosen by
// the test itself.
class DeviationSection : public DeviationSuite {
protected:
    void SetUp() override
    {
        // Read before the panel exists, so that a run crossing midnight can still match the create
        // page's default date against the day on which the step began.
        madeOn = QDate::currentDate();
        DeviationSuite::SetUp();
        // The registry is shared by the whole process, so it is emptied both here and in TearDown;
        // the lookup below can then find only what this SetUp registered.
        vessar::mainwindow::ClearRegistry();
        RegisterDeviationDocumentsSection();
        const auto* section = vessar::mainwindow::RegisteredSection(vessar::mainwindow::Section::DeviationDocuments);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null panel. TearDown still runs, and resetting an empty host does no harm.
        ASSERT_NE(section, nullptr);
        host = std::make_unique<QWidget>();
        panel = qobject_cast<DeviationDocsPanel*>(section->createPanel(host.get()));
        ASSERT_NE(panel, nullptr);
        host->resize(1200, 800);
        section->load(panel);
    }
    void TearDown() override
    {
        // The widgets go before the registry is cleared, and panel must not be used after this
        // line: it is a plain pointer that nothing here resets.
        host.reset();
        vessar::mainwindow::ClearRegistry();
    }

    // Reads the numbers the user would see, in their current order. Cells counts the header as row
    // 0, so data starts at 1, while Qt's isRowHidden counts data rows from 0; hence row - 1.
    // Filtered rows are hidden rather than removed, so without that check they would be listed
    // too.
    QStringList listedNumbers() const
    {
        QStringList out;
        for (int row = 1; row < panel->grid->RowCount(); ++row)
            if (!panel->grid->isRowHidden(row - 1))
                out << panel->grid->Cells(DocNumber, row);
        return out;
    }
    // Gives the grid row counted with the header, ready for SetRow, Cells and CellColor, or -1
    // when the document is not in the list. The search covers hidden rows' ids as well only as far
    // as FindRow does, so visibility is tested through listedNumbers instead.
    int rowOf(qint64 doc) const { return panel->grid->FindRow(DocId, QString::number(doc)); }
    // Returns 0 when no data row is current: Row() is -1 after a deletion, and 0 would be the
    // header, whose cell holds no id.
    qint64 currentDoc() const
    {
        const int row = panel->grid->Row();
        return row < 1 ? 0 : panel->grid->Cells(DocId, row).toLongLong();
    }
    // Chooses by the type id kept as the item's data, so the label's wording does not matter. An
    // id that is not in the list gives index -1, which leaves no type chosen.
    static void chooseType(DeviationDocPage* page, qint64 type)
    {
        page->typeList->setCurrentIndex(page->typeList->findData(type));
    }
    // Presses the page's employee button and picks the person in "Выбор сотрудника".
    void pickEmployee(DeviationDocPage* page, qint64 person)
    {
        bool picked = false;
        // Queued before the click because the picker has to be handled while click() is still
        // running: the zero timer fires in the event loop entered there. The captures by reference
        // hold for the same reason, as this function has not returned yet.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* picker = qobject_cast<vessar::people::EmployeePickerWindow*>(w); picker && picker->isVisible()) {
                    // Column 6 of the picker's grid holds the person's id, compared as text.
                    picker->pick(picker->grid->FindRow(6, QString::number(person)));
                    picked = true;
                }
        });
        page->employeeButton->click();
        // This assertion leaves only the helper, not the test that called it; the callers check
        // the employee field afterwards, so a failed pick shows there too.
        ASSERT_TRUE(picked);
    }
    static QStringList recordTexts(const MessageScript& s)
    {
        return s.texts();
    }

    std::unique_ptr<QWidget> host;
    DeviationDocsPanel* panel = nullptr;
    QDate madeOn; // the test's date before the panel was made
};

TEST_F(DeviationSection, ListShowsTheDocumentsAndKeepsTheEditedRow)
{
    // The loaded order is the exact reverse of the ascending sort by start date below, so that
    // sort has to move the rows to pass.
    EXPECT_EQ(listedNumbers(), (QStringList{QStringLiteral("К-7"), QStringLiteral("Б-1"), QStringLiteral("ОТ 12"), QStringLiteral("Б-9")}));
    EXPECT_EQ(panel->grid->VisibleColumns().size(), 12);
    EXPECT_EQ(panel->grid->CellColor(0, rowOf(kDocPetrov)), QColor(0xF3, 0xF3, 0xF3)); // inactive
    EXPECT_NE(panel->grid->CellColor(0, rowOf(kDocIvanov)), QColor(0xF3, 0xF3, 0xF3));
    EXPECT_EQ(panel->filterToggle->toolTip(), QStringLiteral("Применить фильтр"));
    EXPECT_TRUE(panel->pager->isTabEnabled(DeviationDocsPanel::EditPage));
    // The create page shown with the list is ready for a new document.
    EXPECT_EQ(panel->pager->currentIndex(), DeviationDocsPanel::CreatePage);
    EXPECT_TRUE(testsupport::DayOfTheStep(panel->createPage->start->date(), madeOn))
        << panel->createPage->start->date().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(panel->createPage->days->value(), 1);
    EXPECT_TRUE(panel->createPage->bySchedule->isChecked());
    EXPECT_EQ(panel->createPage->typeList->count(), 3);
    // The edit page's type list is loaded with the list, nothing chosen.
    EXPECT_EQ(panel->editPage->typeList->count(), 3);
    EXPECT_EQ(panel->editPage->typeList->itemText(2), QStringLiteral("Отпуск (ОТ)"));

    // Dates sort as dates, not as texts.
    panel->grid->SortByColumn(DocStart, Qt::AscendingOrder);
    // Sorting rearranges the rows, so row numbers taken before it no longer hold; this is why the
    // tests ask rowOf again each time.
    EXPECT_EQ(listedNumbers(), (QStringList{QStringLiteral("Б-9"), QStringLiteral("ОТ 12"), QStringLiteral("Б-1"), QStringLiteral("К-7")}));

    // A row chosen shows the document on the edit page.
    panel->grid->SetRow(rowOf(kDocPetrov));
    EXPECT_EQ(panel->pager->currentIndex(), DeviationDocsPanel::EditPage);
    DeviationDocPage* e = panel->editPage;
    EXPECT_EQ(e->typeList->currentText(), QStringLiteral("Командировка (К)"));
    EXPECT_EQ(e->employee->text(), QStringLiteral("Петров Пётр Петрович"));
    EXPECT_EQ(e->employeeId->text(), QString::number(kPetrov));
    EXPECT_EQ(e->start->date(), QDate(2026, 4, 5));
    EXPECT_EQ(e->end->date(), QDate(2026, 4, 6));
    // Both ends count: 5 to 6 April is 2 days, one more than the difference of the dates.
    EXPECT_EQ(e->days->value(), 2);
    EXPECT_EQ(e->comment->toPlainText(), QStringLiteral("Москва"));
    EXPECT_EQ(e->changed->text(), QStringLiteral("01.04.2026 09:30:00"));
    EXPECT_EQ(e->author->text(), QStringLiteral("admin"));
    // 90 minutes of a type that adds time: the time fields hold 1:30 and may be changed.
    EXPECT_EQ(e->hours->value(), 1);
    EXPECT_EQ(e->minutes->value(), 30);
    EXPECT_FALSE(e->bySchedule->isChecked());
    EXPECT_TRUE(e->hours->isEnabled());
    // isHidden reads the button's own flag. SetUp never shows host, so isVisible would be false
    // for both buttons and could not tell them apart.
    EXPECT_TRUE(panel->deactivateButton->isHidden());
    EXPECT_FALSE(panel->activateButton->isHidden());

    // A change is saved and the reloaded grid keeps the document current.
    MessageScript script;
    e->number->setText(QStringLiteral("К-7/2"));
    panel->saveButton->click();
    // A successful save says nothing, unlike an addition, which confirms with a message.
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_EQ(currentDoc(), kDocPetrov);
    // The ascending sort above had put this document last, so row 1 shows that the reload restored
    // the default order and followed the document by its id, not by its row number.
    EXPECT_EQ(panel->grid->Row(), 1); // newest first again
    // The login is part of the condition: saving has to record the current user as the author
    // together with the new number.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_do WHERE id=:id AND dnum='К-7/2' AND dauthor=:a"),
                    {{QStringLiteral("id"), kDocPetrov}, {QStringLiteral("a"), kLogin}}),
              1);

    // Activation and deactivation: the row colour and the button follow.
    panel->activateButton->click();
    // Here count() hands back the value of dact itself, 1 for active and 0 for inactive, not a
    // number of rows.
    EXPECT_EQ(count(QStringLiteral("SELECT dact FROM fb_do WHERE id=:id"), {{QStringLiteral("id"), kDocPetrov}}), 1);
    EXPECT_EQ(currentDoc(), kDocPetrov);
    EXPECT_NE(panel->grid->CellColor(0, rowOf(kDocPetrov)), QColor(0xF3, 0xF3, 0xF3));
    EXPECT_FALSE(panel->deactivateButton->isHidden());
    panel->deactivateButton->click();
    EXPECT_EQ(count(QStringLiteral("SELECT dact FROM fb_do WHERE id=:id"), {{QStringLiteral("id"), kDocPetrov}}), 0);
    EXPECT_EQ(panel->grid->CellColor(0, rowOf(kDocPetrov)), QColor(0xF3, 0xF3, 0xF3));
}

TEST_F(DeviationSection, DepartmentLimitHidesOtherPeopleAndOrphans)
{
    // The limit is a comma-separated list of department ids in the session. SetUp has already
    // loaded the list without it, so the section must be opened again before it takes effect. It
    // drops Сидорова's ОТ 12 and also Б-9, whose person no longer exists and so belongs to no
    // listed department.
    vessar::session::state().workstation().DepartmentFilter =
        QString::number(kCeh) + QLatin1Char(',') + QString::number(kUchastok);
    panel->OpenSection();
    EXPECT_EQ(listedNumbers(), (QStringList{QStringLiteral("К-7"), QStringLiteral("Б-1")}));
}

TEST_F(DeviationSection, WithoutDocumentsTheCreatePageIsShown)
{
    // Moves to the edit page first; otherwise the create page would already be current and the
    // check after OpenSection would prove nothing.
    panel->grid->SetRow(1);
    ASSERT_EQ(panel->pager->currentIndex(), DeviationDocsPanel::EditPage);
    db().exec(QStringLiteral("DELETE FROM fb_do"));
    // Taken just before the reset, since the page's date is now set by OpenSection and no longer
    // by the panel's construction.
    const QDate before = QDate::currentDate();
    panel->OpenSection();
    EXPECT_EQ(panel->grid->DataRowCount(), 0);
    EXPECT_EQ(panel->pager->currentIndex(), DeviationDocsPanel::CreatePage);
    EXPECT_FALSE(panel->pager->isTabEnabled(DeviationDocsPanel::EditPage));
    // The create page was reset: one day from today, "по графику", no type, no employee.
    DeviationDocPage* c = panel->createPage;
    EXPECT_EQ(c->typeList->currentIndex(), -1);
    EXPECT_TRUE(c->employee->text().isEmpty());
    EXPECT_TRUE(testsupport::DayOfTheStep(c->start->date(), before)) << c->start->date().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(c->end->date(), c->start->date());
    EXPECT_EQ(c->days->value(), 1);
    EXPECT_TRUE(c->bySchedule->isChecked());
    // The time fields follow the tick above: while "по графику" is set, hours cannot be entered.
    EXPECT_FALSE(c->hours->isEnabled());
}

TEST_F(DeviationSection, AddRefusesIncompleteFieldsThenStoresTheDocument)
{
    MessageScript script;
    panel->pager->setCurrentIndex(DeviationDocsPanel::CreatePage);
    DeviationDocPage* c = panel->createPage;
    // Both the type and the employee are missing, yet only one message comes: the type is checked
    // first and the check stops there.
    panel->addButton->click();
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].text, QStringLiteral("Укажите тип документа"));
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(script.records()[0].icon, Icon::Critical);
    chooseType(c, kTrip);
    panel->addButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Выберите сотрудника"));
    // Neither refusal may leave a partial document, so the table still holds the four it began
    // with.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_do")), 4);

    // The employee comes from "Выбор сотрудника" (mode 3 of the picker).
    pickEmployee(c, kIvanov);
    EXPECT_EQ(c->employee->text(), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(c->employeeId->text(), QString::number(kIvanov));

    c->number->setText(QStringLiteral("К-20"));
    c->start->setDate(QDate(2026, 6, 1));
    c->end->setDate(QDate(2026, 6, 10));
    // From here on the three fields are kept in step: days = end - start + 1, so 1 to 10 June
    // gives 10. Changing days moves the end and leaves the start, so 1 gives 1 June and 3 gives 3
    // June.
    EXPECT_EQ(c->days->value(), 10);
    c->days->setValue(1);
    EXPECT_EQ(c->end->date(), QDate(2026, 6, 1));
    // Zero days would put the end before the start, so the field goes back to 1.
    c->days->setValue(0);
    EXPECT_EQ(c->days->value(), 1);
    c->days->setValue(3);
    EXPECT_EQ(c->end->date(), QDate(2026, 6, 3));
    // A start after the end moves the end.
    c->start->setDate(QDate(2026, 6, 5));
    EXPECT_EQ(c->end->date(), QDate(2026, 6, 5));
    EXPECT_EQ(c->days->value(), 1);
    // The end is moved to 7 June with the start at 5 June, which is where the 3 days read back
    // from the table come from.
    c->end->setDate(QDate(2026, 6, 7));

    // Calls the handler directly with the tick removed; the time fields must be unlocked before
    // the hours are set.
    c->onScheduleClicked(false);
    EXPECT_TRUE(c->hours->isEnabled());
    // 24 h 30 min would be 1470 minutes, but the stored value checked below is 1440: a document
    // never holds more than one full day of time.
    c->hours->setValue(24);
    c->minutes->setValue(30);
    c->extra->setText(QStringLiteral("Тверь"));
    c->comment->setPlainText(QStringLiteral("монтаж"));
    script.clear();
    panel->addButton->click();
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].text, QStringLiteral("Документ успешно добавлен!"));
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Добавить документ"));
    // The values are read by position, so the checks below depend on the order of this column
    // list. dusrs is the person's name stored as text beside the id in dusr, and both must come
    // from the same pick.
    const auto r = db().query(QStringLiteral("SELECT id,dauthor,dtype,dusr,dusrs,dd1,dd2,ddays,dact,flag1,ddop,dcom,dcdate "
                                             "FROM fb_do WHERE dnum='К-20'"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, 1).toString(), kLogin);
    EXPECT_EQ(r.value(0, 2).toLongLong(), kTrip);
    EXPECT_EQ(r.value(0, 3).toLongLong(), kIvanov);
    EXPECT_EQ(r.value(0, 4).toString(), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(r.value(0, 5).toDate(), QDate(2026, 6, 5));
    EXPECT_EQ(r.value(0, 6).toDate(), QDate(2026, 6, 7));
    EXPECT_EQ(r.value(0, 7).toInt(), 3);
    // A new document is active from the start, without pressing the activation button.
    EXPECT_EQ(r.value(0, 8).toInt(), 1);
    EXPECT_EQ(r.value(0, 9).toInt(), 1440);
    EXPECT_EQ(r.value(0, 10).toString(), QStringLiteral("Тверь"));
    EXPECT_EQ(r.value(0, 11).toString(), QStringLiteral("монтаж"));
    // The stamp is set when the document is stored and cannot equal the present moment, so it is
    // compared with a minute's tolerance.
    EXPECT_LT(r.value(0, 12).toDateTime().secsTo(QDateTime::currentDateTime()), 60);
    // The new document is the current row.
    EXPECT_EQ(currentDoc(), r.value(0, 0).toLongLong());

    // A type whose rule is 0: the time fields are off and a reset page stores 0 minutes.
    panel->pager->setCurrentIndex(DeviationDocsPanel::CreatePage);
    // This type has neither of the two time rules, unlike kTrip, which adds time, and kLeave,
    // which subtracts it. Choosing it has to lock "по графику" as well as the hours.
    chooseType(c, kSick);
    EXPECT_FALSE(c->bySchedule->isEnabled());
    EXPECT_FALSE(c->hours->isEnabled());
    EXPECT_EQ(c->fields().minutes, 0);
    chooseType(c, kLeave);
    EXPECT_TRUE(c->bySchedule->isEnabled());
    EXPECT_FALSE(c->hours->isEnabled()); // "по графику" still ticked
}

TEST_F(DeviationSection, SaveChecksTheFieldsAndReportsADocumentGoneElsewhere)
{
    MessageScript script;
    panel->grid->SetRow(rowOf(kDocIvanov));
    DeviationDocPage* e = panel->editPage;
    // Saving applies the same two checks in the same order as adding: the type first, then the
    // employee.
    e->typeList->setCurrentIndex(-1);
    panel->saveButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите тип документа"));
    chooseType(e, kSick);
    // An id of 0 stands for nobody chosen, which is what the employee check refuses.
    e->setEmployee(0, {});
    panel->saveButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Выберите сотрудника"));
    // Looks for the original type and person in the table: the changes made on the form must not
    // reach it through a refused save.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_do WHERE id=:id AND dtype=:t AND dusr=:u"),
                    {{QStringLiteral("id"), kDocIvanov}, {QStringLiteral("t"), kSick}, {QStringLiteral("u"), kIvanov}}),
              1);

    // A document whose person is gone shows no names and is not saved until one is chosen.
    panel->grid->SetRow(rowOf(kDocOrphan));
    EXPECT_TRUE(e->employee->text().trimmed().isEmpty());
    panel->saveButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Выберите сотрудника"));
    // Choosing a row loads the stored document into the form again, so nothing typed earlier and
    // left unsaved carries over.
    panel->grid->SetRow(rowOf(kDocIvanov));

    // Another employee through the picker's mode 5.
    pickEmployee(e, kSidorova);
    EXPECT_EQ(e->employee->text(), QStringLiteral("Сидорова Анна Сергеевна"));
    // The start stays at 1 March, so 3 days must store 3 March as the end.
    e->days->setValue(3);
    script.clear();
    panel->saveButton->click();
    EXPECT_TRUE(script.texts().isEmpty());
    const auto r = db().query(QStringLiteral("SELECT dusr,dusrs,dd2,ddays FROM fb_do WHERE id=:id"), {{QStringLiteral("id"), kDocIvanov}});
    EXPECT_EQ(r.value(0, 0).toLongLong(), kSidorova);
    // The name kept as text has to change along with the id; otherwise the document would name one
    // person and point to another.
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("Сидорова Анна Сергеевна"));
    EXPECT_EQ(r.value(0, 2).toDate(), QDate(2026, 3, 3));
    EXPECT_EQ(r.value(0, 3).toInt(), 3);

    // Deleted on another workstation in the meantime: said so, nothing stored, no new row.
    panel->grid->SetRow(rowOf(kDocIvanov));
    // The row is removed behind the panel's back, so the grid and the form still show a document
    // that the table no longer has.
    db().exec(QStringLiteral("DELETE FROM fb_do WHERE id=:id"), {{QStringLiteral("id"), kDocIvanov}});
    e->number->setText(QStringLiteral("Б-1/2"));
    panel->saveButton->click();
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Документ не найден")));
    EXPECT_EQ(script.records()[0].icon, Icon::Critical);
    // Four documents less the deleted one. A save only updates an existing row; if it inserted
    // when none was found, this would be 4 again.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_do")), 3);
    // The failed save also reads the list again, so the stale row disappears from the grid.
    EXPECT_EQ(rowOf(kDocIvanov), -1);
}

TEST_F(DeviationSection, DeleteAsksAndLeavesNoRowSelected)
{
    MessageScript script;
    panel->grid->SetRow(rowOf(kDocPetrov));
    // The answer has to be given ahead of the click, because the question is asked and answered
    // inside click().
    script.answer(Button::No);
    panel->deleteButton->click();
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].text, QStringLiteral("Вы действительно хотите удалить документ №К-7 ?"));
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Удаление документа"));
    EXPECT_EQ(script.records()[0].icon, Icon::Question);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_do")), 4);
    script.answer(Button::Yes);
    panel->deleteButton->click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_do WHERE id=:id"), {{QStringLiteral("id"), kDocPetrov}}), 0);
    EXPECT_EQ(panel->grid->DataRowCount(), 3);
    // After a deletion no neighbouring row becomes current. This keeps a second press of the
    // button from hitting a document the user did not choose.
    EXPECT_EQ(panel->grid->Row(), -1);
    // The edit form no longer shows the deleted document: empty, disabled, every button with it.
    DeviationDocPage* e = panel->editPage;
    EXPECT_FALSE(e->isEnabled());
    EXPECT_TRUE(e->number->text().isEmpty());
    EXPECT_TRUE(e->employee->text().isEmpty());
    EXPECT_EQ(e->typeList->currentIndex(), -1);
    // Both the activation and the deactivation button are checked, although just one of them is
    // shown for a given document.
    for (QPushButton* b : {panel->saveButton, panel->deleteButton, panel->deactivateButton, panel->activateButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // Another row chosen: the form and its buttons come back with that document.
    panel->grid->SetRow(rowOf(kDocIvanov));
    EXPECT_TRUE(e->isEnabled());
    EXPECT_TRUE(panel->saveButton->isEnabled());
    EXPECT_EQ(e->employee->text(), QStringLiteral("Иванов Иван Иванович"));
}

TEST_F(DeviationSection, TypesPageAddsAndDeletesTypes)
{
    MessageScript script;
    panel->pager->setCurrentIndex(DeviationDocsPanel::TypesPage);
    auto* g = panel->typesGrid;
    ASSERT_EQ(g->DataRowCount(), 3);
    // The columns are name, index and time rule. The rule is blank for none, "+" for a type that
    // adds time and "-" for one that subtracts it.
    EXPECT_EQ(g->RowCells(1).mid(0, 3), (QStringList{QStringLiteral("Больничный"), QStringLiteral("Б"), QString()}));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("+"));
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("-"));

    panel->addTypeButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите наименованием и индекс."));
    // The name is new but the index belongs to "Отпуск": a clash in either one is enough to refuse
    // the type.
    panel->typeName->setText(QStringLiteral("Отгул"));
    panel->typeIndex->setText(QStringLiteral("ОТ"));
    panel->addTypeButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Тип документа с таким наименованием или индексом уже существует."));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));

    // The two rules exclude each other.
    panel->addsTime->setChecked(true);
    panel->subtractsTime->setChecked(true);
    EXPECT_FALSE(panel->addsTime->isChecked());
    // Only the index is changed, so the name typed before the refusal must still be in its field
    // for this addition to succeed.
    panel->typeIndex->setText(QStringLiteral("ОГ"));
    panel->addTypeButton->click();
    // count() returns flag1 itself here: -1 is the stored form of the subtracting rule that the
    // grid shows as "-".
    EXPECT_EQ(count(QStringLiteral("SELECT flag1 FROM fb_dot WHERE name='Отгул' AND st='ОГ'")), -1);
    EXPECT_TRUE(panel->typeName->text().isEmpty());
    EXPECT_FALSE(panel->subtractsTime->isChecked());
    ASSERT_EQ(g->DataRowCount(), 4);
    // The list is ordered by name, so the new type lands third, between "Командировка" and
    // "Отпуск", and not at the end.
    EXPECT_EQ(g->Cells(0, 3), QStringLiteral("Отгул"));
    // Both editing pages offer it.
    EXPECT_EQ(panel->createPage->typeList->count(), 4);
    EXPECT_EQ(panel->editPage->typeList->count(), 4);

    // "Удалить выбранный тип" only while a type is selected.
    g->SetRow(-1);
    EXPECT_FALSE(panel->deleteTypeButton->isEnabled());
    // "Командировка" is used by an inactive document: kept.
    script.clear();
    g->SetRow(g->FindRow(0, QStringLiteral("Командировка")));
    panel->deleteTypeButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Данный тип уже используется в документах. Удаление невозможно."));
    EXPECT_EQ(g->DataRowCount(), 4);
    g->SetRow(g->FindRow(0, QStringLiteral("Отгул")));
    panel->deleteTypeButton->click();
    EXPECT_EQ(g->DataRowCount(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_dot WHERE name='Отгул'")), 0);
    EXPECT_FALSE(panel->deleteTypeButton->isEnabled()) << "the list read again has no row selected";
    // A type deleted on another workstation meanwhile: said so, and the list read again.
    script.clear();
    g->SetRow(g->FindRow(0, QStringLiteral("Больничный")));
    ASSERT_TRUE(panel->deleteTypeButton->isEnabled());
    // The documents of this type go first. While any used it, the deletion would have to be
    // refused as "in use", and the case of a missing type could not be reached.
    db().exec(QStringLiteral("DELETE FROM fb_do WHERE dtype=:t"), {{QStringLiteral("t"), kSick}});
    db().exec(QStringLiteral("DELETE FROM fb_dot WHERE name='Больничный'"));
    panel->deleteTypeButton->click();
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Тип документа не найден")));
    EXPECT_EQ(g->DataRowCount(), 2);
}

TEST_F(DeviationSection, SearchForwardBackwardAndMiss)
{
    EXPECT_EQ(panel->searchTimer->objectName(), QStringLiteral("fastsearch5"));
    EXPECT_EQ(panel->searchTimer->interval(), 500);
    // The search ignores case: "б-" has to find "Б-1". It is called directly, so the test need not
    // wait for the timer's 500 ms.
    panel->searchEdit->setText(QStringLiteral("б-"));
    panel->search(DeviationDocsPanel::SearchKind::First);
    EXPECT_EQ(panel->grid->Row(), rowOf(kDocIvanov));
    EXPECT_EQ(panel->hitColumn->text(), QString::number(DocNumber));
    EXPECT_EQ(panel->hitRow->text(), QString::number(rowOf(kDocIvanov)));
    EXPECT_TRUE(panel->nextButton->isEnabled());
    // The next match is "Б-9", two rows further down: "ОТ 12" between them does not contain the
    // text and is passed over.
    panel->nextButton->click();
    EXPECT_EQ(panel->grid->Row(), rowOf(kDocOrphan));
    panel->previousButton->click();
    EXPECT_EQ(panel->grid->Row(), rowOf(kDocIvanov));

    panel->searchEdit->setText(QStringLiteral("нет такого"));
    panel->search(DeviationDocsPanel::SearchKind::First);
    EXPECT_EQ(panel->searchEdit->palette().color(QPalette::Base), QColor(0xFF, 0x80, 0x80));
    EXPECT_FALSE(panel->nextButton->isEnabled());
    EXPECT_FALSE(panel->previousButton->isEnabled());
    // A row of -1 marks a miss; the same value is used below to show that a match exists only in
    // hidden rows.
    EXPECT_EQ(panel->hitRow->text(), QStringLiteral("-1"));

    // Rows the filter hides are not found.
    panel->filterDialog()->type->setText(QStringLiteral("К"));
    panel->filterDialog()->onOk();
    // OK only stores the conditions while the switch is up; this click is what hides the rows.
    panel->filterToggle->click();
    panel->searchEdit->setText(QStringLiteral("б-"));
    panel->search(DeviationDocsPanel::SearchKind::First);
    EXPECT_EQ(panel->hitRow->text(), QStringLiteral("-1"));
    // The one visible row is still found, so the miss just before it came from the filter and not
    // from a search that had stopped working.
    panel->searchEdit->setText(QStringLiteral("к-"));
    panel->search(DeviationDocsPanel::SearchKind::First);
    EXPECT_EQ(panel->grid->Row(), rowOf(kDocPetrov));

    // Typing restarts the timer; emptying the text disables the buttons.
    panel->searchEdit->clear();
    // The signal is emitted by hand because QLineEdit sends textEdited only for the user's typing,
    // not for setText or clear.
    panel->searchEdit->textEdited(QStringLiteral("x"));
    EXPECT_TRUE(panel->searchTimer->isActive());
    panel->searchEdit->textEdited(QString());
    EXPECT_FALSE(panel->searchTimer->isActive());
}

TEST_F(DeviationSection, FilterDialogConditionsActOnlyWhileTheSwitchIsDown)
{
    DeviationFilterDialog* f = panel->filterDialog();
    EXPECT_EQ(f->objectName(), QStringLiteral("TForm30"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Настройка фильтра"));
    const QStringList all{QStringLiteral("К-7"), QStringLiteral("Б-1"), QStringLiteral("ОТ 12"), QStringLiteral("Б-9")};
    // An empty date opens its calendar at today's month.
    QShowEvent shown;
    const QDate before = QDate::currentDate();
    // The show event is sent straight to the calendar, so its reaction is tested without opening
    // the popup.
    QApplication::sendEvent(f->startFrom->calendarWidget(), &shown);
    EXPECT_TRUE(testsupport::MonthOfTheStep(f->startFrom->calendarWidget()->yearShown(), f->startFrom->calendarWidget()->monthShown(), before));
    // Opening the calendar only turns it to the month; the date itself must stay empty, or merely
    // looking would add a condition.
    EXPECT_TRUE(f->startFrom->text().trimmed().isEmpty());

    // Set while the switch is up: nothing changes.
    f->surname->setText(QStringLiteral("Иван*"));
    f->onOk();
    EXPECT_EQ(listedNumbers(), all);
    panel->filterToggle->click();
    EXPECT_EQ(panel->filterToggle->toolTip(), QStringLiteral("Отменить фильтр"));
    EXPECT_EQ(listedNumbers(), QStringList{QStringLiteral("Б-1")});
    panel->filterToggle->click();
    EXPECT_EQ(panel->filterToggle->toolTip(), QStringLiteral("Применить фильтр"));
    EXPECT_EQ(listedNumbers(), all);
    // The switch is left down on purpose: from here each OK has to refilter the list at once.
    panel->filterToggle->click();

    // One field at a time, with the switch down; the grid's filter stays on through "OK".
    const struct {
        // The conditions in the table below ignore case. "*" stands for any text, "^" separates
        // alternatives and a leading "!" negates. So "петров^сидорова" lists both people, while
        // "!Иванович" also lets through "Б-9", whose person has no name left.
        QLineEdit* field;
        QString condition;
        QStringList listed;
    } fields[] = {
        {f->type, QStringLiteral("Б"), {QStringLiteral("Б-1"), QStringLiteral("Б-9")}},
        {f->number, QStringLiteral("К*"), {QStringLiteral("К-7")}},
        {f->surname, QStringLiteral("петров^сидорова"), {QStringLiteral("К-7"), QStringLiteral("ОТ 12")}},
        {f->firstName, QStringLiteral("Анна"), {QStringLiteral("ОТ 12")}},
        {f->patronymic, QStringLiteral("!Иванович"), {QStringLiteral("К-7"), QStringLiteral("ОТ 12"), QStringLiteral("Б-9")}},
        {f->extra, QStringLiteral("*год*"), {QStringLiteral("ОТ 12")}},
        {f->comment, QStringLiteral("по *"), {QStringLiteral("Б-1")}},
    };
    // Clearing before each case matters because filled fields narrow the list together; leftovers
    // from the previous case would hide rows expected here.
    for (const auto& c : fields) {
        f->onClear();
        c.field->setText(c.condition);
        f->onOk();
        EXPECT_EQ(listedNumbers(), c.listed) << c.condition.toStdString();
    }
    f->onClear();
    // The bound is inclusive: "Б-1" starts exactly on 1 March and stays in the list.
    f->startFrom->setDate(QDate(2026, 3, 1));
    f->onOk();
    EXPECT_EQ(listedNumbers(), (QStringList{QStringLiteral("К-7"), QStringLiteral("Б-1")}));
    f->onClear();
    f->endUntil->setDate(QDate(2026, 2, 14));
    f->onOk();
    EXPECT_EQ(listedNumbers(), (QStringList{QStringLiteral("ОТ 12"), QStringLiteral("Б-9")}));

    // A department with its sub-department, chosen in the tree.
    f->onClear();
    f->onShowTree();
    EXPECT_TRUE(f->help->isHidden());
    EXPECT_FALSE(f->tree->isHidden());
    ASSERT_EQ(f->tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = f->tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("ОРГАНИЗАЦИЯ"));
    f->tree->setCurrentItem(root);
    f->onPickDepartment(); // the organisation itself is not a choice
    EXPECT_TRUE(f->departmentIds().isEmpty());
    // The search is recursive because the departments sit below the root item. value(0) gives a
    // null pointer when nothing matches, which the assertion catches.
    QTreeWidgetItem* workshop = f->tree->findItems(QStringLiteral("Цех"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(workshop, nullptr);
    f->tree->setCurrentItem(workshop);
    f->onPickDepartment();
    EXPECT_EQ(f->department->text(), QStringLiteral("Цех"));
    // The chosen department brings its sub-department's id with it. The ids are joined with "^",
    // the same sign that separates alternatives in the text conditions, whereas the session's
    // department limit uses commas.
    EXPECT_EQ(f->departmentIds(), QString::number(kCeh) + QLatin1Char('^') + QString::number(kUchastok));
    EXPECT_EQ(f->department->palette().color(QPalette::Base), QColor(0xFF, 0xEA, 0xAA));
    EXPECT_TRUE(f->tree->isHidden());
    f->onOk();
    EXPECT_EQ(listedNumbers(), (QStringList{QStringLiteral("К-7"), QStringLiteral("Б-1")}));
    // Reopened, the dialog keeps its fields and the tree its choice.
    EXPECT_EQ(panel->filterDialog(), f);
    f->onShowTree();
    ASSERT_NE(f->tree->currentItem(), nullptr);
    EXPECT_EQ(f->tree->currentItem()->text(0), QStringLiteral("Цех"));
    // No OK follows, so only the dialog's field is emptied. The conditions in force stay those of
    // the last OK, which is why the reload below still lists only the two documents of "Цех".
    f->onClearDepartment();
    EXPECT_TRUE(f->department->text().isEmpty());
    EXPECT_NE(f->department->palette().color(QPalette::Base), QColor(0xFF, 0xEA, 0xAA));

    // A reload keeps the conditions; opening the section lets every row through again.
    panel->FillDeviationDocs();
    EXPECT_EQ(listedNumbers(), (QStringList{QStringLiteral("К-7"), QStringLiteral("Б-1")}));
    panel->OpenSection();
    EXPECT_FALSE(panel->filterToggle->isChecked());
    EXPECT_EQ(listedNumbers(), all);
}

// Returns the raw XML of the first sheet followed by the shared strings, since a cell's text may
// be stored in either part. It suits only checks that some text is present or absent, not where it
// stands, and it needs the unzip program.
QString SheetText(const QString& file)
{
    return QString::fromUtf8(testsupport::RunChild(QStringLiteral("unzip"),
                                                   {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml"),
                                                    QStringLiteral("xl/sharedStrings.xml")})
                                 .output);
}

TEST_F(DeviationSection, ExportWritesTheShownColumnsAndAsksBeforeReplacing)
{
    MessageScript script;
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/docs.xlsx");
    // The workbook is written on a worker; the case waits for its end.
    const auto exported = [&] { return QTest::qWaitFor([&] { return !vessar::ui::FileJob::runningOf(panel); }, 30000); };
    // The name is given without an extension, and the export has to add ".xlsx" for the file
    // looked for below to exist. Like the answers, it is set before the click that asks for it.
    script.file(dir.path() + QStringLiteral("/docs"));
    panel->exportButton->click();
    ASSERT_TRUE(exported());
    ASSERT_TRUE(QFile::exists(file));
    QString sheet = SheetText(file);
    for (const char* text : {"Тип ", "№ док-та", "К-7", "Иванов", "01.03.2026", "по гриппу", "admin"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(sheet.contains(QString::number(kDocIvanov))); // hidden columns stay out

    // With the filter down only the rows it lets through are written.
    panel->filterDialog()->number->setText(QStringLiteral("К*"));
    panel->filterDialog()->onOk();
    panel->filterToggle->click();
    script.file(file);
    // Refusing must start no writing job, so there is no wait here and the old file is read at
    // once.
    script.answer(Button::No);
    panel->exportButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Файл %1 уже существует\nЗаменить его?").arg(file));
    // The filter now lets only "К-7" through, so a rewritten file would lack "Иванов"; finding him
    // proves that the first export is still in place.
    EXPECT_TRUE(SheetText(file).contains(QStringLiteral("Иванов"))); // kept
    script.file(file);
    script.answer(Button::Yes);
    panel->exportButton->click();
    ASSERT_TRUE(exported());
    sheet = SheetText(file);
    EXPECT_TRUE(sheet.contains(QStringLiteral("К-7")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("Иванов")));
}

} // namespace
