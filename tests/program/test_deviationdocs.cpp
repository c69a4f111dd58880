// The deviation documents section as the operator works it: a document added for an employee
// picked in "Выбор сотрудника", changed on its edit page and deleted after the question.
#include "programfixture.h"

#include "people/ui/employeepickerwindow.h"
#include "platform/ui/grid.h"
#include "reports/deviationdocstore.h"
#include "reports/ui/deviationdocpage.h"
#include "reports/ui/deviationdocspanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace wholeprogram {
namespace {

// The grid row of the document with that number, or 0.
int documentRow(vessar::ui::StringGrid* grid, const QString& number)
{
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (grid->Cells(vessar::reports::DocNumber, r) == number)
            return r;
    return 0;
}

} // namespace

TEST_F(WholeProgram, DeviationDocumentsAreAddedChangedAndDeleted)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::DeviationDocuments));
    auto* docs = p().panel<vessar::reports::DeviationDocsPanel>(Section::DeviationDocuments);
    ASSERT_NE(docs, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return docs->grid->DataRowCount() > 0; }, 10000));
    const QString number = QStringLiteral("ПР-68");
    ASSERT_EQ(documentRow(docs->grid, number), 0);

    // The new document: a type, the employee from the picker, its number and period.
    clickTab(docs->pager, 0);
    vessar::reports::DeviationDocPage* page = docs->createPage;
    ASSERT_TRUE(page->hasTypes());
    page->typeList->setCurrentIndex(1);
    emit page->typeList->activated(1);
    p().script.clear();
    EXPECT_TRUE(expectWindow([&] { page->employeeButton->click(); }, QStringLiteral("TForm29"), [](QWidget* picker) {
        auto* employees = qobject_cast<vessar::people::EmployeePickerWindow*>(picker);
        ASSERT_NE(employees, nullptr);
        int row = 0;
        for (int r = 1; r <= employees->grid->DataRowCount() && !row; ++r)
            if (employees->grid->RowCells(r).join(QLatin1Char(' ')).contains(QStringLiteral("Соколов")))
                row = r;
        ASSERT_GT(row, 0) << "the picker does not list Соколов";
        employees->pick(row);
    }));
    EXPECT_TRUE(page->employee->text().startsWith(QStringLiteral("Соколов"))) << page->employee->text().toStdString();
    page->number->setText(number);
    const QDate today = QDate::currentDate();
    page->start->setDate(today.addDays(-2));
    page->end->setDate(today);
    docs->addButton->click();
    EXPECT_TRUE(messagesWere({"Документ успешно добавлен!"}));
    int row = documentRow(docs->grid, number);
    ASSERT_GT(row, 0) << "the added document is not listed";
    EXPECT_EQ(docs->grid->Cells(vessar::reports::DocSurname, row), QStringLiteral("Соколов"));

    // Changed on its edit page: the new number is listed in place of the old one.
    docs->grid->SetRow(row);
    emit docs->grid->cellClicked(1, row);
    ASSERT_TRUE(testsupport::waitUntil([&] { return docs->editPage->number->text() == number; }, 3000))
        << docs->editPage->number->text().toStdString();
    const QString changed = number + QStringLiteral("/1");
    docs->editPage->number->setText(changed);
    p().script.clear();
    docs->saveButton->click();
    EXPECT_TRUE(messagesWere({}));
    EXPECT_EQ(documentRow(docs->grid, number), 0);
    row = documentRow(docs->grid, changed);
    ASSERT_GT(row, 0) << "the changed document is not listed";

    // Deleted after the question that names it.
    docs->grid->SetRow(row);
    emit docs->grid->cellClicked(1, row);
    p().script.answer(Button::Yes);
    docs->deleteButton->click();
    EXPECT_TRUE(messagesWere({"Вы действительно хотите удалить документ №ПР-68/1 ?"}));
    EXPECT_EQ(documentRow(docs->grid, changed), 0);
    p().logout();
}

} // namespace wholeprogram
