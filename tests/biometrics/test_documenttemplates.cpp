// The " Abbyy " and " PassportVision " pages of the modules section: the editors composing a
// mapping from the kit's templates and fields, the row marks, and the save writing the switch and
// the marked rows in one transaction (a failed save writes nothing and keeps the marks).
#include "passportfixture.h"
#include "integration/modulepages.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

using namespace passporttest;
using namespace vessar::biometrics;
using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;
using vessar::ui::MessageScript;

namespace {

// Drives the two template pages through their own buttons, grid and switch, then reads the
// database to see what was really stored. A page button opens an editor, a step supplied by the
// test fills and confirms it, and the result shows up only as grid cells and a row mark. The
// page's save then turns the marks into table writes together with the module switch, so database
// checks belong after a save. The editors never wait for an operator, because a runner installed
// for each press stands in for the modal loop.
class DocumentTemplates : public PassportSuite {
protected:
    void TearDown() override
    {
        // The runner is installed through a free function, not held by the fixture, so it would
        // stay in place for the next test unless it is cleared here.
        SetTemplateEditorRunner({});
        PassportSuite::TearDown();
    }
    // Presses a page button with `step` run in the editor it opens.
    static bool pressWithEditor(QPushButton* button, const std::function<void(DocumentTemplateEditor&)>& step)
    {
        // Turns true only if the page really opens an editor, so a false return is how the tests
        // prove that a press was refused. The runner captures this flag and the step by reference,
        // which makes it good for this one click; each call installs its own before pressing.
        bool ran = false;
        SetTemplateEditorRunner([&](DocumentTemplateEditor& e) {
            ran = true;
            step(e);
        });
        button->click();
        return ran;
    }
    // Read from the live actions in menu order, so a position in this list is also the index that
    // insertField takes.
    static QStringList menuCaptions(const DocumentTemplateEditor& e)
    {
        QStringList out;
        for (QAction* a : e.fieldMenu->actions())
            out << a->text();
        return out;
    }
    // Finds a field by its caption, so the tests do not depend on the order of the fields. A
    // caption that is not in the menu gives -1, and the first of two equal captions wins.
    static int menuItem(const DocumentTemplateEditor& e, const QString& caption)
    {
        return int(menuCaptions(e).indexOf(caption));
    }
    // Each row comes back as eight texts in SELECT order: 0 the identifier, 1 the name, 2 to 5 the
    // four patterns, 6 the photo flag, 7 the document flag. Sorting by tmpl_id lets a test compare
    // the whole result at once. The table name is put into the SQL text because a table cannot be
    // a bound parameter, so pass fixed names only.
    QVector<QStringList> storedRows(const char* table)
    {
        const auto r = main().query(QStringLiteral("SELECT tmpl_id,tmpl_name,dop1,dop2,dop3,dop4,svph,svim FROM %1 ORDER BY tmpl_id")
                                        .arg(QLatin1String(table)));
        QVector<QStringList> out;
        for (int i = 0; i < r.size(); ++i) {
            QStringList row;
            for (int c = 0; c < 8; ++c)
                row << r.value(i, c).toString();
            out << row;
        }
        return out;
    }
};

TEST_F(DocumentTemplates, AbbyyPageAddEditDeleteAndSaveInOneGo)
{
    MessageScript script;
    // Leaves the kit's second template free to be added and puts in a row that the test can
    // delete. With RUS_PASSPORT that makes the two rows expected in the grid below.
    main().exec(QStringLiteral("DELETE FROM abbyy_tmpls WHERE tmpl_id='DRIVER_LICENSE'"));
    main().exec(QStringLiteral("INSERT INTO abbyy_tmpls (tmpl_id,tmpl_name,dop1,svph,svim) VALUES ('OLD','Старый шаблон [OLD]','x',0,0)"));
    // Starts as true so that the false read at the end can only come from the save.
    vessar::session::state().workstation().ModuleAbbyy = true;
    ModulesSectionPanel panel;
    panel.pager->setCurrentIndex(int(ModulePage::Abbyy));
    auto& page = panel.pages[int(ModulePage::Abbyy)];
    auto* grid = page.grid;
    ASSERT_EQ(grid->DataRowCount(), 2);
    auto* add = page.widget->findChild<QPushButton*>(QStringLiteral("AdvGlowButton193"));
    auto* edit = page.widget->findChild<QPushButton*>(QStringLiteral("AdvGlowButton195"));
    auto* remove = page.widget->findChild<QPushButton*>(QStringLiteral("AdvGlowButton196"));
    auto* save = page.widget->findChild<QPushButton*>(QStringLiteral("AdvGlowButton194"));
    // findChild gives null for an object name that does not exist, so the four buttons are checked
    // before any is pressed.
    ASSERT_TRUE(add && edit && remove && save);

    // Add: the kit's templates with an identifier, the field menu inserting over a selection.
    ASSERT_TRUE(pressWithEditor(add, [&](DocumentTemplateEditor& e) {
        EXPECT_EQ(e.objectName(), QStringLiteral("TForm57"));
        ASSERT_EQ(e.templateList->count(), 2);
        EXPECT_EQ(e.templateList->itemText(0), QStringLiteral("Паспорт гражданина [RUS_PASSPORT]"));
        EXPECT_EQ(e.confirmButton->text(), QStringLiteral("Добавить"));
        // The stored template is refused.
        e.onConfirm();
        // The list opens on RUS_PASSPORT, which the grid already holds. The refusal leaves the
        // editor open for use, and the step goes on with the other template.
        EXPECT_EQ(script.lastText(), QStringLiteral("Шаблон уже есть в списке."));
        e.templateList->setCurrentIndex(1);
        e.onTemplateChosen();
        EXPECT_EQ(menuCaptions(e), (QStringList{QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Номер")}));
        e.patterns[1]->setText(QStringLiteral("Вод. уд. XXX до"));
        // Selects the three X characters: the text before them takes positions 0 to 8. "Number"
        // replaces them and the cursor lands behind it, at 9 + 6 = 15.
        e.patterns[1]->setSelection(9, 3);
        QMenu* shown = nullptr;
        // Replaces the popup with a function that only notes the menu, so nothing waits for a
        // choice and insertField can be called directly.
        e.showMenu = [&](QMenu& m) { shown = &m; };
        // The argument counts patterns from 1 while the array counts from 0, so 2 makes
        // patterns[1] the target of the next insertField.
        e.openFieldMenu(2);
        EXPECT_EQ(shown, e.fieldMenu);
        e.insertField(menuItem(e, QStringLiteral("Номер")));
        EXPECT_EQ(e.patterns[1]->text(), QStringLiteral("Вод. уд. Number до"));
        EXPECT_EQ(e.patterns[1]->cursorPosition(), 15);
        // Text that must not survive a change of template; the first pattern is also expected to
        // be empty in the stored row after the save.
        e.patterns[0]->setText(QStringLiteral("черновик"));
        // Another template empties the patterns.
        e.templateList->setCurrentIndex(0);
        e.onTemplateChosen();
        EXPECT_TRUE(e.patterns[0]->text().isEmpty());
        e.templateList->setCurrentIndex(1);
        e.onTemplateChosen();
        e.patterns[1]->setText(QStringLiteral("Number"));
        // The click must leave the flag off: the grid shows "нет" for it and the saved row holds
        // 0, while the document flag set on the next line is stored as 1.
        e.savePhoto->click(); // not the operator's to set
        e.saveDocument->setChecked(true);
        e.onConfirm();
    }));
    ASSERT_EQ(grid->DataRowCount(), 3);
    EXPECT_EQ(grid->Cells(MapColState, 3), kStateNew);
    EXPECT_EQ(grid->Cells(MapColId, 3), QStringLiteral("DRIVER_LICENSE"));
    EXPECT_EQ(grid->Cells(MapColPhoto, 3), QStringLiteral("нет"));
    EXPECT_EQ(grid->CellColor(0, 3), QColor(230, 230, 230));

    // Edit the new row: it stays new, with the edited values.
    grid->SetRow(3);
    ASSERT_TRUE(pressWithEditor(edit, [&](DocumentTemplateEditor& e) {
        EXPECT_EQ(e.confirmButton->text(), QStringLiteral("Изменить"));
        EXPECT_FALSE(e.templateList->isEnabled());
        // The list is locked during an edit but still has to show the template of the selected
        // row, since the identifier ties the edit to that row.
        EXPECT_EQ(e.templateList->currentData().toString(), QStringLiteral("DRIVER_LICENSE"));
        EXPECT_EQ(e.patterns[1]->text(), QStringLiteral("Number"));
        EXPECT_TRUE(e.saveDocument->isChecked());
        e.patterns[2]->setText(QStringLiteral("LastName FirstName"));
        e.onConfirm();
    }));
    EXPECT_EQ(grid->Cells(MapColState, 3), kStateNew);
    // Edit a stored row; delete another; a deleted row cannot be edited.
    const int passport = grid->FindRow(MapColId, QStringLiteral("RUS_PASSPORT"));
    grid->SetRow(passport);
    ASSERT_TRUE(pressWithEditor(edit, [&](DocumentTemplateEditor& e) {
        EXPECT_TRUE(e.savePhoto->isChecked()); // shown as stored
        e.patterns[0]->setText(QStringLiteral("BirthDate, BirthPlace"));
        e.onConfirm();
    }));
    EXPECT_EQ(grid->Cells(MapColState, passport), kStateEdited);
    // Rows are looked up by identifier, so the test does not rely on where the grid puts them.
    const int old = grid->FindRow(MapColId, QStringLiteral("OLD"));
    grid->SetRow(old);
    remove->click();
    EXPECT_EQ(grid->Cells(MapColState, old), kStateDeleted);
    EXPECT_EQ(grid->CellColor(0, old), QColor(255, 206, 206));
    // The empty step would confirm nothing anyway; the point is the false result, which shows that
    // no editor was opened for the row marked as deleted.
    EXPECT_FALSE(pressWithEditor(edit, [](DocumentTemplateEditor&) {}));

    // The save with the module switched off: the rows written, the switch and the flag off.
    page.switchBox->setChecked(false);
    script.clear();
    save->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Выполнено"));
    // All three marks are settled by one save. OLD is gone, DRIVER_LICENSE is inserted with the
    // values of its later edit, and RUS_PASSPORT changes only in its first pattern, keeping the
    // other three and both flags.
    EXPECT_EQ(storedRows("abbyy_tmpls"),
              (QVector<QStringList>{{QStringLiteral("DRIVER_LICENSE"), QStringLiteral("Водительское удостоверение [DRIVER_LICENSE]"),
                                     QString(), QStringLiteral("Number"), QStringLiteral("LastName FirstName"), QString(),
                                     QStringLiteral("0"), QStringLiteral("1")},
                                    {QStringLiteral("RUS_PASSPORT"), QStringLiteral("Паспорт гражданина [RUS_PASSPORT]"),
                                     QStringLiteral("BirthDate, BirthPlace"), QStringLiteral("Series Number"), QStringLiteral("Issuer"),
                                     QStringLiteral("LastName / Name / IssueDate"), QStringLiteral("1"), QStringLiteral("1")}}));
    EXPECT_EQ(main().scalar(QStringLiteral("SELECT act FROM fb_min WHERE name='abbyy'")).toInt(), 0);
    EXPECT_FALSE(vessar::session::state().workstation().ModuleAbbyy);
    // Refilled: no marks left.
    ASSERT_EQ(grid->DataRowCount(), 2);
    EXPECT_TRUE(grid->Cells(MapColState, 1).isEmpty());
    EXPECT_TRUE(grid->Cells(MapColState, 2).isEmpty());
}

TEST_F(DocumentTemplates, FailedSaveWritesNothingAndKeepsTheMarks)
{
    MessageScript script;
    ModulesSectionPanel panel;
    panel.pager->setCurrentIndex(int(ModulePage::PassVis));
    auto& page = panel.pages[int(ModulePage::PassVis)];
    auto* grid = page.grid;
    // Taken before any mark is made, so that it can be compared with the table after the failed
    // save.
    const auto before = storedRows("passvis_tmpls");
    const int snils = grid->FindRow(MapColId, QStringLiteral("RussianInsuranceCertificate"));
    ASSERT_GT(snils, 0);
    grid->SetRow(snils);
    page.widget->findChild<QPushButton*>(QStringLiteral("AdvGlowButton220"))->click();
    auto* add = page.widget->findChild<QPushButton*>(QStringLiteral("AdvGlowButton218"));
    // Deleted but not saved: adding it again is refused.
    ASSERT_TRUE(pressWithEditor(add, [&](DocumentTemplateEditor& e) {
        EXPECT_EQ(e.objectName(), QStringLiteral("TForm66"));
        ASSERT_EQ(e.templateList->count(), 3);
        EXPECT_EQ(e.templateList->itemText(2), QStringLiteral("СНИЛС"));
        e.templateList->setCurrentIndex(2);
        e.onTemplateChosen();
        e.onConfirm();
        EXPECT_EQ(script.lastText(), QStringLiteral("Шаблон уже есть в списке."));
        e.templateList->setCurrentIndex(1);
        e.onTemplateChosen();
        e.showMenu = [](QMenu&) {};
        e.openFieldMenu(4);
        e.insertField(menuItem(e, QStringLiteral("Фамилия")));
        EXPECT_EQ(e.patterns[3]->text(), QStringLiteral("<%LastNameRu%>"));
        // Longer than the column takes: the save must fail.
        e.patterns[0]->setText(QString(1100, QLatin1Char('x')));
        e.onConfirm();
    }));
    page.switchBox->setChecked(true);
    // Drops the earlier refusal, so the text checked next was produced by the save itself.
    script.clear();
    page.saveButton->click();
    EXPECT_FALSE(script.lastText().isEmpty());
    EXPECT_NE(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
    EXPECT_EQ(storedRows("passvis_tmpls"), before);            // the deletion rolled back too
    // The switch was ticked before the save, so a missing row shows that its write was undone
    // along with the template rows.
    EXPECT_TRUE(main().query(QStringLiteral("SELECT act FROM fb_min WHERE name='passvis'")).isEmpty());
    EXPECT_EQ(grid->Cells(MapColState, snils), kStateDeleted);     // marks kept
    const int added = grid->FindRow(MapColId, QStringLiteral("RussianForeignPassport"));
    EXPECT_EQ(grid->Cells(MapColState, added), kStateNew);

    // Mended, saved again: each row written once.
    grid->SetCells(MapColPattern1, added, QStringLiteral("<%Number%>"));
    page.saveButton->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
    const auto after = storedRows("passvis_tmpls");
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0][0], QStringLiteral("RussianForeignPassport"));
    // Index 5 is dop4, the fourth pattern, where the menu opened with 4 inserted the field.
    EXPECT_EQ(after[0][5], QStringLiteral("<%LastNameRu%>"));
    EXPECT_EQ(after[1][0], QStringLiteral("RussianPassport"));
    EXPECT_TRUE(vessar::session::state().workstation().ModulePassVis);
}

TEST_F(DocumentTemplates, EditorWithoutItsKit)
{
    MessageScript script;
    // Points the kit at a file that does not exist before the panel is built, so the page itself
    // must come up without the library.
    SetPassportLibraryPath(PassportKitKind::Vision, files.filePath(QStringLiteral("none.so")));
    ModulesSectionPanel panel;
    panel.pager->setCurrentIndex(int(ModulePage::PassVis));
    auto& page = panel.pages[int(ModulePage::PassVis)];
    const int rows = page.grid->DataRowCount();
    EXPECT_FALSE(pressWithEditor(page.widget->findChild<QPushButton*>(QStringLiteral("AdvGlowButton218")),
                                 [](DocumentTemplateEditor&) {}));
    EXPECT_EQ(script.lastText(), QStringLiteral("ОШИБКА: Библиотека для работы с PassportVision не установлена"));
    EXPECT_EQ(page.grid->DataRowCount(), rows);
    // Installed meanwhile: the next press opens the editor.
    SetPassportLibraryPath(PassportKitKind::Vision, QStringLiteral(PASSPORTSIM_LIBRARY));
    EXPECT_TRUE(pressWithEditor(page.widget->findChild<QPushButton*>(QStringLiteral("AdvGlowButton218")),
                                [](DocumentTemplateEditor&) {}));
}

} // namespace
