/*
 * Edits one row of the module page's template grid: which kit template it uses, four text patterns
 * built from that template's fields, and two ticks. of() keeps one editor per kit, and prepare()
 * must be called before each showing because it sets the grid and the mode that onConfirm() later
 * acts on. Choosing a template reloads the field menu, and a pick from that menu is inserted into
 * the pattern whose button opened it. onConfirm() writes to grid cells and marks the row; nothing
 * here touches the database.
 */
#include "biometrics/ui/documenttemplateeditor.h"

#include "biometrics/documenttemplates.h"
#include "biometrics/log.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::biometrics {

namespace {

// QPointer turns null by itself when an editor is destroyed, either by its parent or by
// releaseAll(), so a later of() builds a new one instead of returning a dangling pointer.
QPointer<DocumentTemplateEditor> s_templateEditors[2];

// Any kind other than Reader shares slot 1, so a third kit would need its own slot and a larger
// array.
int editorSlot(PassportKitKind kind) { return kind == PassportKitKind::Reader ? 0 : 1; }

std::function<void(DocumentTemplateEditor&)>& editorRunner()
{
    static std::function<void(DocumentTemplateEditor&)> runner;
    return runner;
}

} // namespace

// The parent matters for ownership on the first successful call; a kept editor is returned with
// the parent it already has. A null catalogue and a PassportKitError both end in the same message
// and a null result, and since the slot stays empty the next call starts over.
DocumentTemplateEditor* DocumentTemplateEditor::of(PassportKitKind kind, QWidget* parent)
{
    if (s_templateEditors[editorSlot(kind)])
        return s_templateEditors[editorSlot(kind)];
    try {
        std::unique_ptr<DocumentTemplateCatalogue> catalogue = MakeDocumentTemplateCatalogue(kind);
        if (catalogue) {
            s_templateEditors[editorSlot(kind)] = new DocumentTemplateEditor(kind, std::move(catalogue), parent);
            return s_templateEditors[editorSlot(kind)];
        }
    } catch (const PassportKitError& e) {
        qCWarning(lcBiometrics) << "template editor's kit did not start:" << e.kind() << e.message();
    }
    vessar::ui::error(MissingKitMessage(kind), parent);
    return nullptr;
}

void DocumentTemplateEditor::releaseAll()
{
    for (auto& e : s_templateEditors)
        delete e.data();
}

DocumentTemplateEditor::DocumentTemplateEditor(PassportKitKind kind, std::unique_ptr<DocumentTemplateCatalogue> catalogue,
                                               QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_catalogue(std::move(catalogue))
{
    const bool reader = kind == PassportKitKind::Reader;
    setObjectName(reader ? QStringLiteral("TForm57") : QStringLiteral("TForm66"));
    setWindowTitle(reader ? QStringLiteral("ABBYY PassportReader") : QStringLiteral("PassportVision"));
    templateList = new QComboBox(this);
    templateList->setObjectName(QStringLiteral("ComboBox1"));
    fieldMenu = new QMenu(this);
    fieldMenu->setObjectName(QStringLiteral("popsub"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Шаблон:"), this), 0, 0);
    grid->addWidget(templateList, 0, 1);
    // Grid row 0 holds the template list, so pattern i sits in row i + 1. The buttons pass the
    // same 1-based number to openFieldMenu(), while the arrays stay 0-based.
    for (int i = 0; i < 4; ++i) {
        patterns[i] = new QLineEdit(this);
        patterns[i]->setObjectName(QStringLiteral("edit%1").arg(i + 1));
        patterns[i]->setMinimumWidth(380);
        fieldButtons[i] = new QToolButton(this);
        fieldButtons[i]->setObjectName(QStringLiteral("edit%1Button").arg(i + 1));
        fieldButtons[i]->setText(QStringLiteral("*"));
        fieldButtons[i]->setToolTip(QStringLiteral("Вставить поле документа"));
        auto* row = new QHBoxLayout;
        row->addWidget(patterns[i], 1);
        row->addWidget(fieldButtons[i]);
        grid->addWidget(new QLabel(QStringLiteral("Свойство %1").arg(i + 1), this), i + 1, 0);
        grid->addLayout(row, i + 1, 1);
        connect(fieldButtons[i], &QToolButton::clicked, this, [this, i] { openFieldMenu(i + 1); });
    }
    savePhoto = new QCheckBox(QStringLiteral("Сохранить фотографию"), this);
    savePhoto->setObjectName(QStringLiteral("CheckBox1"));
    // Shown for what a mapping holds; the operator does not set it here.
    savePhoto->setEnabled(false);
    saveDocument = new QCheckBox(QStringLiteral("Сохранить изображение документа"), this);
    saveDocument->setObjectName(QStringLiteral("CheckBox2"));
    confirmButton = new QPushButton(QStringLiteral("Добавить"), this);
    confirmButton->setObjectName(QStringLiteral("AdvGlowButton194"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(savePhoto);
    v->addWidget(saveDocument);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(confirmButton);
    v->addLayout(buttons);

    for (const TemplateChoice& t : m_catalogue->templates())
        templateList->addItem(t.caption, t.id);
    if (templateList->count() > 0) {
        templateList->setCurrentIndex(0);
        onTemplateChosen();
    }
    // activated fires on the operator's choice but not on setCurrentIndex(), which is why the code
    // calls onTemplateChosen() itself after each programmatic change. It also fires when the same
    // entry is picked again, and that clears the patterns too.
    connect(templateList, &QComboBox::activated, this, [this] { onTemplateChosen(); });
    connect(confirmButton, &QPushButton::clicked, this, [this] { onConfirm(); });
}

void DocumentTemplateEditor::onTemplateChosen()
{
    // Patterns refer to fields of one template, so they are emptied on every change, before the
    // fields are read. If reading fails, the editor is left with empty patterns and an empty menu.
    for (QLineEdit* e : patterns)
        e->clear();
    fieldMenu->clear();
    if (templateList->currentIndex() < 0)
        return;
    QVector<TemplateFieldItem> items;
    try {
        items = m_catalogue->fields(templateList->currentData().toString());
    } catch (const PassportKitError& e) {
        qCWarning(lcBiometrics) << "template fields not read:" << e.message();
        vessar::ui::error(e.message(), this);
        return;
    }
    for (int i = 0; i < items.size(); ++i) {
        // The menu owns these actions, so the clear() above deletes the old ones together with
        // their connections. The index i equals the action's position in the menu, which
        // insertField() relies on.
        QAction* a = fieldMenu->addAction(items[i].caption);
        a->setData(items[i].insertion);
        connect(a, &QAction::triggered, this, [this, i] { insertField(i); });
    }
}

void DocumentTemplateEditor::prepare(vessar::ui::StringGrid* grid, int mode)
{
    m_grid = grid;
    m_mode = mode;
    // Mode 0 is free to mean "add" because grid row 0 is the header and can't be edited; mode 2,
    // for example, edits grid row 2.
    if (mode == 0) {
        if (templateList->count() > 0)
            templateList->setCurrentIndex(0);
        onTemplateChosen();
        savePhoto->setChecked(false);
        saveDocument->setChecked(false);
        templateList->setEnabled(true);
        confirmButton->setText(QStringLiteral("Добавить"));
        return;
    }
    // The template is looked up by its identifier, held as item data, and not by its caption.
    const int found = templateList->findData(grid->Cells(MapColId, mode));
    if (found >= 0) {
        templateList->setCurrentIndex(found);
        onTemplateChosen();
    }
    // The template is fixed while editing, because onConfirm() does not write the identifier or
    // caption back to an existing row.
    templateList->setEnabled(false);
    // Must come after onTemplateChosen(), which clears the patterns and would wipe the texts
    // loaded from the row.
    for (int i = 0; i < 4; ++i)
        patterns[i]->setText(grid->Cells(MapColPattern1 + i, mode));
    savePhoto->setChecked(grid->Cells(MapColPhoto, mode) == YesNo(true));
    saveDocument->setChecked(grid->Cells(MapColDocument, mode) == YesNo(true));
    confirmButton->setText(QStringLiteral("Изменить"));
}

void DocumentTemplateEditor::openFieldMenu(int edit)
{
    // Remembers the target for insertField(), which runs later from the menu. The bound keeps the
    // index into patterns within 0 to 3: a value of 0 becomes 1, and 7 becomes 4.
    m_menuEdit = qBound(1, edit, 4);
    if (showMenu)
        showMenu(*fieldMenu);
    else
        fieldMenu->exec(QCursor::pos());
}

void DocumentTemplateEditor::insertField(int item)
{
    const QList<QAction*> actions = fieldMenu->actions();
    if (item < 0 || item >= actions.size())
        return;
    // insert() replaces a selection and leaves the caret right after the inserted text.
    QLineEdit* target = patterns[m_menuEdit - 1];
    target->insert(actions[item]->data().toString());
    target->setFocus();
}

void DocumentTemplateEditor::onConfirm()
{
    if (!m_grid)
        return;
    const QColor marked = QColor::fromRgb(kMarkedRowColour);
    if (m_mode > 0) {
        for (int i = 0; i < 4; ++i)
            m_grid->SetCells(MapColPattern1 + i, m_mode, patterns[i]->text());
        // The photo tick is disabled on screen, so this writes back the value prepare() loaded
        // from the row.
        m_grid->SetCells(MapColPhoto, m_mode, YesNo(savePhoto->isChecked()));
        m_grid->SetCells(MapColDocument, m_mode, YesNo(saveDocument->isChecked()));
        // A row that was added but not yet saved must stay marked new; marking it edited would
        // lose the fact that it has still to be inserted.
        if (m_grid->Cells(MapColState, m_mode) != kStateNew)
            m_grid->SetCells(MapColState, m_mode, kStateEdited);
        m_grid->SetRowColor(m_mode, marked);
        accept();
        return;
    }
    const QString id = templateList->currentData().toString();
    if (templateList->currentIndex() < 0)
        return;
    // A template may appear once in the grid. Rows are compared by identifier from row 1 on, and a
    // match leaves the editor open so that another template can be chosen.
    for (int row = 1; row < m_grid->RowCount(); ++row)
        if (m_grid->Cells(MapColId, row) == id) {
            vessar::ui::warning(QStringLiteral("Шаблон уже есть в списке."), this);
            return;
        }
    QStringList cells{templateList->currentText()};
    for (QLineEdit* e : patterns)
        cells << e->text();
    // The order of this list is the column order of the grid: caption, four patterns, photo,
    // document, identifier, state. It has to stay in step with the MapCol constants used to read
    // the row back.
    cells << YesNo(savePhoto->isChecked()) << YesNo(saveDocument->isChecked()) << id << kStateNew;
    const int row = m_grid->AddRow(cells);
    m_grid->SetRowColor(row, marked);
    accept();
}

// Passing an empty function restores the normal modal exec() in RunTemplateEditor().
void SetTemplateEditorRunner(std::function<void(DocumentTemplateEditor& editor)> runner) { editorRunner() = std::move(runner); }

void RunTemplateEditor(DocumentTemplateEditor& editor)
{
    if (editorRunner())
        editorRunner()(editor);
    else
        editor.exec();
}

} // namespace vessar::biometrics
