/*
 * Runs the section for deviation documents: a grid of documents above a pager with pages to create
 * a document, edit the selected one and manage the document types. Selecting a grid row fills the
 * edit page, and the buttons act on the id in that row's hidden column. Changes follow one path:
 * read the fields, check them where needed, run the database step inside Guarded, then reload the
 * list so that the screen shows what is stored. FillDeviationDocs is the centre of this, as it
 * also reapplies the filter, ends the search and decides which pages can be reached.
 */
#include "reports/ui/deviationdocspanel.h"

#include "people/ui/gridsearch.h"
#include "people/ui/guardedchange.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/export.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"
#include "reports/deviationdocrules.h"
#include "reports/log.h"
#include "reports/ui/deviationdocpage.h"
#include "reports/ui/deviationfilterdialog.h"
#include "session/dbconnections.h"
#include "session/linkmonitor.h"
#include "session/sessionstate.h"
#include "session/workerwait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace vessar::reports {

using vessar::ui::Button;
using vessar::ui::Icon;

namespace {

const QColor kInactiveRow{0xF3, 0xF3, 0xF3};

// One picker for the whole program, created empty on first use. A function static avoids depending
// on the order in which globals of different sources are initialised.
DeviationDocsPanel::EmployeePicker& Picker()
{
    static DeviationDocsPanel::EmployeePicker picker;
    return picker;
}

// Used by the type lists and by the changes to documents and types; the long document list is read
// through a separate worker session.
vessar::db::Session& Db()
{
    return vessar::session::pFIBDatabase1();
}

// A database step whose error is shown to the operator after whatFailed; false when it failed.
bool Guarded(QWidget* parent, const QString& whatFailed, const std::function<void()>& step)
{
    // A step has no return value, so callers let it write into captured locals and give these a
    // starting value that is right if the step sets nothing.
    return people::GuardedChange(parent, whatFailed, [&] { vessar::session::WithLinkHook(step); });
}

QToolButton* ToolButton(const QString& name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

// Base is the background role of a text field; the other colours of its palette are kept.
void SetFieldColour(QLineEdit* field, const QColor& colour)
{
    QPalette p = field->palette();
    p.setColor(QPalette::Base, colour);
    field->setPalette(p);
}

// For a step that ran without a database error but reported that the record was not there, which
// Guarded does not treat as a failure.
const QString kGoneElsewhere =
    QStringLiteral("Документ не найден: возможно, он удалён на другом рабочем месте. Изменения не сохранены.");
const QString kTypeGoneElsewhere =
    QStringLiteral("Тип документа не найден: возможно, он удалён на другом рабочем месте.");

} // namespace

// Takes effect for panels that already exist too, because the picker is looked up at each press of
// an employee button.
void DeviationDocsPanel::SetEmployeePicker(EmployeePicker picker)
{
    Picker() = std::move(picker);
}

DeviationDocsPanel::DeviationDocsPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // The toolbar.
    auto* bar = new QHBoxLayout;
    filterSettingsButton = ToolButton(QStringLiteral("filterSettingsButton"), QStringLiteral("Фильтр..."),
                                      QStringLiteral("Настроить фильтр"), this);
    filterToggle = ToolButton(QStringLiteral("AdvToolBarButton41"), QStringLiteral("Фильтр"),
                              QStringLiteral("Применить фильтр"), this);
    filterToggle->setCheckable(true);
    bar->addWidget(filterSettingsButton);
    bar->addWidget(filterToggle);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit86"));
    searchEdit->setMaximumWidth(240);
    bar->addWidget(searchEdit);
    nextButton = ToolButton(QStringLiteral("AdvToolBarButton39"), QStringLiteral("▼"),
                            QStringLiteral("Найти следующее вхождение"), this);
    previousButton = ToolButton(QStringLiteral("AdvToolBarButton40"), QStringLiteral("▲"),
                                QStringLiteral("Найти предыдущее вхождение"), this);
    nextButton->setEnabled(false);
    previousButton->setEnabled(false);
    bar->addWidget(nextButton);
    bar->addWidget(previousButton);
    // The two hidden labels mirror m_hitCol and m_hitRow as text, with -1 for no hit; search
    // updates them together.
    hitColumn = new QLabel(QStringLiteral("-1"), this);
    hitColumn->setObjectName(QStringLiteral("Label239"));
    hitColumn->hide();
    hitRow = new QLabel(QStringLiteral("-1"), this);
    hitRow->setObjectName(QStringLiteral("Label241"));
    hitRow->hide();
    bar->addSpacing(12);
    exportButton = ToolButton(QStringLiteral("exportButton"), QStringLiteral("Excel"),
                              QStringLiteral("Сохранить таблицу в формате Excel"), this);
    bar->addWidget(exportButton);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto* split = new QSplitter(Qt::Vertical, this);
    grid = new vessar::ui::StringGrid(split);
    grid->setObjectName(QStringLiteral("AdvStringGrid18"));
    grid->SetColCount(DocColumnCount);
    grid->SetHeaders({QStringLiteral("Тип "), QStringLiteral("№ док-та"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                      QStringLiteral("Отчество"), QStringLiteral("Начало"), QStringLiteral("Окончание"),
                      QStringLiteral("Дней"), QStringLiteral("Дополнительно"), QStringLiteral("Комментарий"),
                      QStringLiteral("Дата создания"), QStringLiteral("Автор"), QStringLiteral("1"), QStringLiteral("id"),
                      QStringLiteral("Тип"), QStringLiteral("flag1"), QStringLiteral("dtype"), QStringLiteral("dusr"),
                      QStringLiteral("podr")});
    // Columns from DocActive on are hidden but still needed: the id, the active flag and the other
    // stored values of a row are read back from them.
    for (int c = DocActive; c < DocColumnCount; ++c)
        grid->HideColumn(c);
    // Gives the visible columns text order first; the dates and the day count are overridden
    // below, so the loop has to stay ahead of those calls. As text, "10" would sort before "9".
    for (int c = 0; c < DocActive; ++c)
        grid->SetColumnSortType(c, vessar::ui::SortType::Text);
    grid->SetColumnSortType(DocStart, vessar::ui::SortType::Date);
    grid->SetColumnSortType(DocEnd, vessar::ui::SortType::Date);
    grid->SetColumnSortType(DocDays, vessar::ui::SortType::Number);
    grid->SetSortOnHeaderClick(true);
    grid->SetColWidth(DocTypeIndex, 40);
    grid->SetColWidth(DocNumber, 80);
    grid->SetColWidth(DocStart, 80);
    grid->SetColWidth(DocEnd, 80);
    grid->SetColWidth(DocDays, 45);
    grid->SetColWidth(DocExtra, 120);
    grid->SetColWidth(DocComment, 160);
    grid->SetColWidth(DocChanged, 130);
    grid->SetStretchLastColumn(true);

    pager = new QTabWidget(split);
    pager->setObjectName(QStringLiteral("deviationPager"));
    // Built without a parent; adding it to the layout of createHost below gives it one, and with
    // it an owner. The three names belong to the type list, the employee field and the hidden id.
    createPage = new DeviationDocPage({"newDocTypeList", "UnitAdvEditBtn3", "Label221"}, false);
    auto* createHost = new QWidget(pager);
    auto* createLayout = new QVBoxLayout(createHost);
    createLayout->addWidget(createPage);
    addButton = new QPushButton(QStringLiteral("Добавить новый документ"), createHost);
    addButton->setObjectName(QStringLiteral("addDocumentButton"));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addButton);
    addRow->addStretch(1);
    createLayout->addLayout(addRow);
    createLayout->addStretch(1);
    pager->addTab(createHost, QStringLiteral(" Создать новый документ "));

    editPage = new DeviationDocPage({"ComboBox58", "UnitAdvEditBtn5", "Label307"}, true);
    auto* editHost = new QWidget(pager);
    auto* editLayout = new QVBoxLayout(editHost);
    editLayout->addWidget(editPage);
    auto* editButtons = new QHBoxLayout;
    saveButton = new QPushButton(QStringLiteral("Сохранить изменения"), editHost);
    deleteButton = new QPushButton(QStringLiteral("Удалить документ"), editHost);
    deactivateButton = new QPushButton(QStringLiteral("Сделать документ не активным"), editHost);
    activateButton = new QPushButton(QStringLiteral("Сделать документ активным"), editHost);
    saveButton->setObjectName(QStringLiteral("saveDocumentButton"));
    deleteButton->setObjectName(QStringLiteral("deleteDocumentButton"));
    deactivateButton->setObjectName(QStringLiteral("deactivateDocumentButton"));
    activateButton->setObjectName(QStringLiteral("activateDocumentButton"));
    // Of the two activity buttons one is visible at a time; showDocument swaps them by the state
    // of the selected document.
    activateButton->hide();
    for (QPushButton* b : {saveButton, deleteButton, deactivateButton, activateButton})
        editButtons->addWidget(b);
    editButtons->addStretch(1);
    editLayout->addLayout(editButtons);
    editLayout->addStretch(1);
    pager->addTab(editHost, QStringLiteral(" Редактировать документ "));

    auto* typesHost = new QWidget(pager);
    auto* typesLayout = new QHBoxLayout(typesHost);
    auto* typesLeft = new QVBoxLayout;
    typesGrid = new vessar::ui::StringGrid(typesHost);
    typesGrid->setObjectName(QStringLiteral("AdvStringGrid19"));
    typesGrid->SetColCount(4);
    // The third column, without a header, shows the sign of the type's rule. The hidden fourth
    // holds the id that onDeleteType reads.
    typesGrid->SetHeaders({QStringLiteral("Наименование"), QStringLiteral("Индекс"), QString(), QStringLiteral("id")});
    typesGrid->HideColumn(3);
    typesGrid->SetColWidth(0, 260);
    typesGrid->SetColWidth(1, 60);
    typesGrid->SetColWidth(2, 24);
    typesLeft->addWidget(typesGrid, 1);
    deleteTypeButton = new QPushButton(QStringLiteral("Удалить выбранный тип"), typesHost);
    deleteTypeButton->setObjectName(QStringLiteral("deleteTypeButton"));
    auto* deleteTypeRow = new QHBoxLayout;
    deleteTypeRow->addWidget(deleteTypeButton);
    deleteTypeRow->addStretch(1);
    typesLeft->addLayout(deleteTypeRow);
    typesLayout->addLayout(typesLeft, 3);
    auto* newType = new QGroupBox(QStringLiteral(" Добавить новый тип документа "), typesHost);
    auto* newTypeLayout = new QVBoxLayout(newType);
    newTypeLayout->addWidget(new QLabel(QStringLiteral("Наименование:"), newType));
    typeName = new QLineEdit(newType);
    newTypeLayout->addWidget(typeName);
    newTypeLayout->addWidget(new QLabel(QStringLiteral("Индекс:"), newType));
    typeIndex = new QLineEdit(newType);
    typeIndex->setMaxLength(2);
    typeIndex->setMaximumWidth(60);
    newTypeLayout->addWidget(typeIndex);
    addsTime = new QCheckBox(QStringLiteral("Прибавлять к рабочему времени"), newType);
    subtractsTime = new QCheckBox(QStringLiteral("Вычитать из рабочего времени"), newType);
    newTypeLayout->addWidget(addsTime);
    newTypeLayout->addWidget(subtractsTime);
    addTypeButton = new QPushButton(QStringLiteral("Добавить"), newType);
    addTypeButton->setObjectName(QStringLiteral("addTypeButton"));
    newTypeLayout->addWidget(addTypeButton);
    newTypeLayout->addStretch(1);
    typesLayout->addWidget(newType, 2);
    pager->addTab(typesHost, QStringLiteral(" Типы документов "));

    split->addWidget(grid);
    split->addWidget(pager);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    searchTimer = new QTimer(this);
    searchTimer->setObjectName(QStringLiteral("fastsearch5"));
    // Starting a running timer begins its interval again, so the search waits for a pause in
    // typing. Keys at 0, 200 and 400 ms lead to one search at about 900 ms.
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(500);

    // Row 0 is the header, so documents begin at row 1; a lower number means that none is
    // selected.
    connect(grid, &vessar::ui::StringGrid::rowChanged, this, [this](int row) {
        if (row > 0)
            showDocument(row);
        else
            showNoDocument();
    });
    // "Удалить выбранный тип" only while a type is selected.
    connect(typesGrid, &vessar::ui::StringGrid::rowChanged, this,
            [this](int row) { deleteTypeButton->setEnabled(row > 0 && row <= typesGrid->DataRowCount()); });
    // The handlers above run on a change of row, so the state with nothing selected is set by hand
    // for the type button and the edit page.
    deleteTypeButton->setEnabled(false);
    showNoDocument();
    // Connected after the tabs are added: the first tab added becomes current and emits
    // currentChanged, which would read the types from the database while the panel is still being
    // built.
    connect(pager, &QTabWidget::currentChanged, this, &DeviationDocsPanel::onPageChanged);
    connect(addButton, &QPushButton::clicked, this, &DeviationDocsPanel::onAdd);
    connect(saveButton, &QPushButton::clicked, this, &DeviationDocsPanel::onSave);
    connect(deleteButton, &QPushButton::clicked, this, &DeviationDocsPanel::onDelete);
    connect(deactivateButton, &QPushButton::clicked, this, [this] { onSetActive(false); });
    connect(activateButton, &QPushButton::clicked, this, [this] { onSetActive(true); });
    connect(addTypeButton, &QPushButton::clicked, this, &DeviationDocsPanel::onAddType);
    connect(deleteTypeButton, &QPushButton::clicked, this, &DeviationDocsPanel::onDeleteType);
    // The two rules of a new type exclude each other.
    connect(addsTime, &QCheckBox::toggled, this, [this](bool on) {
        // Clearing the other box emits its toggled signal with false, which its handler ignores,
        // so the two do not call each other endlessly. Both may be off, which gives rule 0.
        if (on)
            subtractsTime->setChecked(false);
    });
    connect(subtractsTime, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            addsTime->setChecked(false);
    });
    // The number is passed on to the picker and also tells onChooseEmployee which page gets the
    // result: 3 for the create page, 5 for the edit page.
    connect(createPage, &DeviationDocPage::employeeWanted, this, [this] { onChooseEmployee(3); });
    connect(editPage, &DeviationDocPage::employeeWanted, this, [this] { onChooseEmployee(5); });
    connect(filterSettingsButton, &QToolButton::clicked, this, &DeviationDocsPanel::onFilterSettings);
    connect(filterToggle, &QToolButton::toggled, this, &DeviationDocsPanel::onFilterToggled);
    connect(exportButton, &QToolButton::clicked, this, &DeviationDocsPanel::onExport);
    // textEdited comes from typing and not from clear() or setText(). Code that empties the field
    // must therefore reset its colour and the two arrow buttons itself.
    connect(searchEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) {
            // Drops a search still waiting for its pause, since there is no text left to look for.
            searchTimer->stop();
            SetFieldColour(searchEdit, Qt::white);
            nextButton->setEnabled(false);
            previousButton->setEnabled(false);
            return;
        }
        searchTimer->start();
    });
    connect(searchTimer, &QTimer::timeout, this, [this] { search(SearchKind::First); });
    connect(nextButton, &QToolButton::clicked, this, [this] { search(SearchKind::Next); });
    connect(previousButton, &QToolButton::clicked, this, [this] { search(SearchKind::Previous); });
}

void DeviationDocsPanel::OpenSection()
{
    {
        // The button is raised silently, because onFilterToggled would otherwise run as if the
        // operator had pressed it; the tooltip and the filter are set directly. The filter has to
        // be off before the list is filled, or the fill would apply it again.
        const QSignalBlocker quiet(filterToggle);
        filterToggle->setChecked(false);
    }
    filterToggle->setToolTip(QStringLiteral("Применить фильтр"));
    vessar::ui::GridFilter::of(grid)->setActive(false);
    FillDeviationDocs();
    // The create page shown with the list starts as a new document does (an empty list has
    // reset it already).
    if (pager->currentIndex() == CreatePage && grid->DataRowCount() > 0)
        onPageChanged(CreatePage);
}

// One read serves both pages. If it fails, the lists stay as they were, and while they are empty
// the callers try again the next time they need them.
void DeviationDocsPanel::loadTypeLists()
{
    QVector<DeviationType> types;
    if (!Guarded(this, QStringLiteral("Список типов документов не прочитан"), [&] { types = LoadDeviationTypes(Db()); }))
        return;
    createPage->setTypes(types);
    editPage->setTypes(types);
}

// Reloads the grid and brings the rest of the panel into line with it. A selectId of 0, or one
// that is not in the new list, selects no particular row. After a failed read the grid stays empty
// and the panel behaves as for an empty list.
void DeviationDocsPanel::FillDeviationDocs(qint64 selectId)
{
    grid->Clear();
    grid->ClearSortIndicator();
    if (!editPage->hasTypes())
        loadTypeLists();
    editPage->typeList->setCurrentIndex(-1);

    const QString limit = vessar::session::state().workstation().DepartmentFilter;
    const QString wanted = selectId == 0 ? QString() : QString::number(selectId);
    int keptRow = -1;
    // A long list is read on a worker with its own connection; the window keeps painting.
    QVector<QStringList> rows;
    // Fetched here, outside the worker's step, so the worker gets a ready value. The step captures
    // params, limit and rows by reference, so they have to live until it has finished.
    const vessar::db::ConnectionParams params = vessar::session::MainConnectionParams();
    const bool read = Guarded(this, QStringLiteral("Список документов не прочитан"), [&] {
        vessar::session::RunOnWorkerAndWait([&] {
            const std::unique_ptr<vessar::db::Session> worker = vessar::session::OpenWorkerSession(params);
            rows = LoadDeviationDocs(*worker, limit);
        });
    });
    grid->BeginUpdate();
    if (read) {
        // One row more than there are documents, for the header: three documents need four rows,
        // and the document at index 0 goes into row 1.
        grid->SetRowCount(int(rows.size()) + 1);
        for (int i = 0; i < rows.size(); ++i) {
            const int row = i + 1;
            if (rows[i].value(DocActive) != QLatin1String("1"))
                grid->SetRowColor(row, kInactiveRow);
            // Ids are compared as text, the form in which the grid holds them, and the row is
            // remembered for selection once the grid is complete.
            if (!wanted.isEmpty() && rows[i].value(DocId) == wanted)
                keptRow = row;
            grid->SetRowCells(row, rows[i]);
        }
    }
    grid->EndUpdate();
    vessar::ui::GridFilter* filter = vessar::ui::GridFilter::of(grid);
    // The filter worked on the rows that have just been replaced, so an active one has to be
    // applied to the new ones.
    if (filter->isActive())
        filter->apply();

    searchEdit->clear();
    SetFieldColour(searchEdit, Qt::white);
    nextButton->setEnabled(false);
    previousButton->setEnabled(false);

    // The row is selected after its cells are in place, since showDocument reads the document back
    // from the grid.
    if (grid->DataRowCount() > 0) {
        pager->setTabEnabled(EditPage, true);
        if (keptRow > 0)
            grid->SetRow(keptRow);
    } else {
        // Noted before the switch, because currentChanged is emitted on a real change of page.
        // Coming from another page, the signal resets the create page; if it is already shown, no
        // signal comes and it is reset by hand.
        const bool already = pager->currentIndex() == CreatePage;
        pager->setCurrentIndex(CreatePage);
        // Disabled after the pager has left it; on disabling the current tab Qt would pick another
        // one itself.
        pager->setTabEnabled(EditPage, false);
        if (already)
            onPageChanged(CreatePage);
    }
}

// Empties the grid and both pages' lists before reading, so a failed read leaves no outdated types
// on offer, and hasTypes then makes later callers load them again.
void DeviationDocsPanel::FillDeviationTypes()
{
    QVector<DeviationType> types;
    typesGrid->Clear();
    createPage->setTypes({});
    editPage->setTypes({});
    if (!Guarded(this, QStringLiteral("Список типов документов не прочитан"), [&] { types = LoadDeviationTypes(Db()); }))
        return;
    typesGrid->BeginUpdate();
    // Rule 1 shows as "+", -1 as "-" and another value as an empty cell. The order of the cells
    // has to match the headers set in the constructor.
    for (const DeviationType& t : types)
        typesGrid->AddRow({t.name, t.index,
                           t.rule == 1 ? QStringLiteral("+") : t.rule == -1 ? QStringLiteral("-") : QString(),
                           QString::number(t.id)});
    typesGrid->EndUpdate();
    createPage->setTypes(types);
    editPage->setTypes(types);
}

// Entering the create page discards what was typed there before, and entering the types page reads
// the types anew. The edit page needs nothing here, as showDocument fills it.
void DeviationDocsPanel::onPageChanged(int index)
{
    if (index == CreatePage) {
        if (!createPage->hasTypes())
            loadTypeLists();
        createPage->reset(QDate::currentDate());
    } else if (index == TypesPage) {
        typeName->clear();
        typeIndex->clear();
        addsTime->setChecked(false);
        subtractsTime->setChecked(false);
        FillDeviationTypes();
    }
}

void DeviationDocsPanel::showDocument(int row)
{
    if (row < 1 || row > grid->DataRowCount())
        return;
    // The types have to be there before the page is filled, or the document's type id would not be
    // found and the list would show no choice.
    if (pager->currentIndex() != EditPage && !editPage->hasTypes())
        loadTypeLists();
    editPage->setEnabled(true);
    for (QPushButton* b : {saveButton, deleteButton, deactivateButton, activateButton})
        b->setEnabled(true);
    editPage->showDocument(grid->RowCells(row));
    // Text other than exactly "1" counts as inactive, the same test that colours the rows in
    // FillDeviationDocs.
    const bool active = grid->Cells(DocActive, row) == QLatin1String("1");
    deactivateButton->setVisible(active);
    activateButton->setVisible(!active);
    // Selecting a row thus leads to the edit page from whichever page is open. onPageChanged does
    // nothing for that page, so the fields filled above are kept.
    pager->setCurrentIndex(EditPage);
}

// The edit page is emptied as well as locked, so that no details of an earlier document stay
// readable without a selected row.
void DeviationDocsPanel::showNoDocument()
{
    editPage->reset(QDate::currentDate());
    editPage->setEnabled(false);
    for (QPushButton* b : {saveButton, deleteButton, deactivateButton, activateButton})
        b->setEnabled(false);
}

// Returns 0 when the header or nothing is selected, and also when the id cell is not a number;
// callers take 0 as nothing to do.
qint64 DeviationDocsPanel::selectedDocument() const
{
    const int row = grid->Row();
    return row < 1 ? 0 : grid->Cells(DocId, row).toLongLong();
}

void DeviationDocsPanel::onAdd()
{
    DeviationDocFields f = createPage->fields();
    if (const QString problem = DeviationDocProblem(f); !problem.isEmpty())
        return people::ShowRefusal(this, problem);
    // Set after the check: the count stored with a new document comes from its two dates, not from
    // the field on the page. onSave, in contrast, passes on the count as shown.
    f.days = NewDocumentDays(f.start, f.end);
    qint64 id = 0;
    if (!Guarded(this, QStringLiteral("Документ не добавлен"), [&] {
            id = AddDeviationDoc(Db(), f, vessar::session::state().operatorLogin(), QDateTime::currentDateTime());
        }))
        return;
    // Reloading with the new id selects the added document, and it happens before the message box,
    // so the list behind the box is already up to date.
    FillDeviationDocs(id);
    vessar::ui::message(QStringLiteral("Документ успешно добавлен!"), QStringLiteral("Добавить документ"),
                        Icon::Information, {Button::Ok}, Button::Ok, this);
}

void DeviationDocsPanel::onSave()
{
    const qint64 id = selectedDocument();
    if (id == 0)
        return;
    const DeviationDocFields f = editPage->fields();
    if (const QString problem = DeviationDocProblem(f); !problem.isEmpty())
        return people::ShowRefusal(this, problem);
    // Stays false when the step ran but found no document with this id. That is told apart from a
    // database error, where Guarded has shown its own message and the list is left alone.
    bool stored = false;
    if (!Guarded(this, QStringLiteral("Документ не сохранен"), [&] {
            stored = SaveDeviationDoc(Db(), id, f, vessar::session::state().operatorLogin(), QDateTime::currentDateTime());
        }))
        return;
    if (!stored) {
        qCWarning(lcReports) << "deviation document to save is gone:" << id;
        people::ShowRefusal(this, kGoneElsewhere);
    }
    // Reloads even when the document is gone, which removes its row from the list; with 0 no row
    // is asked for.
    FillDeviationDocs(stored ? id : 0);
}

// Sends the id and the new state alone; other edits on the page are not stored by it.
void DeviationDocsPanel::onSetActive(bool active)
{
    const qint64 id = selectedDocument();
    if (id == 0)
        return;
    bool stored = false;
    if (!Guarded(this, QStringLiteral("Активность документа не изменена"), [&] { stored = SetDeviationDocActive(Db(), id, active); }))
        return;
    if (!stored)
        people::ShowRefusal(this, kGoneElsewhere);
    FillDeviationDocs(stored ? id : 0);
}

void DeviationDocsPanel::onDelete()
{
    const qint64 id = selectedDocument();
    if (id == 0)
        return;
    const QString text = QStringLiteral("Вы действительно хотите удалить документ №") + grid->Cells(DocNumber, grid->Row())
                         + QStringLiteral(" ?");
    // "No" is the default button, and an answer other than "Yes" leaves the document as it is.
    if (vessar::ui::message(text, QStringLiteral("Удаление документа"), Icon::Question, {Button::Yes, Button::No},
                            Button::No, this)
        != Button::Yes)
        return;
    if (!Guarded(this, QStringLiteral("Документ не удален"), [&] { DeleteDeviationDoc(Db(), id); }))
        return;
    // Once the document is deleted, no row of the new list matches this id, so none is selected by
    // it.
    FillDeviationDocs(id);
}

void DeviationDocsPanel::onAddType()
{
    const int rule = addsTime->isChecked() ? 1 : subtractsTime->isChecked() ? -1 : 0;
    // Starts as a refusal, so the type cannot pass for added unless the step says so.
    TypeAddOutcome outcome = TypeAddOutcome::Incomplete;
    if (!Guarded(this, QStringLiteral("Тип документа не добавлен"), [&] {
            outcome = AddDeviationType(Db(), typeName->text().trimmed(), typeIndex->text().trimmed(), rule);
        }))
        return;
    // A refusal leaves the name, index and ticks in place for correction; they are cleared after a
    // successful add.
    if (outcome != TypeAddOutcome::Added)
        return people::ShowRefusal(this, TypeAddRefusal(outcome));
    typeName->clear();
    typeIndex->clear();
    addsTime->setChecked(false);
    subtractsTime->setChecked(false);
    // Refreshes the type lists of the create and edit pages along with the grid.
    FillDeviationTypes();
}

void DeviationDocsPanel::onDeleteType()
{
    const int row = typesGrid->Row();
    // Both the empty grid and the header row are turned away, since neither gives a type id.
    if (typesGrid->DataRowCount() < 1 || row < 1)
        return;
    const qint64 id = typesGrid->Cells(3, row).toLongLong();
    TypeDeleteOutcome outcome = TypeDeleteOutcome::Missing;
    if (!Guarded(this, QStringLiteral("Тип документа не удален"), [&] { outcome = DeleteDeviationType(Db(), id); }))
        return;
    // A type in use still exists, so the lists stay untouched. A missing one is reported and then
    // falls through to the reload, which takes the outdated entry off the screen.
    if (outcome == TypeDeleteOutcome::InUse)
        return people::ShowRefusal(this, TypeInUseRefusal());
    if (outcome == TypeDeleteOutcome::Missing)
        people::ShowRefusal(this, kTypeGoneElsewhere);
    FillDeviationTypes();
}

void DeviationDocsPanel::search(SearchKind kind)
{
    // The conversion goes by number, so the values of SearchKind and people::GridSearchKind have
    // to stay in the same order.
    const auto k = static_cast<people::GridSearchKind>(int(kind));
    // A first search begins from a default place, while next and previous go on from the last hit
    // kept in m_hitCol and m_hitRow.
    const people::GridSearchPlace from =
        kind == SearchKind::First ? people::GridSearchPlace{} : people::GridSearchPlace{m_hitCol, m_hitRow};
    const people::GridSearchPlace hit = people::GridSearchCars(grid, searchEdit, nextButton, previousButton, from, k);
    // Reached with empty text when the field was cleared by code while the timer was running; the
    // remembered hit is then left as it is.
    if (searchEdit->text().isEmpty())
        return;
    // A miss resets the place to -1, -1, so the next step does not go on from an old hit.
    m_hitCol = hit.found() ? hit.col : -1;
    m_hitRow = hit.found() ? hit.row : -1;
    hitColumn->setText(QString::number(m_hitCol));
    hitRow->setText(QString::number(m_hitRow));
}

void DeviationDocsPanel::onFilterToggled(bool down)
{
    filterToggle->setToolTip(down ? QStringLiteral("Отменить фильтр") : QStringLiteral("Применить фильтр"));
    // Switching the filter on ends the current search, as its hit may lie in a row that is about
    // to be hidden. Switching it off leaves the search field alone.
    if (down) {
        searchEdit->clear();
        SetFieldColour(searchEdit, Qt::white);
        nextButton->setEnabled(false);
        previousButton->setEnabled(false);
    }
    vessar::ui::GridFilter::of(grid)->setActive(down);
}

// Created on first use and then kept, so later calls get the same dialog; the panel owns it as its
// parent.
DeviationFilterDialog* DeviationDocsPanel::filterDialog()
{
    if (!m_filterDialog)
        m_filterDialog = new DeviationFilterDialog(grid, this);
    return m_filterDialog;
}

void DeviationDocsPanel::onFilterSettings()
{
    filterDialog()->exec();
}

void DeviationDocsPanel::onExport()
{
    // The exporter writes an .xlsx workbook, so that is what the dialog offers.
    QString name = vessar::ui::saveFileName(QStringLiteral("Сохранить таблицу в формате Excel"), {},
                                            QStringLiteral("Excel files (*.xlsx)"), this);
    if (name.isEmpty())
        return;
    // Done before the check for an existing file, so that the check sees the final name. "list"
    // becomes "list.xlsx", while a name that already has a suffix is kept as typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".xlsx");
    if (QFileInfo::exists(name)
        && vessar::ui::message(QStringLiteral("Файл %1 уже существует\nЗаменить его?").arg(name),
                               QStringLiteral("Подтверждение"), Icon::Question, {Button::Yes, Button::No}, Button::No,
                               this)
               != Button::Yes)
        return;
    // While the filter is on, only the rows it lets through are written.
    vessar::ui::StringGrid shown;
    const vessar::ui::StringGrid* source = grid;
    // Copies the header, the hidden state of the columns and the visible rows into a temporary
    // grid, so the export treats the columns the same with and without a filter.
    if (vessar::ui::GridFilter::of(grid)->isActive()) {
        shown.SetColCount(grid->ColCount());
        shown.SetRowCells(0, grid->RowCells(0));
        for (int c = 0; c < grid->ColCount(); ++c)
            if (grid->IsHiddenColumn(c))
                shown.HideColumn(c);
        shown.BeginUpdate();
        // RowCells counts the header as row 0, while isRowHidden counts data rows from 0: grid row
        // 5 is asked about as 4.
        for (int row = 1; row < grid->RowCount(); ++row)
            if (!grid->isRowHidden(row - 1))
                shown.AddRow(grid->RowCells(row));
        shown.EndUpdate();
        source = &shown;
    }
    // Written on a worker behind its progress panel: a long list takes a while.
    vessar::ui::ExportGridInBackground(this, QStringLiteral("Сохранение таблицы в формате Excel"), *source, name, {},
                                       QStringLiteral("Документы отклонений"), [this](const QString& error) {
                                           // An empty text means success, which is not announced.
                                           if (!error.isEmpty())
                                               people::ShowRefusal(this, error);
                                       });
}

void DeviationDocsPanel::onChooseEmployee(int mode)
{
    // Without a picker the button does nothing. An empty result keeps the employee already on the
    // page.
    if (!Picker())
        return;
    const std::optional<ChosenEmployee> chosen = Picker()(this, mode);
    if (!chosen)
        return;
    (mode == 3 ? createPage : editPage)->setEmployee(chosen->id, chosen->names);
}

} // namespace vessar::reports
