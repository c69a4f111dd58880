/*
 * Shows a list of people with tick boxes and carries out what the mode given to prepare asks for.
 * prepare resets the dialog, loads the rows and sets the first ticks; the filter then hides rows,
 * and the ticked rows that are still shown form the choice. onApply either puts the chosen ids or
 * addresses into m_result or writes to the database through one of the apply methods, and accepts
 * the dialog on success. A refusal or failure leaves the picker open. Grid rows count from 1
 * because row 0 is the header, while isRowHidden takes the model row, one less.
 */
#include "people/ui/peoplepickerdialog.h"
#include "printing/ui/passprintdialog.h"
#include "platform/db/operatorerror.h"

#include "mainwindow/ui/progresspanel.h"
#include "people/log.h"
#include "people/peoplelists.h"
#include "people/peopleservice.h"
#include "people/ui/departmenttree.h"
#include "platform/dialogs/messages.h"
#include "platform/text/texts.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vessar::people {

using vessar::ui::StringGrid;
namespace mode = pickermode;

namespace {

// The number is 0xAAEAFF, read as blue, green, red: 0xAA is 170, 0xEA is 234 and 0xFF is 255.
const QColor kChosenColour(255, 234, 170); // 11201279

// Asked for at each load, so a change of the workstation's setting shows the next time prepare
// runs.
QString departmentFilter()
{
    return vessar::session::state().workstation().DepartmentFilter;
}

} // namespace

PeoplePickerDialog::PeoplePickerDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("Выбор пользователей"));
    setFixedSize(900, 700);

    modeLabel = new QLabel(this);
    modeLabel->setObjectName(QStringLiteral("Label5"));
    modeLabel->hide();

    // ---- filter panel ------------------------------------------------------------------------
    filterPanel = new QWidget(this);
    filterPanel->setObjectName(QStringLiteral("filterPanel"));
    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(3);
    const char* titles[] = {"Табельный номер:", "Фамилия:", "Имя:", "Отчество:", "Должность:", "Подразделение:"};
    for (int i = 0; i < 6; ++i) {
        filterFields[i] = new QLineEdit(filterPanel);
        filterFields[i]->setObjectName(QStringLiteral("f2_t%1").arg(i + 1));
        fields->addWidget(new QLabel(QString::fromUtf8(titles[i]), filterPanel), i, 0);
        // The sixth field, the department, shares its cell with two buttons and is placed through
        // depRow below.
        if (i < 5)
            fields->addWidget(filterFields[i], i, 1);
    }
    auto* depRow = new QHBoxLayout;
    auto* treeButton = new QToolButton(filterPanel);
    treeButton->setText(QStringLiteral("..."));
    auto* clearDep = new QToolButton(filterPanel);
    clearDep->setObjectName(QStringLiteral("AdvGlowButton54"));
    clearDep->setText(QStringLiteral("×"));
    clearDep->setAutoRaise(true);
    depRow->addWidget(filterFields[5], 1);
    depRow->addWidget(treeButton);
    depRow->addWidget(clearDep);
    fields->addLayout(depRow, 5, 1);
    // The property fields take layout rows 6 to 9, right after the six fields above; the buttons
    // follow in row 10.
    for (int i = 0; i < 4; ++i) {
        propertyFields[i] = new QLineEdit(filterPanel);
        propertyFields[i]->setObjectName(QStringLiteral("sv_%1").arg(i + 1));
        propertyLabels[i] = new QLabel(QStringLiteral("Свойство #%1:").arg(i + 1), filterPanel);
        fields->addWidget(propertyLabels[i], 6 + i, 0);
        fields->addWidget(propertyFields[i], 6 + i, 1);
    }
    // These two hidden fields hold the department chosen from the tree. A filled id makes
    // onApplyFilter compare ids instead of the typed name.
    departmentId = new QLineEdit(filterPanel);
    departmentId->hide();
    departmentName = new QLineEdit(filterPanel);
    departmentName->hide();
    auto* clearFilter = new QPushButton(QStringLiteral("Очистить фильтр"), filterPanel);
    clearFilter->setObjectName(QStringLiteral("AdvGlowButton79"));
    auto* applyFilter = new QPushButton(QStringLiteral("Применить фильтр"), filterPanel);
    applyFilter->setObjectName(QStringLiteral("AdvGlowButton78"));
    auto* filterButtons = new QHBoxLayout;
    filterButtons->addWidget(clearFilter);
    filterButtons->addWidget(applyFilter);
    fields->addLayout(filterButtons, 10, 1);

    legend = new QLabel(filterPanel);
    legend->setTextFormat(Qt::RichText);
    legend->setText(FilterLegendHtml());
    departmentTree = new QTreeWidget(filterPanel);
    departmentTree->setObjectName(QStringLiteral("TreeView3"));
    departmentTree->setHeaderHidden(true);
    departmentTree->hide();
    chooseDepartment = new QPushButton(QStringLiteral("Выбрать подразделение"), filterPanel);
    chooseDepartment->setObjectName(QStringLiteral("AdvGlowButton5"));
    chooseDepartment->hide();
    auto* side = new QVBoxLayout;
    side->addWidget(legend);
    side->addWidget(departmentTree, 1);
    side->addWidget(chooseDepartment);
    auto* panelLayout = new QHBoxLayout(filterPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(fields, 1);
    panelLayout->addLayout(side, 1);
    filterPanel->setFixedHeight(300);

    filterToggle = new QPushButton(QStringLiteral("Фильтр"), this);
    filterToggle->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));

    // ---- list --------------------------------------------------------------------------------
    grid = new StringGrid(this);
    grid->setObjectName(QStringLiteral("AdvStringGrid4"));
    grid->SetColCount(kPickerColumns);
    // The headers follow the order of the Pick columns. The blank ones of the four property
    // columns get their captions from svrename.
    grid->SetHeaders({QString(), QStringLiteral("id"), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"),
                      QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("Должность"),
                      QStringLiteral("dolz"), QStringLiteral("Подразделение"), QStringLiteral("pod"), QString(),
                      QString(), QString(), QString(), QStringLiteral("Адрес рассылки"), QString()});
    // The hidden columns still carry data: the person id names the chosen people, and the
    // department id serves the filter.
    for (int c : {int(PickId), int(PickPositionId), int(PickDepartmentId), int(PickDepartmentAbbrev)})
        grid->HideColumn(c);
    grid->SetColWidth(PickTick, 24);
    grid->SetSortOnHeaderClick(true);
    // A click on the header of the tick column must not reorder the rows.
    grid->SetColumnSortType(PickTick, vessar::ui::SortType::None);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // ---- bottom bars -------------------------------------------------------------------------
    accessPanel = new QWidget(this);
    auto* access = new QGridLayout(accessPanel);
    access->setContentsMargins(0, 0, 0, 0);
    onlyAccess = new QRadioButton(QStringLiteral("Копировать схемы доступа только на доступ №"), accessPanel);
    accessNumber = new QSpinBox(accessPanel);
    // The same bounds are used in prepare to clamp the number it is given.
    accessNumber->setRange(1, 255);
    allAccesses = new QRadioButton(QStringLiteral("Копировать схемы доступа на все доступы выбранных пользователей "),
                                   accessPanel);
    newAccess = new QRadioButton(
        QStringLiteral("Создать у выбранных пользователей новый доступ и скопировать на него схемы доступа"), accessPanel);
    access->addWidget(onlyAccess, 0, 0);
    access->addWidget(accessNumber, 0, 1);
    access->addWidget(allAccesses, 1, 0, 1, 3);
    access->addWidget(newAccess, 2, 0, 1, 3);
    access->setColumnStretch(2, 1);

    auto* tickAll = new QPushButton(QStringLiteral("✓"), this);
    tickAll->setObjectName(QStringLiteral("AdvGlowButton61"));
    tickAll->setToolTip(QStringLiteral("Отметить все"));
    auto* untickAll = new QPushButton(QStringLiteral("✗"), this);
    untickAll->setObjectName(QStringLiteral("AdvGlowButton62"));
    untickAll->setToolTip(QStringLiteral("Снять все отметки"));
    for (QPushButton* b : {tickAll, untickAll})
        b->setFixedWidth(32);
    auto* apply = new QPushButton(QStringLiteral("Применить"), this);
    apply->setObjectName(QStringLiteral("AdvGlowButton63"));
    passButton = new QPushButton(QStringLiteral("Печать пропусков"), this);
    passButton->setObjectName(QStringLiteral("passPrintButton"));
    passButton->setToolTip(QStringLiteral("Напечатать пропуска выбранных пользователей"));
    counter = new QLabel(QStringLiteral("Выбрано пользователей 0 из 0"), this);
    progress = new QProgressBar(this);
    progress->hide();
    auto* applyBar = new QHBoxLayout;
    applyBar->addWidget(tickAll);
    applyBar->addWidget(untickAll);
    applyBar->addWidget(counter);
    applyBar->addWidget(progress, 1);
    applyBar->addStretch(1);
    applyBar->addWidget(passButton);
    applyBar->addWidget(apply);

    auto* v = new QVBoxLayout(this);
    v->addWidget(filterPanel);
    v->addWidget(filterToggle);
    v->addWidget(grid, 1);
    v->addWidget(accessPanel);
    v->addLayout(applyBar);

    connect(filterToggle, &QPushButton::clicked, this, [this] {
        filterPanel->setVisible(!filterPanel->isVisible());
        filterToggle->setIcon(style()->standardIcon(filterPanel->isVisible() ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    });
    connect(tickAll, &QPushButton::clicked, this, &PeoplePickerDialog::onTickAll);
    connect(untickAll, &QPushButton::clicked, this, &PeoplePickerDialog::onUntickAll);
    connect(apply, &QPushButton::clicked, this, &PeoplePickerDialog::onApply);
    connect(passButton, &QPushButton::clicked, this, &PeoplePickerDialog::onPrintPasses);
    // Held in a replaceable function, so the print step can be exchanged; onPrintPasses skips it
    // when it is empty.
    printPasses = [](const QList<QStringList>& rows, QWidget* parent) {
        vessar::printing::PassPrintDialog::printRows(vessar::printing::PassSource::Picker, rows, parent);
    };
    connect(applyFilter, &QPushButton::clicked, this, &PeoplePickerDialog::onApplyFilter);
    connect(clearFilter, &QPushButton::clicked, this, &PeoplePickerDialog::onClearFilter);
    connect(treeButton, &QToolButton::clicked, this, &PeoplePickerDialog::onShowDepartmentTree);
    connect(chooseDepartment, &QPushButton::clicked, this, &PeoplePickerDialog::onChooseDepartment);
    connect(departmentTree, &QTreeWidget::itemDoubleClicked, this, &PeoplePickerDialog::onChooseDepartment);
    connect(clearDep, &QToolButton::clicked, this, &PeoplePickerDialog::onClearDepartment);
    // textChanged also fires on setText, so code that fills this field with a chosen department
    // must set departmentName first.
    connect(filterFields[5], &QLineEdit::textChanged, this, [this](const QString& t) {
        // Typing over a chosen department turns it back into a typed name.
        if (!departmentName->text().isEmpty() && t != departmentName->text()) {
            departmentId->clear();
            departmentName->clear();
            setDepartmentChosen(false);
        }
    });
    // Covers ticks made by hand; methods that change many ticks refresh the counter themselves at
    // the end.
    connect(grid, &StringGrid::checkBoxToggled, this, [this] { updateCounter(); });
    // The timer fires from the event loop, so prepare can return and the picker can appear before
    // the message box opens over it.
    m_gkeyInfo = new QTimer(this);
    m_gkeyInfo->setSingleShot(true);
    m_gkeyInfo->setInterval(100);
    connect(m_gkeyInfo, &QTimer::timeout, this, [this] {
        vessar::ui::message(QStringLiteral("Показаны только те пользователи, за которыми не закреплены ключи."),
                            QStringLiteral("Информация"), vessar::ui::Icon::Information, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
    });
    svrename();
}

// Writes the captions into header row 0 and onto the filter labels. A caption missing from the
// list gives an empty header and a label of just ":".
void PeoplePickerDialog::svrename()
{
    const QStringList captions = PropertyCaptions();
    for (int i = 0; i < 4; ++i) {
        grid->SetCells(PickDop1 + i, 0, captions.value(i));
        propertyLabels[i]->setText(captions.value(i) + u':');
    }
}

// Marks the department field as chosen by colour and by a dynamic property, which tells the state
// without comparing colours. The normal colour is taken from the dialog's palette, because the
// field's own may still hold the chosen one.
void PeoplePickerDialog::setDepartmentChosen(bool chosen)
{
    QPalette p = filterFields[5]->palette();
    p.setColor(QPalette::Base, chosen ? kChosenColour : palette().color(QPalette::Base));
    filterFields[5]->setPalette(p);
    filterFields[5]->setProperty("chosen", chosen);
}

// Must run before each showing, since the dialog keeps its widgets, filter and result from the
// last one. The filter is removed before the rows are loaded, so that old conditions do not hide
// new people.
void PeoplePickerDialog::prepare(const PickerInput& input)
{
    m_input = input;
    m_result = {};
    m_keyPlaces.clear();
    // Remembers where each key stood in the caller's list. For 3 keys this is 0, 1, 2;
    // applyBatchKeys shortens both lists together, so the places stay right over several attempts.
    for (int i = 0; i < input.keyTexts.size(); ++i)
        m_keyPlaces << i;
    cancelInfoBox();
    modeLabel->setText(input.mode);
    accessPanel->setVisible(input.mode == mode::kAccessSchemes);
    // A number outside the range is brought to its nearest end: 0 becomes 1 and 300 becomes 255.
    accessNumber->setValue(std::clamp(input.accessNumber, 1, 255));
    onlyAccess->setChecked(true);
    progress->hide();

    filterPanel->hide();
    filterToggle->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* filter = vessar::ui::GridFilter::of(grid);
    filter->setActive(false);
    filter->clearConditions();
    // Empties the filter fields and brings the legend back; the conditions in the grid were
    // removed just above.
    onClearFilter();
    grid->Clear();
    grid->ClearSortIndicator();

    QString precheck;
    // For room owners a "*" asks for the owners stored for the controller instead of a list passed
    // in. Modes not named here start without ticks.
    if (input.mode == mode::kRoomOwners && input.precheck == QStringLiteral("*"))
        precheck = StoredRoomOwners(vessar::session::pFIBDatabase1(), input.controllerId);
    else if (input.mode == mode::kRoomOwners || input.mode == mode::kAccountAdd || input.mode == mode::kAccountChange)
        precheck = input.precheck;
    const QSet<QString> ticked = PrecheckIds(precheck);

    // Loaded ahead of BeginUpdate, so an exception from the query cannot leave the grid in the
    // middle of an update.
    const QVector<QStringList> rows =
        LoadPickerRows(vessar::session::pFIBDatabase1(), input.mode, input.currentPerson, departmentFilter());
    grid->BeginUpdate();
    grid->SetRowCount(rows.size() + 1);
    for (int i = 0; i < rows.size(); ++i) {
        // The loaded row starts with the id. The empty string put in front makes room for the tick
        // column and moves the id to column 1; rows[0] lands in grid row 1.
        grid->SetRowCells(i + 1, QStringList{QString()} + rows[i]);
        grid->AddCheckBox(PickTick, i + 1, ticked.contains(rows[i].value(0)));
    }
    grid->EndUpdate();
    updateCounter();

    if (input.mode == mode::kBatchKeys)
        m_gkeyInfo->start();
}

void PeoplePickerDialog::cancelInfoBox()
{
    m_gkeyInfo->stop();
}

// In QDialog accept and reject both end here, and closing a visible dialog goes through reject, so
// one place is enough to stop the timer.
void PeoplePickerDialog::done(int result)
{
    // The box belongs to this showing: once the picker is gone it must not pop up over another window.
    cancelInfoBox();
    QDialog::done(result);
}

// Counts the rows that the filter leaves visible, whether ticked or not.
int PeoplePickerDialog::shownCount() const
{
    int n = 0;
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        n += grid->isRowHidden(r - 1) ? 0 : 1;
    return n;
}

// Works in any mode and leaves m_result and the dialog as they are, so the operator can still
// apply the choice afterwards.
void PeoplePickerDialog::onPrintPasses()
{
    QList<QStringList> rows;
    for (int r : tickedRows())
        rows << grid->RowCells(r);
    if (rows.isEmpty()) {
        vessar::ui::message(QStringLiteral("Не выбраны пользователи."), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical,
                            {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return;
    }
    if (printPasses)
        printPasses(rows, this);
}

// The one definition of "chosen": ticked and not hidden. A tick on a row that the filter hides
// does not count. The rows come in rising order, and applyBatchKeys relies on that order to pair
// people with keys.
QVector<int> PeoplePickerDialog::tickedRows() const
{
    QVector<int> rows;
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (!grid->isRowHidden(r - 1) && grid->GetCheckBoxState(PickTick, r))
            rows << r;
    return rows;
}

int PeoplePickerDialog::tickedCount() const
{
    return tickedRows().size();
}

// Both numbers leave out hidden rows: with 40 people loaded, 12 shown and 3 of those ticked, the
// text ends in "3 из 12".
QString PeoplePickerDialog::counterText() const
{
    return QStringLiteral("Выбрано пользователей %1 из %2").arg(tickedCount()).arg(shownCount());
}

void PeoplePickerDialog::updateCounter()
{
    counter->setText(counterText());
}

// Hidden rows keep the state they have, so filtering first and then ticking chooses just the
// people found.
void PeoplePickerDialog::onTickAll()
{
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (!grid->isRowHidden(r - 1))
            grid->SetCheckBoxState(PickTick, r, true);
    updateCounter();
}

void PeoplePickerDialog::onUntickAll()
{
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (!grid->isRowHidden(r - 1))
            grid->SetCheckBoxState(PickTick, r, false);
    updateCounter();
}

// Rebuilds the grid's conditions from the fields. The filter is switched off while they change and
// on again at the end, so the rows are not judged by a half-built set.
void PeoplePickerDialog::onApplyFilter()
{
    // Every row loses its tick, also the rows that stay shown: the operator ticks in the new list.
    grid->BeginUpdate();
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (grid->GetCheckBoxState(PickTick, r))
            grid->SetCheckBoxState(PickTick, r, false);
    grid->EndUpdate();
    auto* filter = vessar::ui::GridFilter::of(grid);
    filter->setActive(false);
    filter->clearConditions();
    // An empty field adds no condition and so does not restrict the list.
    auto add = [&](int col, const QString& t) {
        if (!t.isEmpty())
            filter->addCondition(col, vessar::text::makesearchmask(t));
    };
    // Relies on the five columns from PickTabNumber on standing in the order of the fields: field
    // 1, the surname, goes to PickTabNumber + 1.
    for (int i = 0; i < 5; ++i)
        add(PickTabNumber + i, filterFields[i]->text());
    // A department from the tree is matched by its id in the hidden column, in quotes and without
    // makesearchmask: id 17 becomes "17" with the quotes. A name typed by hand goes through the
    // mask like the other fields.
    if (!departmentId->text().isEmpty())
        filter->addCondition(PickDepartmentId, QLatin1Char('"') + departmentId->text() + QLatin1Char('"'));
    else
        add(PickDepartment, filterFields[5]->text());
    for (int i = 0; i < 4; ++i)
        add(PickDop1 + i, propertyFields[i]->text());
    filter->setActive(true);
    updateCounter();
}

// Resets the input fields and the side panel. The conditions already in the grid stay, so the list
// does not change until onApplyFilter runs.
void PeoplePickerDialog::onClearFilter()
{
    for (QLineEdit* e : filterFields)
        e->clear();
    for (QLineEdit* e : propertyFields)
        e->clear();
    departmentId->clear();
    departmentName->clear();
    setDepartmentChosen(false);
    departmentTree->hide();
    chooseDepartment->hide();
    legend->show();
}

void PeoplePickerDialog::onShowDepartmentTree()
{
    legend->hide();
    // Filled anew at each opening, with the id of the department chosen so far.
    FillDepartmentTree(departmentTree, departmentId->text());
    departmentTree->show();
    chooseDepartment->show();
}

void PeoplePickerDialog::onChooseDepartment()
{
    QTreeWidgetItem* item = departmentTree->currentItem();
    // A top-level item is not accepted as a department; the tree then stays open.
    if (!item || !item->parent())
        return;
    // The name goes first. When the field changes next, its textChanged handler finds both texts
    // equal and leaves the choice standing.
    departmentName->setText(item->text(0));
    filterFields[5]->setText(item->text(0));
    departmentId->setText(item->data(0, Qt::UserRole).toString());
    setDepartmentChosen(true);
    departmentTree->hide();
    chooseDepartment->hide();
    legend->show();
}

// Drops a typed name as well as a chosen department. The list keeps its present conditions until
// the filter is applied again.
void PeoplePickerDialog::onClearDepartment()
{
    filterFields[5]->clear();
    departmentId->clear();
    departmentName->clear();
    setDepartmentChosen(false);
}

// Calls must come in pairs: each way out after setBusy(true) needs setBusy(false), or the picker
// stays disabled. The dialog's own bar is kept hidden and supplies the maximum for the wait
// window.
void PeoplePickerDialog::setBusy(bool busy)
{
    // The wait window disables the picker and shows the hourglass until the work ends.
    auto* wait = vessar::mainwindow::ProgressPanel::instance(this);
    if (busy)
        wait->Begin(progress->maximum(), this);
    else
        wait->Finish();
}

void PeoplePickerDialog::showProgress(int done)
{
    progress->setValue(done);
    auto* wait = vessar::mainwindow::ProgressPanel::instance(this);
    // The maximum is passed along at each step because applyAccessSchemes learns the number of
    // targets after the wait window has begun.
    wait->progressBar->setMaximum(progress->maximum());
    wait->progressBar->setValue(done);
    // The wait state repaints between batches; the operator's input stays blocked meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Common end of a failed copy: the raw database message goes to the log, the operator gets a
// readable text with the people passed over. Callers use it in their catch blocks and then return
// false.
void PeoplePickerDialog::failedWrite(const char* what, const vessar::db::DbError& e, const QString& whatFailed,
                                     const QStringList& passedOver)
{
    // Comes before the message, since the box has the picker as its parent and the picker is
    // disabled while busy.
    setBusy(false);
    qCWarning(lcPeople) << what << e.message();
    vessar::ui::message(WithPassedOver(vessar::db::OperatorDbErrorText(e, whatFailed), passedOver), QString(), vessar::ui::Icon::None,
                        {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
}

QString PeoplePickerDialog::failedCopyText(const QString& partly, const PeopleWritten& written, int total)
{
    // Nothing written: nothing to tell beyond the error. Else what stands and what does not; the
    // people passed over are named apart.
    if (written.written == 0)
        return QStringLiteral("Изменения не сохранены");
    // The people passed over are taken out of the rest. With 10 chosen, 6 written and 1 gone, the
    // text says 6 copied and 3 not copied.
    return PartlyDoneText(partly, QStringLiteral("скопировано"), written.written, total, QStringLiteral("не скопировано"),
                          total - written.written - int(written.gone.size()));
}

// Looks the people up in the loaded rows, hidden ones included. An id that is not in the grid
// stands for itself, so nobody drops out of the message.
QStringList PeoplePickerDialog::namesOf(const QVector<qint64>& people) const
{
    QStringList names;
    for (qint64 id : people) {
        // Serves as the search key until a row matches and as the fallback when none does.
        QString name = QString::number(id);
        for (int r = 1; r <= grid->DataRowCount(); ++r)
            if (grid->Cells(PickId, r) == name) {
                // A missing surname or first name leaves a blank at one end, which trimmed()
                // removes below.
                name = grid->Cells(PickSurname, r) + u' ' + grid->Cells(PickFirstName, r);
                break;
            }
        names << name.trimmed();
    }
    return names;
}

// Carries out the mode for the ticked rows. A return before the end keeps the picker open with its
// ticks, for instance after a refused confirmation. m_result.applied tells the caller of success;
// the count is set before the checks and so says nothing about it.
void PeoplePickerDialog::onApply()
{
    if (grid->DataRowCount() == 0)
        return;
    const QVector<int> rows = tickedRows();
    const QString& m = m_input.mode;
    QStringList ids;
    for (int r : rows)
        ids << grid->Cells(PickId, r);
    m_result.count = rows.size();

    if (m == mode::kMailing) {
        if (rows.isEmpty()) {
            vessar::ui::message(QStringLiteral("Не выбраны пользователи."), QStringLiteral("Ошибка"),
                                vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
            return;
        }
        QStringList addresses;
        for (int r : rows)
            if (!grid->Cells(PickMail, r).isEmpty())
                addresses << grid->Cells(PickMail, r);
        m_result.text = addresses.join(u',');
    } else if (m == mode::kRoomOwners) {
        // No lower limit is set here: with nobody ticked the text is empty, and the dialog is
        // accepted.
        if (rows.size() > kMaxRoomOwners) {
            vessar::ui::message(QStringLiteral("Максимальное число хозяев помещения - 60"), QString(),
                                vessar::ui::Icon::None, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
            return;
        }
        m_result.text = ids.join(u',');
    } else if (m == mode::kAccountAdd || m == mode::kAccountChange) {
        m_result.text = ids.join(QString());
    } else if (m == mode::kReportSchedule) {
        if (!applyReportSchedule(rows))
            return;
    } else if (m == mode::kAccessSchemes) {
        if (!applyAccessSchemes(rows))
            return;
    } else if (m == mode::kBatchKeys) {
        applyBatchKeys(rows);
        // applyBatchKeys returns nothing and reports through this flag, which prepare has set to
        // false. While it is false the picker stays open with the keys that are left.
        if (!m_result.applied)
            return;
    } else {
        // In a mode not handled above the button does nothing and the picker stays open.
        return;
    }
    m_result.applied = true;
    accept();
}

// Asks first, with "No" as the default because existing schedules are replaced. Returns false when
// the operator declines or the database fails, so that onApply keeps the picker open.
bool PeoplePickerDialog::applyReportSchedule(const QVector<int>& rows)
{
    if (vessar::ui::message(QStringLiteral("Вы действительно хотите скопировать график для отчетов на выбранных "
                                           "пользователей?\nПри копировании существующие графики для отчетов будут заменены."),
                            QStringLiteral("Копирование"), vessar::ui::Icon::Question,
                            {vessar::ui::Button::Yes, vessar::ui::Button::No}, vessar::ui::Button::No, this)
        != vessar::ui::Button::Yes)
        return false;
    QStringList ids;
    for (int r : rows)
        ids << grid->Cells(PickId, r);
    // Set before setBusy(true), which reads the maximum. The lower bound of 1 matters for an empty
    // list, because a bar with the range 0 to 0 shows endless activity instead of a value.
    progress->setRange(0, std::max<int>(1, ids.size()));
    progress->setValue(0);
    setBusy(true);
    // Declared outside the try block and filled during the copy, so the catch block can tell how
    // far it got.
    PeopleWritten written;
    try {
        CopyReportSchedule(vessar::session::pFIBDatabase1(), ids, m_input.reportYear, m_input.reportSchedule,
                           [this](int done) { showProgress(done); }, &written);
    } catch (const vessar::db::DbError& e) {
        failedWrite("report schedule copy:", e,
                    failedCopyText(QStringLiteral("График для отчетов скопирован не всем выбранным пользователям"), written,
                                   int(ids.size())),
                    namesOf(written.gone));
        return false;
    }
    setBusy(false);
    vessar::ui::message(WithPassedOver(QStringLiteral("График для отчетов успешно скопирован!"), namesOf(written.gone)),
                        QStringLiteral("Выполнено"), vessar::ui::Icon::Information, {vessar::ui::Button::Ok},
                        vessar::ui::Button::Ok, this);
    return true;
}

// The radio buttons decide both the kind of copy and the question. Creating a new access replaces
// nothing, so its question lacks the warning about existing schemes. The database work has two
// steps: collect the targets, then write them.
bool PeoplePickerDialog::applyAccessSchemes(const QVector<int>& rows)
{
    AccessCopyChoice choice = AccessCopyChoice::AllAccesses;
    QString question;
    const QString replaced = QStringLiteral("\nПри копировании существующие схемы доступа будут заменены.");
    if (newAccess->isChecked()) {
        choice = AccessCopyChoice::NewAccess;
        question = QStringLiteral("Вы действительно хотите создать новый доступ у выбранных пользователей и скопировать "
                                  "на него схемы доступа?");
    } else if (onlyAccess->isChecked()) {
        choice = AccessCopyChoice::OnlyAccess;
        question = QStringLiteral("Вы действительно хотите скопировать схемы доступа на доступ №%1 выбранных пользователей?")
                       .arg(accessNumber->value())
                   + replaced;
    } else {
        question = QStringLiteral("Вы действительно хотите скопировать схемы доступа на все доступы выбранных пользователей?")
                   + replaced;
    }
    if (vessar::ui::message(question, QStringLiteral("Копирование"), vessar::ui::Icon::Question,
                            {vessar::ui::Button::Yes, vessar::ui::Button::No}, vessar::ui::Button::No, this)
        != vessar::ui::Button::Yes)
        return false;
    QStringList ids;
    for (int r : rows)
        ids << grid->Cells(PickId, r);
    setBusy(true);
    PeopleWritten written;
    // Stays 0 when collecting the targets fails. Nothing is written at that point, and
    // failedCopyText then gives the plain "not saved" text.
    int total = 0;
    try {
        auto& db = vessar::session::pFIBDatabase1();
        // People deleted elsewhere before the copy began are named like those passed over during it.
        const QVector<AccessTarget> targets = CollectAccessTargets(db, choice, accessNumber->value(), ids, &written.gone);
        total = int(targets.size());
        // Ends the wait state before the message, as the failure path does. The people already
        // found deleted are still named.
        if (targets.isEmpty()) {
            setBusy(false);
            vessar::ui::message(WithPassedOver(QStringLiteral("Не выбраны пользователи или у выбранных пользователей "
                                                              "отсутствуют доступы для изменения."),
                                               namesOf(written.gone)),
                                QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                                vessar::ui::Button::Ok, this);
            return false;
        }
        // The bar counts the collected targets, not the ticked people.
        progress->setRange(0, targets.size());
        progress->setValue(0);
        WriteAccessTemplates(db, choice, targets, m_input.templates, QDate::currentDate().year(),
                             [this](int done) { showProgress(done); }, kAccessCopyBatch, &written);
    } catch (const vessar::db::DbError& e) {
        failedWrite("access scheme copy:", e,
                    failedCopyText(QStringLiteral("Схемы доступа скопированы не всем выбранным пользователям"), written, total),
                    namesOf(written.gone));
        return false;
    }
    setBusy(false);
    vessar::ui::message(WithPassedOver(QStringLiteral("Схемы доступа успешно скопированы!"), namesOf(written.gone)),
                        QStringLiteral("Выполнено"), vessar::ui::Icon::Information, {vessar::ui::Button::Ok},
                        vessar::ui::Button::Ok, this);
    return true;
}

// Gives the key at position i to the ticked person at position i, so keyTexts, people, rows and
// m_keyPlaces share one index. Keys may be left over after a failure or a deleted person; they
// stay in m_input, and the operator can tick others and apply again.
void PeoplePickerDialog::applyBatchKeys(const QVector<int>& rows)
{
    auto refuse = [this](const QString& text) {
        vessar::ui::message(text, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
    };
    // The three checks run before anything is written, and a refusal leaves keysTried as it was.
    if (m_input.keyTexts.isEmpty())
        return refuse(QStringLiteral("Не выбраны ключи."));
    if (rows.isEmpty())
        return refuse(QStringLiteral("Не выбраны пользователи."));
    // The pairing needs equal counts. After a partial run the comparison is with the keys still
    // left, not with the original batch.
    if (rows.size() != m_input.keyTexts.size())
        return refuse(QStringLiteral("Несоответствие количества ключей и пользователей.\nКлючей выбрано: %1\n"
                                     "Пользователей выбрано: %2")
                          .arg(m_input.keyTexts.size())
                          .arg(rows.size()));
    QVector<BatchKeyPerson> people;
    for (int r : rows)
        people << BatchKeyPerson{grid->Cells(PickId, r).toLongLong(),
                                 grid->Cells(PickSurname, r) + u' ' + grid->Cells(PickFirstName, r)};
    QString error;
    int committed = 0;
    // Holds positions in the shared index, so one number names both the person and the key kept
    // back.
    QVector<int> passedOver;
    {
        // The inner block ends the wait cursor before a message appears.
        vessar::ui::WaitCursor wait;
        committed = AssignBatchKeys(vessar::session::pFIBDatabase1(), m_input.keyTexts, people,
                                    QDateTime::currentDateTime(), &error, kBatchKeyCommit, &passedOver);
    }
    // The people deleted on another workstation meanwhile got no key: named with the key kept back.
    QStringList gone;
    for (int i : passedOver)
        gone << people[i].name.trimmed() + QStringLiteral(" (ключ \"") + m_input.keyTexts[i] + QStringLiteral("\" не выдан)");
    m_result.keysTried = true;
    // Only the keys written leave the batch: those of the committed blocks less the ones kept back
    // for people deleted elsewhere, which stay with the uncommitted ones for another try. The
    // people dealt with (given a key, or deleted) lose their tick.
    const QSet<int> keptBack(passedOver.begin(), passedOver.end());
    QStringList keyTexts;
    QVector<int> keyPlaces;
    // With 5 keys, 4 committed and position 1 passed over, keys 0, 2 and 3 are given. Keys 1 and 4
    // stay in the batch with the places 1 and 4, so if position 0 succeeds in the next attempt,
    // place 1 is reported.
    for (int i = 0; i < m_input.keyTexts.size(); ++i) {
        if (i < committed && !keptBack.contains(i)) {
            m_result.keysGiven << m_keyPlaces[i];
            continue;
        }
        keyTexts << m_input.keyTexts[i];
        keyPlaces << m_keyPlaces[i];
    }
    // A later attempt can add lower places than an earlier one: 0, 2, 3 followed by 1, 4 becomes
    // 0, 1, 2, 3, 4.
    std::sort(m_result.keysGiven.begin(), m_result.keysGiven.end());
    m_input.keyTexts = keyTexts;
    m_keyPlaces = keyPlaces;
    // Uses the rows collected before the write. In the example above rows[0] to rows[3] lose their
    // tick and rows[4] keeps it for the next attempt.
    for (int i = 0; i < committed; ++i)
        grid->SetCheckBoxState(PickTick, rows[i], false);
    updateCounter();
    // After an error applied stays false and the picker remains open. Keys from committed blocks
    // are already in keysGiven, so the caller must look there even when the operator then cancels.
    if (!error.isEmpty()) {
        vessar::ui::message(WithPassedOver(error, gone), QString(), vessar::ui::Icon::None,
                            {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return;
    }
    m_result.applied = true;
    vessar::ui::message(WithPassedOver(QStringLiteral("Ключи успешно закреплены за выбранными пользователями!"), gone),
                        QStringLiteral("Выполнено"), vessar::ui::Icon::Information, {vessar::ui::Button::Ok},
                        vessar::ui::Button::Ok, this);
}

} // namespace vessar::people
