/*
 * Leads the operator through three steps: a filter, a list of people with tick boxes, and an
 * action on the ticked ones. showpanel switches the steps and loads their data when moving
 * forward; going back keeps what was entered. currentFilter turns the controls into the query for
 * reloadList, and the actions take their people from tickedRows. m_tickCount mirrors the ticked
 * boxes and has to follow each change of them, while setBusy guards the running work.
 * wizardChanged makes done return kRetry, on which OpenGroupActions clears the card and reloads
 * the users table.
 */
#include "people/ui/groupactionswizard.h"
#include "platform/text/texts.h"
#include "platform/db/operatorerror.h"

#include "devices/changequeue.h"
#include "people/log.h"
#include "people/peoplelists.h"
#include "people/peopleservice.h"
#include "people/persondelete.h"
#include "people/ui/departmenttree.h"
#include "people/ui/peoplehooks.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/propertychangedialog.h"
#include "people/ui/scheduleextenddialog.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/export.h"
#include "platform/ui/grid.h"
#include "printing/ui/passprintdialog.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/workerwait.h"
#include "platform/threadhandover.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::people {

using vessar::ui::Button;
using vessar::ui::Icon;
using vessar::ui::StringGrid;

namespace {

// Indexed by step - 1, so the order has to follow the step numbers from 1 to 3.
const char* const kStepTitles[] = {
    "Шаг 1: Настройка фильтра и/или дополнительного условия выбора пользователей",
    "Шаг 2: Выбор пользователей",
    "Шаг 3: Выбор действия с выбранными пользователями",
};

// The position in this list becomes the button id, which currentFilter casts to
// GroupExtraCondition. A new text has to take the place of its enumerator.
const char* const kExtraConditions[] = {"без дополнительного условия", "только сотрудники", "только гости",
                                        "только пользователи с ключами", "только пользователи без ключей"};

// The row number in the list is cast to Action in onFinish, so the order of these texts has to
// match that enum.
const char* const kActions[] = {"выгрузить список выбранных пользователей в Excel файл",
                                "распечатать пропуска для выбранных пользователей", "удалить выбранных пользователей",
                                "измененить свойства выбранных пользователей",
                                "продлить графики у выбранных пользователей"};

// Caption of a filter line (the properties take the register's captions).
QString lineCaption(int line)
{
    // Lines not named here are taken as properties counted from GroupDop1. A caption missing from
    // the list comes out as a bare ":".
    switch (line) {
    case GroupTabNumber: return QStringLiteral("Табельный номер");
    case GroupSurname: return QStringLiteral("Фамилия");
    case GroupFirstName: return QStringLiteral("Имя");
    case GroupPatronymic: return QStringLiteral("Отчество");
    case GroupPosition: return QStringLiteral("Должность");
    case GroupDepartment: return QStringLiteral("Подразделение");
    case GroupBalance: return QStringLiteral("Баланс");
    case GroupPhone: return QStringLiteral("Телефон");
    case GroupEmail: return QStringLiteral("E-mail");
    default: return PropertyCaptions().value(line - GroupDop1) + u':';
    }
}

vessar::db::Session& mainDb()
{
    return vessar::session::pFIBDatabase1();
}

QString departmentFilter()
{
    return vessar::session::state().workstation().DepartmentFilter;
}

} // namespace

GroupActionsWizard* GroupActionsWizard::instance(QWidget* parent)
{
    // The parent counts only when the wizard is built; later calls return the same window whatever
    // they pass. If that parent is destroyed and takes the wizard with it, the QPointer turns null
    // and the next call builds a new one.
    static QPointer<GroupActionsWizard> w;
    if (!w)
        w = new GroupActionsWizard(parent);
    return w;
}

GroupActionsWizard::GroupActionsWizard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm92"));
    setWindowTitle(QStringLiteral("Пользователи"));
    setMinimumSize(900, 750);

    title = new QLabel(this);
    title->setObjectName(QStringLiteral("titlePanel"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("background:#0080C0; color:white; padding:8px;"));

    // The panels are stored in step order, because showpanel shows the one at index step - 1.
    stepPanels[0] = buildFilterStep();
    stepPanels[1] = buildListStep();
    stepPanels[2] = buildActionStep();

    prevButton = new QPushButton(QStringLiteral("Назад"), this);
    prevButton->setObjectName(QStringLiteral("PrevButton"));
    nextButton = new QPushButton(QStringLiteral("Далее"), this);
    nextButton->setObjectName(QStringLiteral("NextButton"));
    finishButton = new QPushButton(QStringLiteral("Выполнить"), this);
    finishButton->setObjectName(QStringLiteral("FinishButton"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(prevButton);
    bottom->addWidget(nextButton);
    bottom->addWidget(finishButton);

    auto* v = new QVBoxLayout(this);
    v->addWidget(title);
    for (QWidget* p : stepPanels)
        v->addWidget(p, 1);
    v->addLayout(bottom);

    connect(prevButton, &QPushButton::clicked, this, &GroupActionsWizard::onPrev);
    connect(nextButton, &QPushButton::clicked, this, &GroupActionsWizard::onNext);
    connect(finishButton, &QPushButton::clicked, this, &GroupActionsWizard::onFinish);

    // The dialogs and the current year are reached through replaceable functions. The actions
    // check the three dialog functions for being empty before the call, but currentYear is called
    // without a check and has to stay filled.
    printPasses = [](const QList<QStringList>& rows, QWidget* parent) {
        vessar::printing::PassPrintDialog::printRows(vessar::printing::PassSource::MassOperation, rows, parent);
    };
    // The property and the value are copied out even after a cancel, so the caller has to look at
    // the returned code before using them.
    askProperty = [](QWidget* parent, GroupProperty* property, QVariant* value) {
        PropertyChangeDialog d(parent);
        d.prepare();
        const int r = d.exec();
        *property = d.property();
        *value = d.value();
        return r;
    };
    // A list without a selection gives 0 for its schedule, which extendSchedules refuses.
    askSchedules = [](QWidget* parent, int year, qint64* from, qint64* to) {
        ScheduleExtendDialog d(parent);
        d.prepare(year);
        const int r = d.exec();
        *from = d.thisYear->currentIndex() < 0 ? 0 : d.thisYear->currentData().toLongLong();
        *to = d.nextYear->currentIndex() < 0 ? 0 : d.nextYear->currentData().toLongLong();
        return r;
    };
    currentYear = [] { return QDate::currentDate().year(); };
}

QWidget* GroupActionsWizard::buildFilterStep()
{
    auto* panel = new QWidget(this);
    auto* filterBox = new QGroupBox(QStringLiteral(" Фильтр "), panel);
    auto* g = new QGridLayout(filterBox);
    g->setColumnStretch(1, 1);
    positionList = new QComboBox(filterBox);
    departmentField = new QLineEdit(filterBox);
    departmentField->setReadOnly(true);
    departmentButton = new QToolButton(filterBox);
    departmentButton->setText(QStringLiteral("..."));
    balanceOp = new QComboBox(filterBox);
    // currentFilter casts the index to BalanceOp, so these entries have to stay in the order of
    // that enum. Index -1 means that no comparison was chosen.
    for (const char* op : {"меньше <", "равно =", "больше >", "не равно <>"})
        balanceOp->addItem(QString::fromUtf8(op));
    balanceOp->setCurrentIndex(-1);
    balanceValue = new QDoubleSpinBox(filterBox);
    balanceValue->setRange(-1e12, 1e12);
    balanceValue->setDecimals(2);

    // The line number is also the layout row, so the order of the filter line constants is the
    // order on screen. A line without a text field or a sign button keeps a null pointer there,
    // which the other methods test.
    for (int line = 0; line < kGroupFilterLines; ++line) {
        lineTicks[line] = new QCheckBox(lineCaption(line), filterBox);
        textFields[line] = nullptr;
        negations[line] = nullptr;
        QWidget* value = nullptr;
        if (line == GroupPosition) {
            value = positionList;
        } else if (line == GroupDepartment) {
            auto* box = new QWidget(filterBox);
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(departmentField, 1);
            h->addWidget(departmentButton);
            value = box;
        } else if (line == GroupBalance) {
            auto* box = new QWidget(filterBox);
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(balanceOp);
            h->addWidget(balanceValue, 1);
            value = box;
        } else {
            textFields[line] = new QLineEdit(filterBox);
            if (line == GroupTabNumber)
                connect(textFields[line], &QLineEdit::textEdited, this, [edit = textFields[line]](const QString& t) {
                    // setText moves the cursor to the end, so its place is restored for typing in
                    // the middle of a number. setText does not emit textEdited, so the handler
                    // does not call itself.
                    if (t != vessar::text::UpperWithinCp1251(t)) {
                        const int at = edit->cursorPosition();
                        edit->setText(vessar::text::UpperWithinCp1251(t));
                        edit->setCursorPosition(at);
                    }
                });
            value = textFields[line];
        }
        g->addWidget(lineTicks[line], line, 0);
        g->addWidget(value, line, 1);
        if (line != GroupBalance) {
            negations[line] = new QToolButton(filterBox);
            negations[line]->setText(QStringLiteral("="));
            negations[line]->setFixedWidth(32);
            // The caption of the button is the state itself: currentFilter reads anything but "="
            // as a negated condition.
            connect(negations[line], &QToolButton::clicked, this, [b = negations[line]] {
                b->setText(b->text() == QLatin1String("=") ? QStringLiteral("<>") : QStringLiteral("="));
            });
            g->addWidget(negations[line], line, 2);
        }
        auto* clear = new QToolButton(filterBox);
        clear->setText(QStringLiteral("×"));
        clear->setToolTip(QStringLiteral("Очистить"));
        connect(clear, &QToolButton::clicked, this, [this, line] { clearLine(line); });
        g->addWidget(clear, line, 3);
    }
    connect(departmentButton, &QToolButton::clicked, this, &GroupActionsWizard::onChooseDepartment);

    auto* legend = new QLabel(filterBox);
    legend->setTextFormat(Qt::RichText);
    legend->setText(QStringLiteral("<b> Подстановочные знаки для текстовых полей</b><br>"
                                   "<b>%</b> : заменяет 0 (ноль) или более символов<br>"
                                   "<b>_</b> : заменяет 1 (один) символ"));
    legend->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    g->addWidget(legend, 0, 4, 4, 1);
    g->setColumnMinimumWidth(4, 260);

    auto* extraBox = new QGroupBox(QStringLiteral(" Дополнительное условие "), panel);
    auto* ev = new QVBoxLayout(extraBox);
    extraGroup = new QButtonGroup(this);
    // The loop index becomes the button id that checkedId returns later. Button 0, no extra
    // condition, is checked at the start, so the group has a selection from then on.
    for (int i = 0; i < int(std::size(kExtraConditions)); ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kExtraConditions[i]), extraBox);
        extraGroup->addButton(r, i);
        ev->addWidget(r);
    }
    extraGroup->button(0)->setChecked(true);

    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(filterBox);
    v->addWidget(extraBox);
    v->addStretch(1);
    return panel;
}

QWidget* GroupActionsWizard::buildListStep()
{
    auto* panel = new QWidget(this);
    counter = new QLabel(panel);
    auto* tickAll = new QPushButton(QStringLiteral("Отметить все"), panel);
    auto* untickAll = new QPushButton(QStringLiteral("Снять все отметки"), panel);
    auto* top = new QHBoxLayout;
    top->addWidget(counter, 1);
    top->addWidget(tickAll);
    top->addWidget(untickAll);

    const QStringList captions = PropertyCaptions();
    // The headers have to stand in the order of the column constants, since cells are addressed by
    // those constants. The first, empty one belongs to the tick boxes.
    const QStringList headers{QString(), QStringLiteral("id"), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"),
                              QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("Должность"),
                              QStringLiteral("dolz"), QStringLiteral("Подразделение"), QStringLiteral("pod"),
                              captions.value(0), captions.value(1), captions.value(2), captions.value(3),
                              QStringLiteral("Адрес рассылки"), QStringLiteral("sname"), QStringLiteral("Баланс"),
                              QStringLiteral("Телефон"), QStringLiteral("E-mail")};
    grid = new StringGrid(panel);
    grid->setObjectName(QStringLiteral("AdvStringGrid1"));
    exportGrid = new StringGrid(panel);
    exportGrid->setObjectName(QStringLiteral("AdvStringGrid2"));
    exportGrid->hide();
    // Both grids get the same columns, so exportList can copy whole rows from one to the other
    // without mapping cells.
    for (StringGrid* g : {grid, exportGrid}) {
        g->SetColCount(kGroupColumns);
        g->SetHeaders(headers);
        // The id columns and the short department name are hidden from the operator but remain
        // readable: the actions take the person's id from GroupColId.
        for (int c : {int(GroupColId), int(GroupColPositionId), int(GroupColDepartmentId), int(GroupColDepartmentAbbrev)})
            g->HideColumn(c);
    }
    grid->SetColWidth(GroupColTick, 24);
    grid->horizontalHeader()->setSectionResizeMode(GroupColTick, QHeaderView::Fixed);
    grid->SetSortOnHeaderClick(true);
    grid->SetColumnSortType(GroupColTick, vessar::ui::SortType::None);
    grid->SetColumnSortType(GroupColBalance, vessar::ui::SortType::Number);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The wizard sees the grid's key presses first, which lets eventFilter take the space bar for
    // ticking.
    grid->installEventFilter(this);

    connect(tickAll, &QPushButton::clicked, this, &GroupActionsWizard::onTickAll);
    connect(untickAll, &QPushButton::clicked, this, &GroupActionsWizard::onUntickAll);
    // Counts a click in the box itself. toggleRow and the two buttons for the whole list set
    // m_tickCount on their own, so a new way of changing ticks has to adjust it too.
    connect(grid, &StringGrid::checkBoxToggled, this, [this](int, int, bool state) {
        m_tickCount += state ? 1 : -1;
        updateCounter();
    });
    // The zero timer fires when control returns to the event loop, after the sort that follows
    // this signal. While the wizard is already busy the handler leaves, or the timer would end a
    // busy state that belongs to another operation.
    connect(grid, &StringGrid::headerClicked, this, [this](int col) {
        // The grid sorts right after this signal; the buttons come back once it has.
        if (col == GroupColTick || m_busy)
            return;
        setBusy(true);
        QTimer::singleShot(0, this, [this] { setBusy(false); });
    });
    connect(grid, &StringGrid::cellDoubleClicked, this, [this](int col, int row) {
        // The box itself already toggled on the first click of the double click.
        if (col != GroupColTick)
            toggleRow(row);
    });

    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(top);
    v->addWidget(grid, 1);
    v->addWidget(exportGrid);
    return panel;
}

QWidget* GroupActionsWizard::buildActionStep()
{
    auto* panel = new QWidget(this);
    actionCounter = new QLabel(panel);
    actions = new QListWidget(panel);
    for (const char* a : kActions)
        actions->addItem(QString::fromUtf8(a));
    progress = new QProgressBar(panel);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(actionCounter);
    v->addWidget(actions, 1);
    v->addWidget(progress);
    return panel;
}

void GroupActionsWizard::prepare()
{
    // The wizard is reused between openings, so the mark left by an earlier deletion or property
    // change is dropped first; otherwise closing would ask for a reload again.
    wizardChanged = false;
    // The captions are read again at each opening and put on the filter lines and into header row
    // 0 of both grids, so a renamed property shows without rebuilding the window.
    const QStringList captions = PropertyCaptions();
    for (int i = 0; i < 4; ++i) {
        lineTicks[GroupDop1 + i]->setText(captions.value(i) + u':');
        for (StringGrid* g : {grid, exportGrid})
            g->SetCells(GroupColDop1 + i, 0, captions.value(i));
    }
    showpanel(wizardStep, true);
}

void GroupActionsWizard::setBusy(bool busy)
{
    // Qt stacks override cursors, so each one set needs one restore. Leaving on an unchanged state
    // keeps the pair balanced, and an error path may call setBusy(false) before its caller does
    // the same.
    if (busy == m_busy)
        return;
    m_busy = busy;
    for (QWidget* w : {static_cast<QWidget*>(prevButton), static_cast<QWidget*>(nextButton),
                       static_cast<QWidget*>(finishButton), static_cast<QWidget*>(actions)})
        w->setEnabled(!busy);
    // The loop above enables the back button too, and on the first step there is nothing to go
    // back to.
    if (!busy && wizardStep == 1)
        prevButton->setEnabled(false);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void GroupActionsWizard::showpanel(int step, bool reload)
{
    // The step number is changed before the loading, so setBusy and the error path already work
    // with the new step.
    setBusy(true);
    wizardStep = step;
    try {
        // Without reload the panel comes back as it was left: from step 3 the ticks are still
        // there, from step 2 the filter is. Moving forward passes true and loads anew.
        if (step == 1 && reload) {
            positionList->clear();
            for (const NamedId& p : LoadPositions(mainDb()))
                positionList->addItem(p.name, p.id);
            positionList->setCurrentIndex(-1);
            extraGroup->button(0)->setChecked(true);
            for (int line = 0; line < kGroupFilterLines; ++line) {
                lineTicks[line]->setChecked(false);
                if (negations[line])
                    negations[line]->setText(QStringLiteral("="));
            }
        } else if (step == 2 && reload) {
            reloadList();
        } else if (step == 3 && reload) {
            // The counter text is copied once on entry, since the ticks are changed on step 2 and
            // coming forward from there reloads this panel.
            actionCounter->setText(counter->text());
            actions->setCurrentRow(-1);
            actions->clearSelection();
            progress->setValue(0);
        }
    } catch (const vessar::db::DbError& e) {
        // The error is shown and the switch still goes on: the title, the panels and the buttons
        // below are set for the new step.
        showDbError("group wizard step:", QStringLiteral("Данные для групповых действий не прочитаны"), e);
    }
    title->setText(QString::fromUtf8(kStepTitles[step - 1]));
    for (int i = 0; i < 3; ++i)
        stepPanels[i]->setVisible(i == step - 1);
    finishButton->setVisible(step == wizardLastStep);
    nextButton->setVisible(step != wizardLastStep);
    setBusy(false);
    // Ending the busy state enables the back button, so its state for this step is set after that.
    prevButton->setEnabled(step > 1);
}

GroupFilter GroupActionsWizard::currentFilter()
{
    GroupFilter f;
    for (int line = 0; line < kGroupFilterLines; ++line) {
        GroupFilterLineState& l = f.lines[line];
        l.on = lineTicks[line]->isChecked();
        l.negated = negations[line] && negations[line]->text() != QLatin1String("=");
        if (textFields[line]) {
            // The cleaned text is written back into the field, so the operator sees the text the
            // query is built from.
            textFields[line]->setText(CleanFilterText(textFields[line]->text()));
            l.text = textFields[line]->text();
        }
    }
    if (positionList->currentIndex() >= 0)
        f.lines[GroupPosition].id = positionList->currentData().toLongLong();
    // Id 0 stands for the whole organisation and is a valid choice, so the flag, not the id, says
    // whether a department was picked.
    if (departmentChosen)
        f.lines[GroupDepartment].id = departmentId;
    // The operator is taken over only if one is selected; the number goes in regardless.
    if (balanceOp->currentIndex() >= 0)
        f.lines[GroupBalance].balanceOp = BalanceOp(balanceOp->currentIndex());
    f.lines[GroupBalance].number = balanceValue->value();
    f.extra = GroupExtraCondition(extraGroup->checkedId());
    return f;
}

void GroupActionsWizard::reloadList()
{
    // The query runs before the grid is emptied. If it throws, showpanel shows the error and the
    // former rows remain together with their count.
    const QVector<QStringList> rows = LoadGroupRows(mainDb(), BuildGroupQuery(currentFilter(), departmentFilter()));
    grid->Clear();
    grid->ClearSortIndicator();
    grid->BeginUpdate();
    // Row 0 holds the headers, so three people need four rows and stand in rows 1 to 3.
    grid->SetRowCount(rows.size() + 1);
    for (int i = 0; i < rows.size(); ++i) {
        // The loaded rows have no cell for the tick box. The empty string in front moves the
        // values one column to the right, under their headers.
        grid->SetRowCells(i + 1, QStringList{QString()} + rows[i]);
        grid->AddCheckBox(GroupColTick, i + 1, false);
    }
    grid->EndUpdate();
    // The new boxes start unticked, so the count is reset with them.
    m_tickCount = 0;
    updateCounter();
}

QString GroupActionsWizard::counterText() const
{
    return QStringLiteral("Выбрано пользователей %1 из %2").arg(m_tickCount).arg(grid->DataRowCount());
}

void GroupActionsWizard::updateCounter()
{
    counter->setText(counterText());
}

void GroupActionsWizard::toggleRow(int row)
{
    // Header and out-of-range rows are ignored, for example when space is pressed with no data row
    // current.
    if (row < 1 || row > grid->DataRowCount())
        return;
    const bool state = !grid->GetCheckBoxState(GroupColTick, row);
    grid->SetCheckBoxState(GroupColTick, row, state);
    m_tickCount += state ? 1 : -1;
    updateCounter();
}

void GroupActionsWizard::onTickAll()
{
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        grid->SetCheckBoxState(GroupColTick, r, true);
    // The count is assigned instead of raised row by row, because some boxes may have been ticked
    // before.
    m_tickCount = grid->DataRowCount();
    updateCounter();
}

void GroupActionsWizard::onUntickAll()
{
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        grid->SetCheckBoxState(GroupColTick, r, false);
    m_tickCount = 0;
    updateCounter();
}

bool GroupActionsWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Space toggles the current row whichever column is current. Returning true ends the
        // handling here, so the grid does not act on the key as well.
        toggleRow(grid->Row());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void GroupActionsWizard::clearLine(int line)
{
    // Only the value is emptied. The tick of the line and its "=" or "<>" sign stay as they are.
    if (textFields[line]) {
        textFields[line]->clear();
    } else if (line == GroupPosition) {
        positionList->setCurrentIndex(-1);
    } else if (line == GroupDepartment) {
        departmentField->clear();
        departmentId = 0;
        departmentChosen = false;
    } else if (line == GroupBalance) {
        balanceOp->setCurrentIndex(-1);
        balanceValue->setValue(0);
    }
}

void GroupActionsWizard::onChooseDepartment()
{
    // The picker is a function registered elsewhere; without one the button does nothing.
    const DepartmentPicker& pick = departmentPicker();
    if (!pick)
        return;
    // The current choice is passed in, with 0 when there is none. An empty result leaves the
    // former department in place.
    const std::optional<PickedDepartment> d = pick(this, departmentChosen ? departmentId : 0);
    if (!d)
        return;
    departmentId = d->id;
    departmentChosen = true;
    departmentField->setText(d->id == 0 ? OrganisationCaption() : d->name);
}

void GroupActionsWizard::onNext()
{
    if (wizardStep == 1) {
        const GroupFilter f = currentFilter();
        // A line number from 0 up names a condition without a value, and a negative result means
        // there is none. The step does not change until the operator has filled it in or switched
        // it off.
        const int gap = f.lineWithoutValue();
        if (gap >= 0) {
            vessar::ui::message(QStringLiteral("Для условия \"%1\" не выбрано значение.").arg(lineCaption(gap)),
                                QStringLiteral("Ошибка"), Icon::Critical, {Button::Ok}, Button::Ok, this);
            return;
        }
        // An empty filter selects everyone, which has to be confirmed before the list is loaded.
        // Cancelling stays on the first step.
        if (f.empty()
            && vessar::ui::message(
                   QStringLiteral("Фильтр и дополнительное условие не заданы. Будут показаны все пользователи."), {},
                   Icon::Information, {Button::Ok, Button::Cancel}, Button::Ok, this)
                   != Button::Ok)
            return;
    } else if (wizardStep == 2 && m_tickCount == 0) {
        // The actions work on ticked rows, so step 3 is not opened without one.
        vessar::ui::message(QStringLiteral("Пользователи не выбраны"), QStringLiteral("Ошибка"), Icon::Critical,
                            {Button::Ok}, Button::Ok, this);
        return;
    }
    if (wizardStep < wizardLastStep)
        showpanel(wizardStep + 1, true);
}

void GroupActionsWizard::onPrev()
{
    if (wizardStep > 1)
        showpanel(wizardStep - 1, false);
}

QList<int> GroupActionsWizard::tickedRows() const
{
    QList<int> rows;
    // The result holds grid row numbers, which start at 1 and follow the present sort order. They
    // are good only until the grid is sorted or filled again.
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (grid->GetCheckBoxState(GroupColTick, r))
            rows << r;
    return rows;
}

void GroupActionsWizard::onFinish()
{
    // Some actions let events through while they run, so a second start is refused while the first
    // is still busy.
    if (wizardStep != 3 || m_busy)
        return;
    const int action = actions->currentRow();
    if (action < 0)
        return;
    if (m_tickCount == 0) {
        vessar::ui::message(QStringLiteral("Пользователи не выбраны"), QStringLiteral("Ошибка"), Icon::Critical,
                            {Button::Ok}, Button::Ok, this);
        return;
    }
    setBusy(true);
    // No value means that there is nothing to announce: the operator cancelled, the error was
    // already shown, or the work goes on in the background. An empty string is different: the
    // action is done and has no details to add.
    std::optional<QString> note;
    switch (Action(action)) {
    case ExportAction: note = exportList(); break;
    case PassesAction: note = printList(); break;
    case DeleteAction: note = deleteTicked(); break;
    case PropertyAction: note = changeProperty(); break;
    case ScheduleAction: note = extendSchedules(); break;
    }
    // The cursor and the buttons come back before the final message opens. If the action already
    // ended the busy state itself, this does nothing.
    setBusy(false);
    if (note)
        announceDone(action, *note);
}

void GroupActionsWizard::announceDone(int action, const QString& note)
{
    vessar::ui::message(QStringLiteral("Действие с пользователями успешно выполнено.\n") + note,
                        QStringLiteral("Выполнено"), Icon::Information, {Button::Ok}, Button::Ok, this);
    // The list still shows the deleted people, so the wizard closes after a deletion. After the
    // other actions it stays open for another one.
    if (action == DeleteAction)
        done(kRetry);
}

std::optional<QString> GroupActionsWizard::exportList()
{
    // The workbook writer makes .xlsx files, so that is what the dialog offers.
    QString name = vessar::ui::saveFileName(QStringLiteral("Сохранить список в Excel файл"), {},
                                            QStringLiteral("Excel files (*.xlsx)"), this);
    if (name.isEmpty())
        return std::nullopt;
    // The extension is added before the check for an existing file, so the question is about the
    // name really written: "people" becomes "people.xlsx" and that file is looked for.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".xlsx");
    if (QFileInfo::exists(name)
        && vessar::ui::message(QStringLiteral("Файл %1 уже существует\nЗаменить его?").arg(name), {}, Icon::Question,
                               {Button::Yes, Button::No}, Button::No, this)
               != Button::Yes)
        return std::nullopt;
    const QList<int> rows = tickedRows();
    const StringGrid* source = grid;
    // With the whole list ticked the visible grid is exported directly. Otherwise the header row
    // and the ticked rows are copied to the hidden grid: 3 ticked out of 10 give 4 rows there.
    if (rows.size() != grid->DataRowCount()) {
        exportGrid->Clear();
        exportGrid->BeginUpdate();
        exportGrid->SetRowCount(rows.size() + 1);
        exportGrid->SetRowCells(0, grid->RowCells(0));
        for (int i = 0; i < rows.size(); ++i)
            exportGrid->SetRowCells(i + 1, grid->RowCells(rows[i]));
        exportGrid->EndUpdate();
        source = exportGrid;
    }
    // A long list takes seconds: the workbook is written on a worker behind its progress panel
    // while the window goes on; its end is told then.
    vessar::ui::ExportGridInBackground(this, QStringLiteral("Сохранение списка в Excel файл"), *source, name, {},
                                       QStringLiteral("Пользователи"), [this](const QString& error) {
                                           if (error.isEmpty())
                                               announceDone(ExportAction, QString());
                                           else
                                               vessar::ui::message(error, QStringLiteral("Ошибка"), Icon::Critical,
                                                                   {Button::Ok}, Button::Ok, this);
                                       });
    // The work has only been started, so no note goes back to onFinish. The callback above
    // announces the end or shows the error.
    return std::nullopt;
}

std::optional<QString> GroupActionsWizard::printList()
{
    QList<QStringList> rows;
    for (int r : tickedRows())
        rows << grid->RowCells(r);
    if (printPasses)
        printPasses(rows, this);
    // An empty string rather than no value, so onFinish announces the action without further
    // details.
    return QString();
}

std::optional<QString> GroupActionsWizard::deleteTicked()
{
    const QString caption = QStringLiteral("Удаление пользователей");
    if (vessar::ui::message(QStringLiteral("Вы действительно хотите удалить выбранных пользователей? Всего "
                                           "пользователей выбрано: ")
                                + QString::number(m_tickCount),
                            caption, Icon::Question, {Button::Yes, Button::No}, Button::No, this)
        != Button::Yes)
        return std::nullopt;
    // Mode 1 archives without asking, mode 2 deletes without archiving, and another value asks the
    // operator.
    const int mode = vessar::session::state().workstation().DeleteArchiveMode;
    bool archive = mode == 1;
    if (mode != 1 && mode != 2)
        archive = vessar::ui::message(QStringLiteral("Переместить удаляемых пользователей в архивную таблицу?"), caption,
                                      Icon::Question, {Button::Yes, Button::No}, Button::No, this)
                  == Button::Yes;
    const DeleteEnvironment env = CurrentDeleteEnvironment();
    // The ids and names are collected here, because the worker must not read the grid, which
    // belongs to the window's thread. Later messages take the names from these requests too.
    QVector<DeleteRequest> requests;
    for (int r : tickedRows())
        requests.push_back({grid->Cells(GroupColId, r), archive,
                            grid->Cells(GroupColSurname, r) + u' ' + grid->Cells(GroupColFirstName, r)});
    progress->setMaximum(m_tickCount);
    progress->setValue(0);
    // Set before the first deletion, so that closing the wizard reloads the users table even if
    // the run stops halfway.
    wizardChanged = true;
    // The deletions run on a worker with connections of their own, a batch of people after another,
    // while the window paints, takes live events and shows the progress; the first failure stops
    // them.
    const vessar::db::ConnectionParams mainParams = vessar::session::MainConnectionParams();
    const vessar::db::ConnectionParams imageParams = vessar::session::ImageConnectionParams();
    QStringList unconfirmed;
    QStringList gone;      // deleted on another workstation meanwhile: passed over
    QStringList leftovers; // deleted, but a part of them (photo, document, terminal rows) stays
    int deleted = 0;
    DeleteOutcome failed;
    int stoppedAt = -1;
    try {
        // The worker writes to the local lists and counters by reference. They stay alive because
        // this call waits for it, and they are read only after it has returned.
        vessar::session::RunOnWorkerAndWait([&] {
            const std::unique_ptr<vessar::db::Session> main = vessar::session::OpenWorkerSession(mainParams);
            const std::unique_ptr<vessar::db::Session> image = vessar::session::OpenWorkerSession(imageParams);
            DeletePeople(*main, *image, requests, env, [&](int index, const DeleteOutcome& out) {
                // The progress bar belongs to the window's thread, so the new value is queued
                // there. The lambda runs later and therefore takes the pointer and the number by
                // value.
                vessar::platform::RunQueuedOn(progress, [bar = progress, done = index + 1] { bar->setValue(done); });
                for (const TerminalAddress& t : out.unconfirmed)
                    unconfirmed << t.ip + u':' + t.port;
                // Returning true goes on with the next person and false stops the run. Someone
                // already gone is noted by name but not counted as deleted.
                if (out.gone) {
                    gone << requests[index].name.trimmed();
                    return true;
                }
                if (!out.deleted) {
                    // The outcome and the index are kept for the message. An error beside a
                    // successful deletion is different: it goes to the leftovers below and the run
                    // continues.
                    failed = out;
                    stoppedAt = index;
                    return false;
                }
                ++deleted;
                if (!out.error.isEmpty())
                    leftovers << requests[index].name.trimmed() + QStringLiteral(":\n") + out.error;
                return true;
            });
        });
    } catch (const vessar::db::DbError& e) {
        // The worker's connections could not be made: nobody was deleted.
        failed.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Пользователь не удален"));
        stoppedAt = 0;
    }
    const QString leftText = leftovers.join(QStringLiteral("\n\n"));
    // With five people ticked, two deleted and an error on the third, stoppedAt is 2 and the text
    // reports 2 of 5. A value of -1 means that the run was not stopped.
    if (stoppedAt >= 0) {
        qCWarning(lcPeople) << "group deletion stopped at" << requests.value(stoppedAt).personId << failed.error;
        // The wait cursor has to go before a message opens; the later call in onFinish then finds
        // nothing to change.
        setBusy(false);
        // The person it stopped at and what was done before it, then why.
        QString text = QStringLiteral("Удаление остановлено на пользователе \"%1\" (удалено пользователей до него: %2 из %3).\n")
                           .arg(requests.value(stoppedAt).name.trimmed())
                           .arg(deleted)
                           .arg(requests.size())
                       + failed.error;
        if (!leftText.isEmpty())
            text += QStringLiteral("\n\n") + leftText;
        vessar::ui::message(WithPassedOver(text, gone), QStringLiteral("Ошибка"), Icon::Critical, {Button::Ok}, Button::Ok, this);
        return std::nullopt;
    }
    if (!leftText.isEmpty()) {
        // The people are gone, but not all of what belonged to them: the operator is told which.
        setBusy(false);
        // The run still counts as done: after this message a note is returned, so onFinish
        // announces the deletion and the wizard closes.
        vessar::ui::message(leftText, QStringLiteral("Ошибка"), Icon::Critical, {Button::Ok}, Button::Ok, this);
    }
    // The same terminal can be reported for several people, and the operator needs its address
    // once.
    unconfirmed.removeDuplicates();
    return WithPassedOver(unconfirmed.isEmpty() ? QString()
                                                : QStringLiteral("Терминалы не подтвердили удаление пользователей: ")
                                                      + unconfirmed.join(QStringLiteral(", ")),
                          gone);
}

std::optional<QString> GroupActionsWizard::changeProperty()
{
    GroupProperty property = GroupProperty::Position;
    QVariant value;
    // A missing dialog function and a cancelled dialog end the same way, before anything is
    // written.
    if (!askProperty || askProperty(this, &property, &value) != PropertyChangeDialog::kAccepted)
        return std::nullopt;
    QStringList ids;
    for (int r : tickedRows())
        ids << grid->Cells(GroupColId, r);
    progress->setMaximum(m_tickCount);
    progress->setValue(0);
    // Set ahead of the write, because a failure may come after part of the people have been
    // changed, and the users table then needs a reload as well.
    wizardChanged = true;
    PeopleWritten written;
    try {
        // This runs in the window's own thread on the main connection. processEvents lets the
        // progress paint between people, and the busy state keeps the wizard's buttons disabled
        // meanwhile.
        ChangeProperty(mainDb(), property, value, ids, [this](int done) {
            progress->setValue(done);
            QApplication::processEvents();
        }, kGroupCommitBatch, &written);
    } catch (const vessar::db::DbError& e) {
        // "written" tells how far the run came before the error. With 10 ticked, 4 written and 1
        // already gone, the text reports 5 as not changed; with none written the simple text is
        // used.
        const int total = int(ids.size());
        showDbError("group property change:",
                    written.written == 0
                        ? QStringLiteral("Свойство не изменено")
                        : PartlyDoneText(QStringLiteral("Свойство изменено не у всех отмеченных пользователей"),
                                         QStringLiteral("изменено"), written.written, total, QStringLiteral("не изменено"),
                                         total - written.written - int(written.gone.size())),
                    e, namesOf(written.gone));
        return std::nullopt;
    }
    return PassedOverText(namesOf(written.gone));
}

std::optional<QString> GroupActionsWizard::extendSchedules()
{
    const int year = currentYear();
    qint64 from = 0, to = 0;
    if (!askSchedules || askSchedules(this, year, &from, &to) != ScheduleExtendDialog::kAccepted)
        return std::nullopt;
    // Both years need a schedule: 0 is what askSchedules gives for a list without a selection.
    if (from == 0 || to == 0) {
        vessar::ui::message(QStringLiteral("Не выбраны графики."), QStringLiteral("Ошибка"), Icon::Critical,
                            {Button::Ok}, Button::Ok, this);
        return std::nullopt;
    }
    // Here the people go in as a set of ids, so the order of the ticked rows plays no part in the
    // extension.
    QSet<QString> ticked;
    for (int r : tickedRows())
        ticked.insert(grid->Cells(GroupColId, r));
    int affected = 0;
    PeopleWritten run;
    try {
        // The number of rows is known only inside the call, so the first callback sets the range
        // of the progress bar and the second moves it. After an error the counts in "run" give the
        // rest: 8 planned, 3 written and 1 gone leave 4 not extended.
        affected = ExtendSchedules(
            mainDb(), ticked, from, to, year,
            [this](int rows) {
                progress->setMaximum(rows);
                progress->setValue(0);
            },
            [this](int row) {
                progress->setValue(row);
                QApplication::processEvents();
            },
            kGroupCommitBatch, &run);
    } catch (const vessar::db::DbError& e) {
        showDbError("group schedule extension:",
                    run.written == 0 ? QStringLiteral("Графики не продлены")
                                     : PartlyDoneText(QStringLiteral("Графики продлены не у всех отмеченных пользователей"),
                                                      QStringLiteral("продлено"), run.written, run.planned,
                                                      QStringLiteral("не продлено"),
                                                      run.planned - run.written - int(run.gone.size())),
                    e, namesOf(run.gone));
        return std::nullopt;
    }
    // The schedules are already extended at this point, so a failed refresh is logged and does not
    // turn the result into an error.
    if (affected > 0) {
        try {
            vessar::devices::RefreshPendingLoadAfterQueue();
        } catch (const vessar::db::DbError& e) {
            // The queue entries stand; the next background check shows the pending load.
            qCWarning(lcPeople) << "pending-load refresh after the schedule extension:" << e.message();
        }
    }
    return WithPassedOver(QStringLiteral("Затронуто пользователей: ") + QString::number(affected), namesOf(run.gone));
}

void GroupActionsWizard::showDbError(const char* what, const QString& whatFailed, const vessar::db::DbError& e,
                                     const QStringList& passedOver)
{
    // The log gets the database's own message, while the operator gets the text made from it
    // together with what was not done.
    qCWarning(lcPeople) << what << e.message();
    // The buttons and the cursor come back before the operator reads the error.
    setBusy(false);
    vessar::ui::message(WithPassedOver(vessar::db::OperatorDbErrorText(e, whatFailed), passedOver), QStringLiteral("Ошибка"),
                        Icon::Critical, {Button::Ok}, Button::Ok, this);
}

QStringList GroupActionsWizard::namesOf(const QVector<qint64>& people) const
{
    // The names are put in a hash in one pass over the grid, instead of searching the grid for
    // each person. The keys are texts because the grid keeps its ids as text.
    QHash<QString, QString> byId;
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        byId.insert(grid->Cells(GroupColId, r), (grid->Cells(GroupColSurname, r) + u' ' + grid->Cells(GroupColFirstName, r)).trimmed());
    QStringList names;
    // A person who is not in the list is shown by id number instead of a name.
    for (qint64 id : people)
        names << byId.value(QString::number(id), QString::number(id));
    return names;
}

// Escape and the window's close button also come through here, by way of QDialog::reject, so a
// change made earlier is reported however the wizard is closed.
void GroupActionsWizard::done(int result)
{
    // A deletion or a property change asks the opener to reload the users table.
    QDialog::done(wizardChanged ? kRetry : result);
}

namespace {

// An empty function here means that the wizard is run with exec.
std::function<int(GroupActionsWizard*)>& runner()
{
    static std::function<int(GroupActionsWizard*)> r;
    return r;
}

} // namespace

void SetGroupActionsRunner(std::function<int(GroupActionsWizard*)> r)
{
    // Passing an empty function brings back the normal modal run.
    runner() = std::move(r);
}

void OpenGroupActions(QWidget* sectionPanel)
{
    GroupActionsWizard* w = GroupActionsWizard::instance(sectionPanel ? sectionPanel->window() : nullptr);
    // The step numbers are set before prepare, which shows the panel of wizardStep and needs
    // wizardLastStep to decide between the next and finish buttons.
    w->wizardStep = 1;
    w->wizardLastStep = 3;
    w->prepare();
    // A runner set beforehand takes the place of the modal loop and has to return the same result
    // codes, since kRetry decides about the reload.
    const int result = runner() ? runner()(w) : w->exec();
    if (result != GroupActionsWizard::kRetry)
        return;
    // The open card may show a person who has just been deleted or changed, so it is cleared
    // before the table is loaded again. With another kind of panel, or none, only the table is
    // reloaded.
    if (auto* section = qobject_cast<UsersSectionPanel*>(sectionPanel))
        if (auto* card = PersonCardView::of(section->cardHost()))
            card->clearCard();
    ReloadUsersTable();
}

} // namespace vessar::people
