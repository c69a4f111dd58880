/*
 * Collects keys into a selection that outlives the shown table page and runs one chosen action
 * over them. Ticks reach the selection row by row through onRowTicked, or for the whole table
 * filter through onTickAll and onUntickAll, which read the keys from the database. The action
 * combo decides which value box is visible, and onRun takes the suitable keys and the entered
 * values, does the work with the window disabled, then drops the finished keys from the selection
 * and reloads the table. The grid's check boxes only mirror the selection, so code that changes
 * one has to update the other and the count label.
 */
#include "keys/ui/keygrouppage.h"

#include "keys/log.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keysectionpanel.h"
#include "keys/ui/keyuitools.h"
#include "keys/ui/keyworker.h"
#include "mainwindow/ui/progresswaitpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"
#include "platform/ui/timespins.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessar::keys {

namespace {

// Each box starts hidden and is shown by onActionChanged once its action is chosen, so no value is
// offered while the combo is still empty.
QGroupBox* valueBox(const char* name, QWidget* parent)
{
    auto* box = named(new QGroupBox(QString::fromUtf8(" Новое значение "), parent), name);
    box->hide();
    return box;
}

void showMessage(const QString& text, QWidget* parent)
{
    ui::message(text, QString(), ui::Icon::None, {ui::Button::Ok}, ui::Button::Ok, parent);
}

} // namespace

KeyGroupPage::KeyGroupPage(KeySectionPanel* panel, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
{
    setObjectName(QStringLiteral("AdvOfficePage50"));
    auto* lay = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(named(new QLabel(QString::fromUtf8("Выбрано ключей:"), this), "Label338"));
    countLabel = named(new QLabel(QStringLiteral("0"), this), "Label339");
    top->addWidget(countLabel);
    tickAllButton = named(new QPushButton(QString::fromUtf8("Отметить все"), this), "AdvGlowButton175");
    tickAllButton->setToolTip(QString::fromUtf8("Отметить все отображаемые ключи"));
    untickAllButton = named(new QPushButton(QString::fromUtf8("Снять отметки"), this), "AdvGlowButton176");
    untickAllButton->setToolTip(QString::fromUtf8("Снять отметки со всех отображаемых ключей"));
    top->addWidget(tickAllButton);
    top->addWidget(untickAllButton);
    top->addStretch(1);
    lay->addLayout(top);

    actionCombo = named(new QComboBox(this), "ComboBox76");
    actionCombo->addItems(GroupActionItems());
    // Filling an empty combo box selects its first item, so the index is put back to -1 and the
    // operator has to pick an action.
    actionCombo->setCurrentIndex(-1);
    lay->addWidget(actionCombo);

    validityBox = valueBox("GroupBox33", this);
    auto* vg = new QHBoxLayout(validityBox);
    validityDate = named(new QDateEdit(QDate::currentDate(), validityBox), "PlannerDatePicker15");
    validityDate->setCalendarPopup(true);
    vg->addWidget(validityDate);
    const ui::TimeSpins spins = ui::AddTimeSpins(vg, QStringLiteral("AdvSpinEdit25"), QStringLiteral("AdvSpinEdit26"), validityBox);
    validityHour = spins.hour;
    validityHour->setValue(23);
    validityMinute = spins.minute;
    validityMinute->setValue(59);
    noExpiryCheck = named(new QCheckBox(QString::fromUtf8("Бессрочный ключ"), validityBox), "CheckBox37");
    noExpiryCheck->setChecked(true);
    vg->addWidget(noExpiryCheck);
    vg->addStretch(1);
    const auto syncExpiry = [this] {
        for (QWidget* w : {static_cast<QWidget*>(validityDate), static_cast<QWidget*>(validityHour),
                 static_cast<QWidget*>(validityMinute)})
            w->setEnabled(!noExpiryCheck->isChecked());
    };
    connect(noExpiryCheck, &QCheckBox::toggled, this, syncExpiry);
    // The box was ticked before the connection was made, so no signal has reached syncExpiry yet.
    // This call disables the date and time inputs to match it.
    syncExpiry();

    blockedBox = valueBox("GroupBox34", this);
    auto* bg = new QHBoxLayout(blockedBox);
    blockedCheck = named(new QCheckBox(QString::fromUtf8("Ключ заблокирован"), blockedBox), "CheckBox38");
    bg->addWidget(blockedCheck);

    limitBox = valueBox("GroupBox35", this);
    auto* lg = new QHBoxLayout(limitBox);
    limitSpin = named(new QSpinBox(limitBox), "AdvSpinEdit27");
    limitSpin->setRange(0, 250);
    limitSpin->setValue(1);
    unlimitedCheck = named(new QCheckBox(QString::fromUtf8("Безлимитный ключ"), limitBox), "CheckBox39");
    unlimitedCheck->setChecked(true);
    // Set by hand to match the ticked box, because the connection that keeps the two in step is
    // made only on the next line.
    limitSpin->setEnabled(false);
    connect(unlimitedCheck, &QCheckBox::toggled, limitSpin, [this](bool on) { limitSpin->setEnabled(!on); });
    lg->addWidget(limitSpin);
    lg->addWidget(unlimitedCheck);
    lg->addStretch(1);

    repeatBox = valueBox("GroupBox49", this);
    auto* rg = new QHBoxLayout(repeatBox);
    repeatCheck = named(new QCheckBox(QString::fromUtf8("Всегда разрешать повторный проход"), repeatBox), "CheckBox61");
    repeatCheck->setChecked(true);
    rg->addWidget(repeatCheck);

    for (QGroupBox* b : {validityBox, blockedBox, limitBox, repeatBox})
        lay->addWidget(b);
    runButton = named(new QPushButton(QString::fromUtf8("Выполнить"), this), "AdvGlowButton177");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(runButton);
    bottom->addStretch(1);
    lay->addLayout(bottom);
    lay->addStretch(1);

    waitPanel = new mainwindow::ProgressWaitPanel(this);

    connect(tickAllButton, &QPushButton::clicked, this, &KeyGroupPage::onTickAll);
    connect(untickAllButton, &QPushButton::clicked, this, &KeyGroupPage::onUntickAll);
    connect(actionCombo, &QComboBox::currentIndexChanged, this, &KeyGroupPage::onActionChanged);
    connect(runButton, &QPushButton::clicked, this, &KeyGroupPage::onRun);
}

// Clears the selection, the visible ticks and the count together, so that none of them shows keys
// the others no longer hold.
void KeyGroupPage::resetSelection()
{
    selection.clear();
    setShownPageTicks(false);
    showCount();
}

void KeyGroupPage::showCount()
{
    countLabel->setText(QString::number(selection.size()));
}

// Touches the check boxes of the loaded rows only and leaves the selection alone; callers change
// that themselves. Row 0 is the header, and rows without a check box are skipped.
void KeyGroupPage::setShownPageTicks(bool state)
{
    ui::StringGrid* grid = m_panel->keyGrid;
    for (int row = 1; row < grid->RowCount(); ++row)
        if (grid->HasCheckBox(ColTick, row))
            grid->SetCheckBoxState(ColTick, row, state);
}

// Carries one tick from the grid into the selection. A row that yields no key number from either
// source is ignored.
void KeyGroupPage::onRowTicked(int row, bool state)
{
    ui::WaitCursor wait;
    const SelectedKey entry = m_panel->RowEntry(row);
    if (entry.key == 0 && m_panel->RowKeyId(row) == 0)
        return;
    if (state) {
        // A full selection refuses the key, so the tick is taken back before the message;
        // otherwise the row would look selected while onRun would not include it.
        if (selection.add(entry) == SelectedKeys::Added::Full) {
            m_panel->keyGrid->SetCheckBoxState(ColTick, row, false);
            showMessage(SelectionLimitText(), this);
        }
    } else {
        selection.remove(entry.key);
    }
    showCount();
}

// Ticks the visible rows, then adds the keys that match the table's filter on its other pages too,
// which the grid itself does not hold.
void KeyGroupPage::onTickAll()
{
    ui::WaitCursor wait;
    setShownPageTicks(true);
    try {
        const QVector<SelectedKey> keys
            = ReadFilterSelection(session::pFIBDatabase1(), BuildKeyCondition(m_panel->Filter()));
        for (const SelectedKey& k : keys) {
            // Adding stops at the first key that no longer fits. Keys added before it stay
            // selected, so the count is refreshed here as well as at the normal end.
            if (selection.add(k) == SelectedKeys::Added::Full) {
                showCount();
                showMessage(SelectionLimitText(), this);
                return;
            }
        }
    } catch (const db::DbError& e) {
        ShowFirebirdError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не все ключи фильтра отмечены")), this);
    }
    showCount();
}

// Removes only the keys that match the current filter. Keys ticked earlier under another filter
// stay selected, so the count may remain above zero.
void KeyGroupPage::onUntickAll()
{
    ui::WaitCursor wait;
    setShownPageTicks(false);
    // With nothing selected there is nothing to remove, so the database read is skipped.
    if (selection.isEmpty())
        return;
    try {
        for (const qint64 id : ReadFilterKeyIds(session::pFIBDatabase1(), BuildKeyCondition(m_panel->Filter())))
            selection.remove(id);
    } catch (const db::DbError& e) {
        ShowFirebirdError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не со всех ключей фильтра сняты отметки")), this);
    }
    showCount();
}

// The indexes follow the order of GroupActionItems, and onRun casts the same index to GroupAction.
// The item list, the enum and these numbers must therefore change together. Index 0 and the empty
// choice -1 show no value box.
void KeyGroupPage::onActionChanged()
{
    const int i = actionCombo->currentIndex();
    validityBox->setVisible(i == 1);
    blockedBox->setVisible(i == 2);
    limitBox->setVisible(i == 3);
    repeatBox->setVisible(i == 4);
}

// Reads the inputs of all four boxes, hidden ones included; the action passed alongside tells
// which of them matter.
GroupValue KeyGroupPage::value() const
{
    GroupValue v;
    v.noExpiry = noExpiryCheck->isChecked();
    v.date = validityDate->date();
    v.hour = validityHour->value();
    v.minute = validityMinute->value();
    v.blocked = blockedCheck->isChecked();
    v.unlimited = unlimitedCheck->isChecked();
    v.limit = limitSpin->value();
    v.repeat = repeatCheck->isChecked();
    return v;
}

void KeyGroupPage::onRun()
{
    if (selection.isEmpty()) {
        ShowKeyError(QString::fromUtf8("Не выбраны ключи."), this);
        return;
    }
    const auto action = static_cast<GroupAction>(actionCombo->currentIndex());
    const GroupValue v = value();
    // The suitable keys can be fewer than the ticked ones, or none at all, which is why emptiness
    // is tested again below after the first test on the selection.
    const QVector<qint64> keys = TakeKeysForAction(selection, action, v);
    const QString notice = GroupActionNotice(action);
    const QString changeCaption = QString::fromUtf8("Изменить ключи");
    const QString deleteCaption = QString::fromUtf8("Удалить ключи");
    if (!notice.isEmpty())
        ui::message(notice, changeCaption, ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, this);
    if (keys.isEmpty()) {
        ShowKeyError(QString::fromUtf8("Отсутствуют подходящие ключи."), this);
        return;
    }
    // Deletion alone asks for confirmation, with No as the default button, so pressing Enter by
    // habit does not delete. Returning here leaves the database untouched.
    if (action == GroupAction::Delete
        && ui::message(QString::fromUtf8("Вы действительно хотите удалить выбранные ключи?"), deleteCaption,
               ui::Icon::Question, {ui::Button::Yes, ui::Button::No}, ui::Button::No, this)
            != ui::Button::Yes)
        return;

    QWidget* window = this->window();
    // Disabling the whole window keeps the operator from changing ticks or starting a second run
    // while this one is working. Each path after the run passes the setEnabled(true) below before
    // a message appears.
    window->setEnabled(false);
    waitPanel->start(QString::fromUtf8("Обработка выбранных ключей"), int(keys.size()));
    GroupRunResult result;
    QString failure;
    {
        // The inner block ends the wait cursor as soon as the work returns, before any of the
        // result messages.
        ui::WaitCursor wait;
        // The work lambda fills result by reference and the second one moves the wait panel, whose
        // total is the number of keys taken. The returned text is empty when the run itself did
        // not fail.
        failure = RunKeyWork(
            GroupRunStoppedText(), [&](db::Session& db, const std::function<void(int)>& progress) {
                result = RunGroupAction(db, action, v, keys, progress);
            },
            [this](int n) { waitPanel->setPosition(n); }, this);
    }
    waitPanel->finish();
    window->setEnabled(true);
    // A failure can come from the run as a whole or from the action's own result. The first takes
    // precedence, and from here on one text covers both.
    if (failure.isEmpty())
        failure = result.error;

    // Keys of committed blocks leave the selection whatever happened after them.
    for (const qint64 id : result.doneKeys)
        selection.remove(id);
    // Finished keys are already out of the selection, so after a failure the label shows what is
    // left. With 300 ticked and 100 finished before the error it reads 200, and running again does
    // not repeat those 100.
    showCount();
    const QString doneText = (action == GroupAction::Delete ? QString::fromUtf8("Ключей удалено: ")
                                                            : QString::fromUtf8("Ключей изменено: "))
        + QString::number(result.done);
    const QString caption = action == GroupAction::Delete ? deleteCaption : changeCaption;
    if (!failure.isEmpty()) {
        qCWarning(lcKeys) << "group action stopped:" << failure;
        ui::message(QString::fromUtf8("Ошибка Firebird: ") + failure + QLatin1Char('\n') + doneText, QString(),
            ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, this);
        // The table is reloaded only if some keys were changed or deleted; otherwise the operator
        // keeps the current page.
        if (result.done > 0)
            m_panel->LoadFirstPage();
        return;
    }
    if (result.done == 0) {
        // Every key was passed over when it was read again: deleted at another workstation since
        // it was ticked, or, for a delete, issued since. The operator learns it and sees the table
        // as it is now; the selection stays for another action.
        ui::message(doneText + QLatin1Char('\n')
                        + (action == GroupAction::Delete
                               ? QString::fromUtf8("Выбранные ключи за это время удалены или выданы пользователям.")
                               : QString::fromUtf8("Выбранные ключи за это время удалены.")),
                    caption, ui::Icon::Warning, {ui::Button::Ok}, ui::Button::Ok, this);
        m_panel->LoadFirstPage();
        return;
    }
    // After success the rest of the selection goes too, including ticked keys that were unsuitable
    // or passed over. It is emptied before the reload because isTicked answers from it.
    selection.clear();
    showCount();
    m_panel->LoadFirstPage();
    // Must follow the reload, since it judges by the new rows: a count above 1 means at least one
    // key below the header, so the edit page has something to show. A table left empty, for
    // example after deleting its last keys, leads to the add page.
    m_panel->card->showPage(m_panel->keyGrid->RowCount() > 1 ? KeyCard::EditPage : KeyCard::AddPage);
    ui::message(doneText, caption, ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, this);
}

} // namespace vessar::keys
