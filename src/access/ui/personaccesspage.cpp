/*
 * Edits a person's accesses in two grids: the left one has a row per access, the right one the
 * schemes of the selected row. Hidden text in the left grid is the working data: showAccessOdo
 * unpacks a row's scheme lines into the right grid, and after each scheme edit rebuildLines packs
 * them back. Nothing on this page stores the accesses; it changes only the grids. Dialogs, card
 * fields and the digest are reached through replaceable callables, which RegisterPersonAccessPage
 * fills in for a real card. Printing is refused while the grid differs from its stored digest.
 */
#include "access/ui/personaccesspage.h"

#include "access/log.h"
#include "access/ui/guardedaction.h"
#include "access/ui/panelparts.h"
#include "access/ui/persondayview.h"
#include "access/ui/schemepickerdialog.h"
#include "keys/ui/controlkeypickerdialog.h"
#include "keys/ui/keyeditdialog.h"
#include "keys/ui/keypickerdialog.h"
#include "people/personaccesses.h"
#include "people/ui/peoplepickerservice.h"
#include "people/ui/personcardview.h"
#include "platform/dialogs/messages.h"
#include "platform/report/reportengine.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "printing/accesslistreport.h"
#include "session/sessionstate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace vessar::access {

namespace {

// The page widget carries a pointer to its controller object under this property; of() looks it up
// by the same name.
const char kPageProperty[] = "personAccessPage";
const QString kGuestRefusal = QStringLiteral("Для доступа с гостевым ключом редактирование схем доступа невозможно");
const QString kChangedRefusal =
    QStringLiteral("Доступ был изменён. Перед печатью списка необходимо сохранить или отменить изменения.");

// Access grid columns.
enum { ColNumber = 0, ColKey = 1, ColControl = 2, ColCount = 3, ColLines = 4, ColLoaded = 5, ColKeyNumber = 6, ColControlNumber = 7 };
// Scheme grid columns.
enum { SchName = 0, SchYear1 = 1, SchYear2 = 2, SchId = 4 };

bool wiegandView()
{
    return session::state().workstation().WiegandKeyView;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {})
{
    auto* b = Named(new QToolButton(parent), name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

// An empty id means no schedule and becomes 0 for the copy window.
qint64 scheduleNumber(const QString& id)
{
    return id.isEmpty() ? 0 : id.toLongLong();
}

} // namespace

// The object is a child of the page widget and is deleted with it. The access grid and the digest
// edit are handed in by the caller and only used here.
PersonAccessPage::PersonAccessPage(QWidget* page, ui::StringGrid* grid, QLineEdit* digestEdit)
    : QObject(page)
    , accessGrid(grid)
    , digest(digestEdit)
{
    page->setProperty(kPageProperty, QVariant::fromValue<QObject*>(this));
    // fillLists asks for the year at each load, so a page left open over New Year picks up the new
    // one when it is next loaded.
    currentYear = [] { return QDate::currentDate().year(); };

    // The card laid the access grid out alone; the page puts it beside the scheme grid, each under
    // its own buttons.
    auto* outer = qobject_cast<QVBoxLayout*>(page->layout());
    // An existing vertical layout is reused, but the grid must leave it first, since it goes into
    // the left half of the splitter below.
    if (!outer) {
        outer = new QVBoxLayout(page);
    } else {
        outer->removeWidget(accessGrid);
    }
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    auto* left = new QWidget(splitter);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    auto* leftBar = new QHBoxLayout;
    addAccessButton = toolButton(left, "AdvToolBarButton101", QStringLiteral("Добавить доступ"),
                                 QStringLiteral("Добавить новый доступ для пользователя"));
    detachAccessButton = toolButton(left, "AdvToolBarButton93", QStringLiteral("Открепить доступ"),
                                    QStringLiteral("Открепить выделенный доступ от пользователя"));
    leftBar->addWidget(addAccessButton);
    leftBar->addWidget(detachAccessButton);
    leftBar->addStretch(1);
    leftBox->addLayout(leftBar);
    accessGrid->setParent(left);
    const int widths[] = {36, 130, 130, 36};
    // Only the first four columns get a width here. Columns 4 to 7 carry row data: the scheme
    // lines as edited, the lines as loaded, the key number and the control key number.
    for (int c = 0; c < 4; ++c)
        accessGrid->SetColWidth(c, widths[c]);
    left->setMinimumWidth(350);
    leftBox->addWidget(accessGrid, 1);

    auto* right = new QWidget(splitter);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    auto* rightBar = new QHBoxLayout;
    addSchemesButton = toolButton(right, "AdvToolBarButton91", QStringLiteral("Добавить схемы"));
    detachSchemeButton = toolButton(right, "AdvToolBarButton92", QStringLiteral("Открепить схему"));
    copySchemesButton = toolButton(right, "AdvToolBarButton94", QStringLiteral("Копировать"),
                                   QStringLiteral("Копировать схемы доступа на других пользователей"));
    printButton = toolButton(right, "AdvGlowMenuButton1", QStringLiteral("Печать"));
    printButton->setPopupMode(QToolButton::InstantPopup);
    auto* printMenu = Named(new QMenu(printButton), "PopupMenu15");
    auto* printList = Named(printMenu->addAction(QStringLiteral("Печать списка доступов")), "N88");
    auto* printKeys = Named(printMenu->addAction(QStringLiteral("Печать списка ключей с разбивкой по контроллерам")), "N89");
    printButton->setMenu(printMenu);
    for (QToolButton* b : {addSchemesButton, detachSchemeButton, copySchemesButton, printButton})
        rightBar->addWidget(b);
    rightBar->addStretch(1);
    rightBox->addLayout(rightBar);
    schemeGrid = Named(new ui::StringGrid(right), "AdvStringGrid37");
    schemeGrid->SetColCount(6);
    schemeGrid->SetHeaders({QStringLiteral("схема доступа"), QStringLiteral("график на текущий год"),
                            QStringLiteral("график на следующий год"), QString(), QStringLiteral("id"), QString()});
    // Column 4 is hidden but in use: it holds the scheme id that shownLines and onAddSchemes read
    // back.
    schemeGrid->HideColumn(4);
    schemeGrid->HideColumn(5);
    schemeGrid->SetColWidth(0, 200);
    schemeGrid->SetColWidth(1, 200);
    schemeGrid->SetColWidth(2, 200);
    schemeGrid->SetColWidth(3, 20);
    rightBox->addWidget(schemeGrid, 1);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    outer->addWidget(splitter, 1);
    // The page may be on view already: what moved or was made here shows now, not after a turn
    // of the event loop (a grid given a new parent stays hidden until shown).
    accessGrid->show();
    splitter->show();

    // These two stay hidden and hold the schedule captions with their years. The list that opens
    // over a cell is a separate combo box made by popCellEditor.
    choices1 = Named(new QComboBox(page), "ComboBox117");
    choices2 = Named(new QComboBox(page), "ComboBox118");
    choices1->setVisible(false);
    choices2->setVisible(false);

    keyMenu = Named(new QMenu(accessGrid), "PopupMenu10");
    changeKeyItem = Named(keyMenu->addAction(QStringLiteral("Изменить ключ")), "N47");
    clearKeyItem = Named(keyMenu->addAction(QStringLiteral("Открепить ключ")), "N48");
    editKeyItem = Named(keyMenu->addAction(QStringLiteral("Редактировать ключ")), "N52");
    controlMenu = Named(new QMenu(accessGrid), "PopupMenu11");
    changeControlItem = Named(controlMenu->addAction(QStringLiteral("Изменить контрольный ключ")), "N49");
    clearControlItem = Named(controlMenu->addAction(QStringLiteral("Открепить контрольный ключ")), "N50");

    accessGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(accessGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = accessGrid->indexAt(at);
        if (!index.isValid())
            return;
        // Model rows start at 0 while grid rows start at 1, so the model's row 0 is access row 1.
        if (QMenu* menu = prepareKeyMenu(index.column(), index.row() + 1))
            menu->popup(accessGrid->viewport()->mapToGlobal(at));
    });
    // Rows below 1 are no access, so moving there leaves the scheme grid alone.
    connect(accessGrid, &ui::StringGrid::rowChanged, this, [this](int row) {
        if (row >= 1)
            showAccessOdo(row);
    });
    connect(schemeGrid, &ui::StringGrid::cellClicked, this, [this](int col, int row) { popCellEditor(col, row); });
    connect(addAccessButton, &QToolButton::clicked, this, &PersonAccessPage::onAddAccess);
    connect(detachAccessButton, &QToolButton::clicked, this, &PersonAccessPage::onDetachAccess);
    connect(addSchemesButton, &QToolButton::clicked, this, &PersonAccessPage::onAddSchemes);
    connect(detachSchemeButton, &QToolButton::clicked, this, &PersonAccessPage::onDetachScheme);
    connect(copySchemesButton, &QToolButton::clicked, this, &PersonAccessPage::onCopySchemes);
    connect(changeKeyItem, &QAction::triggered, this, &PersonAccessPage::onPickKey);
    connect(clearKeyItem, &QAction::triggered, this, &PersonAccessPage::onClearKey);
    connect(editKeyItem, &QAction::triggered, this, &PersonAccessPage::onEditKey);
    connect(changeControlItem, &QAction::triggered, this, &PersonAccessPage::onPickControlKey);
    connect(clearControlItem, &QAction::triggered, this, &PersonAccessPage::onClearControlKey);
    connect(printList, &QAction::triggered, this, &PersonAccessPage::onPrintAccessList);
    connect(printKeys, &QAction::triggered, this, &PersonAccessPage::onPrintControllerKeys);

    // The windows of the program; tests replace them.
    pickKey = [page](const QList<qint64>& excluded, const QString& person) -> std::optional<keys::PickedKey> {
        keys::KeyPickerDialog dialog(page);
        dialog.callerMode = 100;
        dialog.prepare(excluded, person);
        dialog.exec();
        return dialog.picked;
    };
    pickControlKey = [page]() -> std::optional<keys::PickedKey> {
        keys::ControlKeyPickerDialog dialog(page);
        dialog.callerMode = 100;
        dialog.prepare();
        dialog.exec();
        return dialog.picked;
    };
    pickSchemes = [page](const QVector<qint64>& held) {
        SchemePickerDialog dialog(held, session::state().workstation().RestrictedSchemes, page);
        dialog.exec();
        return dialog.picked();
    };
    editKey = [page](const QString& keyCell) {
        keys::KeyEditDialog dialog(page);
        if (dialog.load(keyCell))
            dialog.exec();
    };
    copySchemes = [this, page](int accessNumber, const QVector<SchemeLine>& lines) {
        people::PickerInput input;
        input.mode = people::pickermode::kAccessSchemes;
        // With no person source set, the current person is passed as 0.
        input.currentPerson = personId ? personId().toLongLong() : 0;
        input.accessNumber = accessNumber;
        for (const SchemeLine& l : lines)
            input.templates.push_back({l.schemeId.toLongLong(), scheduleNumber(l.schedule1), scheduleNumber(l.schedule2)});
        people::OpenPeoplePicker(input, page);
    };
    showReport = [page](report::Report& r, const QString& title) {
        auto prepared = std::make_shared<report::PreparedReport>(report::PrepareReport(r));
        report::PreviewWindow::show(prepared, title, page);
    };
    // Until an access is shown there is nothing to attach schemes to, so the right side starts
    // disabled.
    setSchemeButtons(false);
}

// Gives null for a null page and for a page on which no controller was registered, which is how
// the card loader knows it must create one.
PersonAccessPage* PersonAccessPage::of(QWidget* page)
{
    return page ? qobject_cast<PersonAccessPage*>(page->property(kPageProperty).value<QObject*>()) : nullptr;
}

// Must run before accesses are read or shown: load needs choices.year1 for its query, and the
// scheme grid needs the choices to turn schedule ids into captions.
void PersonAccessPage::fillLists()
{
    choices = LoadScheduleChoices(MainDb(), currentYear());
    choices1->clear();
    choices2->clear();
    choices1->addItems(choices.captions1);
    choices2->addItems(choices.captions2);
    choices1->setProperty("year", choices.year1);
    choices2->setProperty("year", choices.year2);
    // The save writes the rows with these years.
    accessGrid->setProperty("year1", choices.year1);
    accessGrid->setProperty("year2", choices.year2);
}

// With access false the two row count checks are cut short, so all three buttons go off before the
// grid is cleared below. With true, detach and copy still need at least one scheme row.
void PersonAccessPage::setSchemeButtons(bool access)
{
    addSchemesButton->setEnabled(access);
    detachSchemeButton->setEnabled(access && schemeGrid->DataRowCount() > 0);
    copySchemesButton->setEnabled(access && schemeGrid->DataRowCount() > 0);
    schemeGrid->setEnabled(access);
    if (!access) {
        schemeGrid->Clear();
        setHints(QString());
    }
}

void PersonAccessPage::setHints(const QString& number)
{
    addSchemesButton->setToolTip(number.isEmpty() ? QString() : QStringLiteral("Добавить новую схему доступа для доступа №") + number);
    detachSchemeButton->setToolTip(number.isEmpty() ? QString() : QStringLiteral("Открепить схему доступа от доступа №") + number);
}

// Writes the scheme lines twice, to columns 4 and 5. Edits touch only column 4, so a difference
// between the two shows that the schemes were changed after loading.
void PersonAccessPage::setRow(int row, const PersonAccess& a)
{
    const QString lines = JoinSchemeLines(a.lines);
    accessGrid->SetRowCells(row, {QString::number(row), a.key, a.control, QString::number(a.lines.size()), lines, lines,
                                  a.keyNumber, a.controlNumber});
    // The font is data here, not decoration: italic marks a guest key and bold a system key, and
    // guestRow and onEditKey read it back. A key that is both is shown as guest only.
    accessGrid->SetCellFontStyle(ColKey, row, !a.guest && a.system, a.guest);
}

// Sets the shown key, its number and the font together, since the other methods rely on all three
// describing the same key.
void PersonAccessPage::setKeyCell(int row, const QString& shown, const QString& number, keys::KeyType kind)
{
    accessGrid->SetCells(ColKey, row, shown);
    accessGrid->SetCells(ColKeyNumber, row, number);
    accessGrid->SetCellFontStyle(ColKey, row, kind == keys::KeyType::System, kind == keys::KeyType::Guest);
}

// Rebuilds the page for a person, dropping unsaved edits in both grids. The schedule lists come
// first, because the query and the captions depend on them.
void PersonAccessPage::load(const QString& person)
{
    accessGrid->Clear();
    schemeGrid->Clear();
    fillLists();
    const QVector<PersonAccess> accesses = LoadPersonAccesses(MainDb(), person, choices.year1, wiegandView());
    accessGrid->BeginUpdate();
    for (const PersonAccess& a : accesses)
        setRow(accessGrid->AddRow(), a);
    accessGrid->EndUpdate();
    addAccessButton->setEnabled(true);
    detachAccessButton->setEnabled(true);
    if (accesses.isEmpty()) {
        setSchemeButtons(false);
        return;
    }
    accessGrid->SetRow(1);
    // Called directly instead of relying on rowChanged, which need not fire if the grid already
    // counts row 1 as current.
    showAccessOdo(1);
}

// Used when the card has no person id: the schedule lists are ready for new accesses, but no
// accesses are read.
void PersonAccessPage::loadListsOnly()
{
    accessGrid->Clear();
    fillLists();
    setSchemeButtons(false);
}

// Rebuilds the right grid from the text in column 4 of the given row, so unsaved scheme edits
// survive moving between accesses. A row outside 1 to the row count is ignored.
void PersonAccessPage::showAccessOdo(int row)
{
    if (row < 1 || row > accessGrid->DataRowCount())
        return;
    setHints(accessGrid->Cells(ColNumber, row));
    schemeGrid->Clear();
    schemeGrid->setEnabled(true);
    addSchemesButton->setEnabled(true);
    schemeGrid->BeginUpdate();
    for (const QString& text : SplitSchemeLines(accessGrid->Cells(ColLines, row))) {
        const SchemeLine l = ParseSchemeLine(text);
        // Captions replace the schedule ids on screen; shownLines turns them back. Column 3 stays
        // blank and the scheme id goes to column 4.
        schemeGrid->AddRow({l.name, choices.captionOf(1, l.schedule1), choices.captionOf(2, l.schedule2), QString(), l.schemeId});
    }
    schemeGrid->EndUpdate();
    // Sorting affects the view only. The text in the access row keeps its old order until
    // rebuildLines next writes it.
    schemeGrid->SortByColumn(SchName, Qt::AscendingOrder);
    detachSchemeButton->setEnabled(schemeGrid->DataRowCount() > 0);
    copySchemesButton->setEnabled(schemeGrid->DataRowCount() > 0);
}

// The reverse of showAccessOdo: reads the rows as displayed and looks up each schedule id by its
// caption. Captions need not be unique, so an id just chosen is handed to rebuildLines separately.
QVector<SchemeLine> PersonAccessPage::shownLines() const
{
    QVector<SchemeLine> out;
    for (int r = 1; r <= schemeGrid->DataRowCount(); ++r)
        out.push_back({schemeGrid->Cells(SchName, r), choices.idOf(1, schemeGrid->Cells(SchYear1, r)),
                       choices.idOf(2, schemeGrid->Cells(SchYear2, r)), schemeGrid->Cells(SchId, r)});
    return out;
}

// Packs the displayed schemes into column 4 of the current access and updates their count in
// column 3. Column 5 is left alone, because it records what was loaded. Every change to the scheme
// grid has to be followed by this call or it is lost at the next row change.
void PersonAccessPage::rebuildLines(const ChosenId& chosen)
{
    const int row = accessGrid->Row();
    if (row < 1)
        return;
    QVector<SchemeLine> shown = shownLines();
    // Puts the exact chosen id over the one found by caption. Grid rows start at 1, so row 2
    // changes shown[1]; a row outside the grid changes nothing.
    if (chosen.row >= 1 && chosen.row <= shown.size())
        (chosen.col == SchYear1 ? shown[chosen.row - 1].schedule1 : shown[chosen.row - 1].schedule2) = chosen.id;
    QStringList lines;
    for (const SchemeLine& l : shown)
        lines << FormatSchemeLine(l);
    accessGrid->SetCells(ColLines, row, JoinSchemeLines(lines));
    accessGrid->SetCells(ColCount, row, QString::number(lines.size()));
}

// The italic font set by setRow or setKeyCell is the only mark of a guest key in the grid, so
// restyling that cell elsewhere would change the result.
bool PersonAccessPage::guestRow(int row) const
{
    return row >= 1 && accessGrid->CellItalic(ColKey, row);
}

// Takes over the schemes that belong to the guest key. Both the edited and the loaded column get
// the same text, so these schemes do not count as a change made by the operator.
void PersonAccessPage::loadGuestKeySchemes(int row)
{
    const QStringList lines = GuestKeySchemeLines(MainDb(), accessGrid->Cells(ColKeyNumber, row));
    const QString joined = JoinSchemeLines(lines);
    accessGrid->SetCells(ColCount, row, QString::number(lines.size()));
    accessGrid->SetCells(ColLines, row, joined);
    accessGrid->SetCells(ColLoaded, row, joined);
}

// Adds a scheme with only its first-year schedule; the second year stays blank. A schedule without
// a caption is shown as kAlwaysCaption. The caller must still run rebuildLines.
void PersonAccessPage::addSchemeRow(const SchemeLine& line)
{
    QString caption = choices.captionOf(1, line.schedule1);
    if (caption.isEmpty())
        caption = kAlwaysCaption;
    schemeGrid->AddRow({line.name, caption, QString(), QString(), line.schemeId});
}

// Lets the operator pick a key for the row. Returns false on cancel, with the row untouched, and
// also when no key number could be obtained from the picked text.
bool PersonAccessPage::pickKeyInto(int row)
{
    // The picker leaves out the keys the person's accesses already name.
    QList<qint64> excluded;
    // The loop includes the target row, so its present key is left out of the picker as well. Rows
    // without a key number are skipped.
    for (int r = 1; r <= accessGrid->DataRowCount(); ++r)
        if (!accessGrid->Cells(ColKeyNumber, r).isEmpty())
            excluded << text::TextToUid(accessGrid->Cells(ColKeyNumber, r));
    const auto picked = pickKey(excluded, personId ? personId() : QString());
    if (!picked)
        return false;
    // The number is worked out from the shown text, so it has to be read under the same view
    // setting that the grid uses.
    setKeyCell(row, picked->text, KeyNumberOfShown(picked->text, wiegandView()), picked->kind);
    return !accessGrid->Cells(ColKeyNumber, row).isEmpty();
}

// Appends the row before the key is asked for, so a cancelled picker still leaves a new access
// without a key. A guest key then brings its own schemes; in the other cases the default scheme is
// added if there is one.
void PersonAccessPage::onAddAccess()
{
    QWidget* parent = accessGrid;
    RunGuarded(parent, QStringLiteral("Доступ не добавлен"), [&] {
        const int row = accessGrid->AddRow();
        // Only the first four cells are given, with a scheme count of 0; the working columns start
        // empty.
        accessGrid->SetRowCells(row, {QString::number(row), QString(), QString(), QStringLiteral("0")});
        accessGrid->SetRow(row);
        schemeGrid->Clear();
        schemeGrid->setEnabled(true);
        addSchemesButton->setEnabled(true);
        detachSchemeButton->setEnabled(false);
        copySchemesButton->setEnabled(false);
        setHints(QString::number(row));

        // The early return keeps the default scheme off a guest access, whose schemes come from
        // the key.
        if (pickKeyInto(row) && guestRow(row)) {
            loadGuestKeySchemes(row);
            showAccessOdo(row);
            return;
        }
        // The new person's own type decides, not the row the table happens to show.
        if (const auto def = DefaultSchemeLine(MainDb(), guestCard && guestCard(), choices.year1)) {
            addSchemeRow(*def);
            rebuildLines(); // column 5 stays empty: the save takes the schemes as changed
            detachSchemeButton->setEnabled(true);
            copySchemesButton->setEnabled(true);
        }
    });
}

// Removes the selected access from the grid after a confirmation; no database call is made here.
void PersonAccessPage::onDetachAccess()
{
    const int row = accessGrid->Row();
    if (row < 1)
        return;
    const QString name = shortName ? shortName() : QString();
    if (!AskYesNo(accessGrid,
                  QStringLiteral("Вы действительно хотите открепить доступ №") + accessGrid->Cells(ColNumber, row)
                      + QStringLiteral(" от пользователя \"") + name + QStringLiteral("\"?"),
                  QStringLiteral("Открепить доступ"), false))
        return;
    accessGrid->RemoveRows(row);
    if (accessGrid->DataRowCount() == 0) {
        setSchemeButtons(false);
        return;
    }
    // Keeps the selection near the removed row: after removing row 3 of 3 it goes to row 2, and
    // after removing row 1 of 3 it stays at 1, which is now the former second access.
    const int next = std::min(row, accessGrid->DataRowCount());
    accessGrid->SetRow(next);
    // The row index may be the same as before while its content is another access, so the schemes
    // are shown again explicitly.
    showAccessOdo(next);
}

// Adds picked schemes to the current access. A guest access is refused before the picker opens.
void PersonAccessPage::onAddSchemes()
{
    const int row = accessGrid->Row();
    if (row < 1)
        return;
    if (guestRow(row)) {
        ui::message(kGuestRefusal, QStringLiteral("Предупреждение"), ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok,
                    accessGrid);
        return;
    }
    // The ids already attached are passed on so the picker knows what this access holds.
    QVector<qint64> held;
    for (int r = 1; r <= schemeGrid->DataRowCount(); ++r)
        held << schemeGrid->Cells(SchId, r).toLongLong();
    const QVector<PickableScheme> picked = pickSchemes(held);
    if (picked.isEmpty())
        return; // nothing picked: the access stays as it was (its digest too)
    for (const PickableScheme& p : picked)
        schemeGrid->AddRow(PickedSchemeLine(p));
    schemeGrid->SortByColumn(SchName, Qt::AscendingOrder);
    // Done after the sort, so the stored lines follow the order on screen.
    rebuildLines();
    detachSchemeButton->setEnabled(true);
    copySchemesButton->setEnabled(true);
}

// Needs both an access and a scheme selected. The scheme row is removed first and the lines
// rebuilt from what is left, so the count in the access row drops with it.
void PersonAccessPage::onDetachScheme()
{
    const int row = accessGrid->Row();
    const int scheme = schemeGrid->Row();
    if (row < 1 || scheme < 1)
        return;
    if (guestRow(row)) {
        ui::message(kGuestRefusal, QStringLiteral("Предупреждение"), ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok,
                    accessGrid);
        return;
    }
    if (!AskYesNo(accessGrid,
                  QStringLiteral("Вы действительно хотите открепить схему доступа \"") + schemeGrid->Cells(SchName, scheme)
                      + QStringLiteral("\" от доступа №") + accessGrid->Cells(ColNumber, row),
                  QStringLiteral("Открепить схему доступа"), false))
        return;
    schemeGrid->RemoveRows(scheme);
    rebuildLines();
    // With the last scheme gone there is nothing left to detach or copy; adding stays possible.
    if (schemeGrid->DataRowCount() == 0) {
        detachSchemeButton->setEnabled(false);
        copySchemesButton->setEnabled(false);
    }
}

void PersonAccessPage::onCopySchemes()
{
    const int row = accessGrid->Row();
    if (row < 1)
        return;
    bool ok = false;
    int number = accessGrid->Cells(ColNumber, row).toInt(&ok);
    // An access number that is not a number falls back to 1.
    if (!ok)
        number = 1;
    // The lines come from the grid on screen, so edits not yet saved are copied too.
    const QVector<SchemeLine> lines = shownLines();
    RunGuarded(accessGrid, QStringLiteral("Схемы доступа не скопированы"), [&] { copySchemes(number, lines); });
}

// Decides whether a schedule cell may open its list. The first year is locked on a guest access.
// The second year is locked when the second character of the first-year caption is an asterisk, so
// "A*B" locks it while "AB" or an empty caption does not.
bool PersonAccessPage::scheduleEditable(int col, int row) const
{
    if (row < 1 || row > schemeGrid->DataRowCount())
        return false;
    if (col == SchYear1)
        return !guestRow(accessGrid->Row());
    if (col == SchYear2)
        return schemeGrid->Cells(SchYear1, row).mid(1, 1) != QLatin1String("*");
    return false;
}

// Applies a choice from the drop-down to the cell and to the access row. The cell is checked again
// here because this method can be reached without popCellEditor.
void PersonAccessPage::onScheduleChosen(int col, int row, int item)
{
    if (!scheduleEditable(col, row))
        return;
    // Captions and ids are parallel lists, so the item index of the drop-down is valid in both.
    const QStringList& captions = col == SchYear1 ? choices.captions1 : choices.captions2;
    const QStringList& ids = col == SchYear1 ? choices.ids1 : choices.ids2;
    if (item < 0 || item >= captions.size())
        return;
    schemeGrid->SetCells(col, row, captions[item]);
    // The last item of the first-year list clears the second year: with five captions that is item
    // 4.
    if (col == SchYear1 && item == captions.size() - 1)
        schemeGrid->SetCells(SchYear2, row, QString());
    // Two schedules may share a caption: the edited cell takes the id of the chosen item itself.
    rebuildLines({row, col, ids[item]});
}

// Opens a temporary combo box exactly over the cell and drops its list down at once. It is removed
// after a choice or when focus goes elsewhere in the program.
void PersonAccessPage::popCellEditor(int col, int row)
{
    if (!scheduleEditable(col, row))
        return;
    const QStringList& captions = col == SchYear1 ? choices.captions1 : choices.captions2;
    auto* combo = new QComboBox(schemeGrid->viewport());
    combo->addItems(captions);
    // Captions are matched by text: a repeated caption selects its first item, and one missing
    // from the list gives -1, which leaves the box blank.
    combo->setCurrentIndex(captions.indexOf(schemeGrid->Cells(col, row)));
    combo->setGeometry(schemeGrid->visualRect(schemeGrid->model()->index(row - 1, col)));
    combo->show();
    combo->setFocus();
    combo->showPopup();
    // Both handlers below can ask for the box to be deleted, so each checks this pointer, which
    // becomes null once the box is gone. deleteLater is used because the box may still be sending
    // its own signal.
    QPointer<QComboBox> guard(combo);
    connect(combo, &QComboBox::activated, this, [this, col, row, guard](int item) {
        onScheduleChosen(col, row, item);
        if (guard)
            guard->deleteLater();
    });
    // Leaving the list without a choice removes the editor too.
    connect(qApp, &QApplication::focusChanged, combo, [guard](QWidget*, QWidget* now) {
        if (!guard || !now)
            return;
        // The drop-down list is a window of its own: focus inside it is still the editor's.
        QWidget* list = guard->view();
        const bool inside = now == guard || guard->isAncestorOf(now) || (list && (now == list || list->isAncestorOf(now)))
                            || (list && now->window() == list->window());
        if (!inside)
            guard->deleteLater();
    });
}

// Adjusts the texts and states of the menu for the clicked cell, and returns null where no menu
// applies. It also selects the row, because the menu's actions work on the current row and not on
// the place of the click.
QMenu* PersonAccessPage::prepareKeyMenu(int col, int row)
{
    if (row < 1 || row > accessGrid->DataRowCount())
        return nullptr;
    if (col == ColKey) {
        const bool hasKey = !accessGrid->Cells(ColKey, row).isEmpty();
        changeKeyItem->setText(hasKey ? QStringLiteral("Изменить ключ") : QStringLiteral("Закрепить ключ"));
        clearKeyItem->setEnabled(hasKey);
        editKeyItem->setEnabled(hasKey);
        accessGrid->SetRow(row);
        return keyMenu;
    }
    if (col == ColControl) {
        // A guest access takes no control key, so both items are disabled for it.
        const bool guest = guestRow(row);
        const bool hasControl = !accessGrid->Cells(ColControl, row).isEmpty();
        changeControlItem->setText(!guest && hasControl ? QStringLiteral("Изменить контрольный ключ")
                                                        : QStringLiteral("Закрепить контрольный ключ"));
        changeControlItem->setEnabled(!guest);
        clearControlItem->setEnabled(!guest && hasControl);
        accessGrid->SetRow(row);
        return controlMenu;
    }
    return nullptr;
}

// Changes the key of the current access. An ordinary key leaves the schemes as they are; a guest
// key replaces them with its own and drops the control key.
void PersonAccessPage::onPickKey()
{
    const int row = accessGrid->Row();
    if (row < 1)
        return;
    RunGuarded(accessGrid, QStringLiteral("Ключ не выбран"), [&] {
        if (pickKeyInto(row) && guestRow(row)) {
            loadGuestKeySchemes(row);
            accessGrid->SetCells(ColControl, row, QString()); // a guest key has no control key
            accessGrid->SetCells(ColControlNumber, row, QString());
            showAccessOdo(row);
        }
    });
}

void PersonAccessPage::onClearKey()
{
    const int row = accessGrid->Row();
    if (row < 1)
        return;
    // Text and number are emptied together; with the number gone, the key is no longer left out of
    // the picker by pickKeyInto.
    accessGrid->SetCells(ColKey, row, QString());
    accessGrid->SetCells(ColKeyNumber, row, QString());
}

void PersonAccessPage::onEditKey()
{
    const int row = accessGrid->Row();
    // Only ordinary keys open for editing: bold marks a system key and italic a guest one, and for
    // either the action does nothing.
    if (row < 1 || accessGrid->Cells(ColKey, row).isEmpty() || accessGrid->CellBold(ColKey, row) || guestRow(row))
        return;
    const QString cell = accessGrid->Cells(ColKey, row);
    RunGuarded(accessGrid, QStringLiteral("Ключ не открыт для редактирования"), [&] { editKey(cell); });
}

void PersonAccessPage::onPickControlKey()
{
    const int row = accessGrid->Row();
    if (row < 1 || guestRow(row))
        return;
    RunGuarded(accessGrid, QStringLiteral("Контрольный ключ не выбран"), [&] {
        // Cancelling yields no value and leaves the present control key in place. The shown text
        // and the number are always set as a pair.
        if (const auto picked = pickControlKey()) {
            accessGrid->SetCells(ColControl, row, picked->text);
            accessGrid->SetCells(ColControlNumber, row, KeyNumberOfShown(picked->text, wiegandView()));
        }
    });
}

void PersonAccessPage::onClearControlKey()
{
    const int row = accessGrid->Row();
    if (row < 1)
        return;
    accessGrid->SetCells(ColControl, row, QString());
    accessGrid->SetCells(ColControlNumber, row, QString());
}

// Compares the digest kept in the card's edit with one computed now from the grid. If they differ,
// it warns and returns false. Without a digest source the accesses count as unchanged.
bool PersonAccessPage::accessUnchanged()
{
    if (currentDigest && digest->text() != currentDigest()) {
        ui::message(kChangedRefusal, QStringLiteral("Внимание!"), ui::Icon::Warning, {ui::Button::Ok}, ui::Button::Ok, accessGrid);
        return false;
    }
    return true;
}

void PersonAccessPage::onPrintAccessList()
{
    if (accessGrid->Row() < 1 || !accessUnchanged())
        return;
    QVector<printing::AccessListEntry> entries;
    // All accesses are printed from the grid, so the scheme lines come from column 4 of each row;
    // the scheme grid holds only the selected access.
    for (int r = 1; r <= accessGrid->DataRowCount(); ++r) {
        printing::AccessListEntry e;
        // Bold and italic are carried over so that system and guest keys can be told apart on
        // paper too.
        e.key = {accessGrid->Cells(ColKey, r), accessGrid->CellBold(ColKey, r), accessGrid->CellItalic(ColKey, r)};
        e.control = {accessGrid->Cells(ColControl, r), accessGrid->CellBold(ColControl, r), accessGrid->CellItalic(ColControl, r)};
        for (const QString& text : SplitSchemeLines(accessGrid->Cells(ColLines, r))) {
            const SchemeLine l = ParseSchemeLine(text);
            e.schemes.push_back({l.name, choices.captionOf(1, l.schedule1), choices.captionOf(2, l.schedule2)});
        }
        entries.push_back(e);
    }
    report::Report r = printing::AccessListReport(fullName ? fullName() : QString(), entries);
    showReport(r, QStringLiteral("Список доступов"));
}

// Unlike the access list, this report is read from the database, where unsaved edits would be
// missing; hence the check for changes first.
void PersonAccessPage::onPrintControllerKeys()
{
    if (!accessUnchanged())
        return;
    RunGuarded(accessGrid, QStringLiteral("Список ключей по контроллерам не составлен"), [&] {
        QVector<printing::ControllerKeysEntry> entries;
        {
            // The inner block ends the wait cursor before the preview window opens.
            ui::WaitCursor wait;
            for (const ControllerKeys& c : ReadKeysPerController(MainDb(), personId ? personId() : QString()))
                entries.push_back({c.controller, c.keys});
        }
        report::Report r = printing::ControllerKeysReport(fullName ? fullName() : QString(), entries);
        showReport(r, QStringLiteral("Список ключей по контроллерам"));
    });
}

namespace {

// An empty middle part leaves two spaces in a row, which become one: "A", "" and "B" give "A B".
// Empty parts at the ends are trimmed away.
QString joinedName(const QStringList& parts)
{
    return parts.join(QLatin1Char(' ')).replace(QStringLiteral("  "), QStringLiteral(" ")).trimmed();
}

} // namespace

// Registers what happens to two pages of the person card at each load. Each loader looks for the
// object already on the page and builds it only when there is none, so repeated loads do not stack
// up layouts or connections.
void RegisterPersonAccessPage()
{
    // " Показать расписание ": the day view of the card's person, emptied at every card load.
    people::SetCardPageLoader(people::PersonCardView::PageTimetable, [](QWidget* page, const QString&) {
        auto* view = page->findChild<PersonDayView*>();
        if (!view) {
            people::PersonCardView* card = people::PersonCardView::ofWidget(page);
            if (!card)
                return;
            view = new PersonDayView(page);
            auto* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
            layout->addWidget(view);
            // The callback can outlive the card, so it holds a guarded pointer and gives an empty
            // id once the card is gone.
            QPointer<people::PersonCardView> c(card);
            view->setPersonSource([c] { return c ? c->idField->text() : QString(); });
        }
        view->clear();
    });
    people::SetCardPageLoader(people::PersonCardView::PageAccess, [](QWidget* page, const QString& person) {
        PersonAccessPage* p = PersonAccessPage::of(page);
        if (!p) {
            people::PersonCardView* card = people::PersonCardView::ofWidget(page);
            if (!card)
                return;
            p = new PersonAccessPage(page, card->accessGrid, card->accessDigest);
            QPointer<people::PersonCardView> c(card);
            // The callables read the card's fields when they are called, so names, id and user
            // type follow what is in the card at that moment, including edits not yet saved.
            p->personId = [c] { return c ? c->idField->text() : QString(); };
            p->shortName = [c] { return c ? joinedName({c->surname->text(), c->firstName->text()}) : QString(); };
            p->fullName = [c] {
                return c ? joinedName({c->surname->text(), c->firstName->text(), c->patronymic->text()}) : QString();
            };
            // Index 1 of the user type list stands for a guest; the order of that list must stay
            // in step with this test.
            p->guestCard = [c] { return c && c->userType->currentIndex() == 1; };
            p->currentDigest = [c] { return c ? people::AccessGridDigest(c->accessGridRows()) : QString(); };
        }
        // A card without a person id has no accesses to read, so only the schedule lists are
        // filled.
        if (person.isEmpty())
            p->loadListsOnly();
        else
            p->load(person);
    });
}

} // namespace vessar::access
