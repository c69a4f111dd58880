/*
 * Lets the operator choose a key for a person's access on one of three tabs and leaves the choice
 * in picked. prepare resets the state and loads the first page; later the search field, the kind
 * filter and header clicks lead to reload, which has m_list fetch rows through fill. A directory
 * row passes CheckPickedKey, a typed key passes ReadTypedKey and RegisterKey, and both ways end in
 * finishPick. A row on the unknown-keys tab is only carried over to the add tab and registered
 * there. prepare must run before the dialog is shown, since the constructor reads no data.
 */
#include "keys/ui/keypickerdialog.h"

#include "keys/keycardreads.h"
#include "keys/keychanges.h"
#include "keys/keytablequery.h"
#include "keys/ui/keyuitools.h"
#include "keys/ui/normalkeyfields.h"
#include "keys/ui/pagedpickergrid.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::keys {

namespace {

db::Session& pickerDb() { return session::pFIBDatabase1(); }
// The values are the tab indexes and follow the order of the addTab calls in the constructor.
// onPick and onPageChanged compare them with the pager's index, so a tab inserted or moved there
// needs the same change here.
enum PickerPage { ListPage = 0, AddPage = 1, UnknownPage = 2 };

} // namespace

// The signals are connected after the widgets are filled, because adding items to an empty combo
// box or the first tab to the pager already changes the current index. Connected earlier,
// kindFilter would start a reload while m_list does not exist yet.
KeyPickerDialog::KeyPickerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QString::fromUtf8("Выбор ключа"));
    resize(836, 445);
    auto* lay = new QVBoxLayout(this);
    noteLabel = named(new QLabel(QString::fromUtf8("Выберите существующий ключ из справочника ключей или добавьте новый "
                                                   "ключ.\nНажмите кнопку \"Отмена\" если хотите выбрать ключ позже."),
                                 this),
                      "Label3");
    lay->addWidget(noteLabel);
    pager = named(new QTabWidget(this), "AdvOfficePager9");

    // Page 0: the directory.
    auto* listPage = new QWidget(pager);
    auto* lp = new QVBoxLayout(listPage);
    auto* bar = new QHBoxLayout;
    bar->addWidget(named(new QLabel(QString::fromUtf8("Поиск:"), listPage), "Label40"));
    searchEdit = named(new QLineEdit(listPage), "Edit47");
    // Ё and ё are listed apart because they lie outside the А-Я and а-я ranges in Unicode.
    searchEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString::fromUtf8("[ \\-.0-9A-Za-zА-Яа-яЁё]*")), searchEdit));
    bar->addWidget(searchEdit, 1);
    searchClearButton = named(new QToolButton(listPage), "AdvToolBarButton1");
    searchClearButton->setText(QStringLiteral("X"));
    bar->addWidget(searchClearButton);
    bar->addWidget(named(new QLabel(QString::fromUtf8("Быстрый фильтр:"), listPage), "Label1"));
    kindFilter = named(new QComboBox(listPage), "ComboBox1");
    kindFilter->addItems({QString::fromUtf8("все ключи"), QString::fromUtf8("только гостевые ключи")});
    bar->addWidget(kindFilter);
    lp->addLayout(bar);
    keyGrid = named(new ui::StringGrid(listPage), "AdvStringGrid5");
    keyGrid->setToolTip(QStringLiteral("fasttable"));
    keyGrid->SetHeaders({QString::fromUtf8("Ключ"), QStringLiteral("#"), QString::fromUtf8("Срок действия"),
                         QString::fromUtf8("Комментарий"), QString(), QString()});
    keyGrid->SetColWidth(0, 200);
    keyGrid->SetColWidth(2, 140);
    // Columns 1, 4 and 5 are filled by fill but kept off the screen: the uid, the uid without its
    // "-", and flag4.
    for (int c : {1, 4, 5})
        keyGrid->HideColumn(c);
    keyGrid->SetStretchLastColumn(true);
    lp->addWidget(keyGrid, 1);
    pager->addTab(listPage, QString::fromUtf8(" Выбор из справочника ключей "));

    // Page 1: a new key.
    auto* addPage = new QWidget(pager);
    auto* ap = new QVBoxLayout(addPage);
    auto* af = new QFormLayout;
    addTypeCombo = named(new QComboBox(addPage), "addkeytype");
    // The item order must match the numeric values of KeyType, because onAddTypeChanged and
    // onRegister cast the combo index straight to that type.
    addTypeCombo->addItems({KeyTypeCaption(KeyType::Normal), KeyTypeCaption(KeyType::Guest), KeyTypeCaption(KeyType::System)});
    af->addRow(QString::fromUtf8("Тип ключа:"), addTypeCombo);
    auto* keyRow = new QHBoxLayout;
    addKeyEdit = named(new QLineEdit(addPage), "Edit1");
    addKeyEdit->setMaxLength(20);
    // This pattern holds until the first resetAddPage, which puts in the one that suits the
    // current key view. The validator is kept in a member for that reason.
    m_keyValidator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*-?[0-9]*")), addKeyEdit);
    addKeyEdit->setValidator(m_keyValidator);
    addKeyClearButton = named(new QPushButton(QStringLiteral("X"), addPage), "AdvGlowButton47");
    registerButton = named(new QPushButton(QString::fromUtf8("Добавить новый ключ"), addPage), "AdvGlowButton46");
    keyRow->addWidget(addKeyEdit, 1);
    keyRow->addWidget(addKeyClearButton);
    keyRow->addWidget(registerButton);
    af->addRow(QString::fromUtf8("UID ключа:"), keyRow);
    ap->addLayout(af);
    normalPanel = new NormalKeyFields({"add_key_type1", "PlannerDatePicker1", "AdvSpinEdit11", "AdvSpinEdit12", "CheckBox3",
                                       "SpinEdit5", "CheckBox14", "CheckBox1", "CheckBox27", "Edit31"},
                                      addPage);
    ap->addWidget(normalPanel);
    guestPanel = named(new QWidget(addPage), "add_key_type2");
    auto* gf = new QFormLayout(guestPanel);
    guestSchemes = named(new QComboBox(guestPanel), "ComboBox15");
    // A hidden twin of guestSchemes: the item at the same index holds the scheme's id as text. The
    // two lists must be cleared and filled together, or onRegister would attach the wrong scheme.
    guestSchemeIds = named(new QComboBox(guestPanel), "ComboBox32");
    guestSchemeIds->hide();
    guestComment = named(new QLineEdit(guestPanel), "Edit96");
    gf->addRow(QString::fromUtf8("Схема доступа:"), guestSchemes);
    gf->addRow(QString::fromUtf8("Комментарий:"), guestComment);
    ap->addWidget(guestPanel);
    systemPanel = named(new QWidget(addPage), "add_key_type3");
    auto* sf = new QFormLayout(systemPanel);
    systemAction = named(new QComboBox(systemPanel), "addsystemkeyaction");
    systemAction->addItems(SystemKeyActions());
    systemComment = named(new QLineEdit(systemPanel), "Edit100");
    sf->addRow(QString::fromUtf8("Действие:"), systemAction);
    sf->addRow(QString::fromUtf8("Комментарий:"), systemComment);
    ap->addWidget(systemPanel);
    ap->addStretch(1);
    pager->addTab(addPage, QString::fromUtf8(" Добавление нового ключа "));

    // Page 2: keys the directory lacks.
    auto* unknownPage = new QWidget(pager);
    auto* up = new QVBoxLayout(unknownPage);
    auto* ub = new QHBoxLayout;
    ub->addWidget(named(new QLabel(QString::fromUtf8("Глубина выборки (часы)"), unknownPage), "Label4"));
    hoursSpin = named(new QSpinBox(unknownPage), "SpinEdit1");
    // The upper limit of 750 hours is 31.25 days back.
    hoursSpin->setRange(1, 750);
    hoursSpin->setValue(1);
    ub->addWidget(hoursSpin);
    unknownRefreshButton = named(new QToolButton(unknownPage), "AdvToolBarButton2");
    unknownRefreshButton->setText(QString::fromUtf8("Обновить"));
    unknownRefreshButton->setToolTip(QString::fromUtf8("Обновить"));
    ub->addWidget(unknownRefreshButton);
    ub->addStretch(1);
    up->addLayout(ub);
    unknownGrid = named(new ui::StringGrid(unknownPage), "AdvStringGrid9");
    unknownGrid->SetHeaders({QString::fromUtf8("Время"), QString::fromUtf8("Контроллер"), QString::fromUtf8("Ключ")});
    unknownGrid->SetColWidth(0, 160);
    unknownGrid->SetColWidth(1, 160);
    unknownGrid->SetStretchLastColumn(true);
    up->addWidget(unknownGrid, 1);
    pager->addTab(unknownPage, QString::fromUtf8(" Неизвестные ключи "));
    lay->addWidget(pager, 1);

    bottomPanel = named(new QWidget(this), "Panel1");
    auto* bp = new QHBoxLayout(bottomPanel);
    bp->setContentsMargins(0, 0, 0, 0);
    pickButton = named(new QPushButton(QString::fromUtf8("Выбрать"), bottomPanel), "AdvGlowButton1");
    cancelButton = named(new QPushButton(QString::fromUtf8("Отмена"), bottomPanel), "AdvGlowButton2");
    durationLabel = named(new QLabel(bottomPanel), "Label2");
    durationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bp->addWidget(pickButton);
    bp->addWidget(cancelButton);
    bp->addWidget(durationLabel, 1);
    lay->addWidget(bottomPanel);

    searchTimer = named(new QTimer(this), "Timer1");
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(200);
    m_list = new PagedPickerGrid(keyGrid);
    // fill returns the number of rows it put on the grid and does not catch db::DbError itself;
    // error texts from the list come back through failed.
    m_list->fill = [this](int first, int last) { return fill(first, last); };
    m_list->failed = [this](const QString& text) { ShowFirebirdError(text, this); };

    connect(searchClearButton, &QToolButton::clicked, searchEdit, &QLineEdit::clear);
    m_list->watchSearch(searchEdit, searchTimer, false, [this] { reload(); });
    connect(kindFilter, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(keyGrid, &ui::StringGrid::headerClicked, this, &KeyPickerDialog::onHeaderClicked);
    // Row 0 is the header, so a double click there picks nothing. onPickFromList takes the grid's
    // current row, not the row of this signal.
    connect(keyGrid, &ui::StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1)
            onPickFromList();
    });
    connect(addTypeCombo, &QComboBox::currentIndexChanged, this, &KeyPickerDialog::onAddTypeChanged);
    connect(addKeyClearButton, &QPushButton::clicked, this, [this] {
        addKeyEdit->clear();
        addKeyEdit->setFocus();
    });
    connect(registerButton, &QPushButton::clicked, this, &KeyPickerDialog::onRegister);
    connect(unknownRefreshButton, &QToolButton::clicked, this, &KeyPickerDialog::onUnknownRefresh);
    connect(unknownGrid, &ui::StringGrid::cellDoubleClicked, this, [this](int, int row) { onUnknownChosen(row); });
    connect(pager, &QTabWidget::currentChanged, this, &KeyPickerDialog::onPageChanged);
    connect(pickButton, &QPushButton::clicked, this, &KeyPickerDialog::onPick);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets the inputs that fill reads (excluded keys, filter, search, sort) before the one reload at
// the end. Clearing picked first means that a window closed with "Отмена" leaves the caller an
// empty value and not the choice of the previous showing.
void KeyPickerDialog::prepare(const QList<qint64>& excludedKeys, const QString& personId)
{
    picked.reset();
    m_excluded = excludedKeys;
    try {
        m_roomOwner = PersonOwnsRoom(pickerDb(), personId);
    } catch (const db::DbError& e) {
        m_roomOwner = false;
        ShowFirebirdError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Помещения пользователя не прочитаны")), this);
    }
    // With the signals blocked onPageChanged does not run, so the bottom panel, which the add page
    // hides, has to be shown by hand below.
    pager->blockSignals(true);
    pager->setCurrentIndex(ListPage);
    pager->blockSignals(false);
    bottomPanel->show();
    // Blocked so that going back to "все ключи" does not start a reload of its own while the old
    // search and sort are still in force.
    kindFilter->blockSignals(true);
    kindFilter->setCurrentIndex(0);
    kindFilter->blockSignals(false);
    resetAddPage();
    m_list->resetSearch();
    m_sort = {};
    reload();
    searchEdit->setFocus();
}

// Brings the add page back to its starting values. prepare calls it for a new showing and
// onUnknownChosen before it enters a key, so nothing typed for another key is carried over.
void KeyPickerDialog::resetAddPage()
{
    // setCurrentIndex emits nothing when the index is 0 already, which is the case on the first
    // showing. The direct call after it makes sure that the panels of the other two types are
    // hidden then too.
    addTypeCombo->setCurrentIndex(0);
    onAddTypeChanged();
    addKeyEdit->clear();
    // Digits and one "-"; a decimal number does not start with "0".
    m_keyValidator->setRegularExpression(QRegularExpression(WiegandView() ? QStringLiteral("[0-9]*-?[0-9]*")
                                                                : QStringLiteral("(?!0)[0-9]*-?[0-9]*")));
    // The same starting terms are used for every new key: the expiry fields get today at 23:59 and
    // the limit field gets 1.
    normalPanel->showExpiry(true, QDate::currentDate(), 23, 59);
    normalPanel->showLimit(true, 1);
    normalPanel->blockedBox->setChecked(false);
    normalPanel->repeatBox->setChecked(false);
    normalPanel->comment->clear();
    guestComment->clear();
    systemComment->clear();
    systemAction->setCurrentIndex(0);
}

// Reads rows first to last of the filtered directory and puts them on the grid. Entry i of m_rows
// stands on grid row i + 1, and onPickFromList relies on that shift. The read comes before any
// change, so when it throws, this method has altered neither m_rows nor the grid.
int KeyPickerDialog::fill(int first, int last)
{
    m_rows = ReadPickerKeys(pickerDb(), kindFilter->currentIndex() == 1, m_list->filter(), m_sort, m_excluded, QDate::currentDate(),
                            first, last, WiegandView());
    // One row more than the data for the header: 20 keys make 21 rows, with the keys on rows 1 to
    // 20.
    keyGrid->SetRowCount(int(m_rows.size()) + 1);
    for (int i = 0; i < m_rows.size(); ++i) {
        const PickerKeyRow& k = m_rows[i];
        const int row = i + 1;
        // A date equal to NoDate() or an invalid one gives an empty cell. The fifth cell drops the
        // dash from the uid, so "123-45" becomes "12345".
        keyGrid->SetRowCells(row, {k.shown, k.uid, k.expd == NoDate() || !k.expd.isValid() ? QString() : k.expd.toString(QStringLiteral("dd.MM.yyyy")),
                                   k.descr, QString(k.uid).remove(QLatin1Char('-')), QString::number(k.flag4)});
        // System keys set the first style flag and guest keys the second; a normal key sets
        // neither.
        keyGrid->SetCellFontStyle(0, row, k.kind() == KeyType::System, k.kind() == KeyType::Guest);
    }
    return int(m_rows.size());
}

// Starts again from the first page with the current filter, search and sort. The arrows are set
// only on columns 0 and 3, the two that onHeaderClicked accepts, and an icon is cleared when its
// column is not the sorted one.
void KeyPickerDialog::reload()
{
    const QIcon up = style()->standardIcon(QStyle::SP_ArrowUp);
    const QIcon down = style()->standardIcon(QStyle::SP_ArrowDown);
    keyGrid->SetHeaderIcon(0, m_sort.column == 0 ? (m_sort.descending ? down : up) : QIcon());
    keyGrid->SetHeaderIcon(3, m_sort.column == 3 ? (m_sort.descending ? down : up) : QIcon());
    m_list->loadFirst();
    durationLabel->setText(QString::number(m_list->lastDurationMs()) + QString::fromUtf8(" мс "));
}

void KeyPickerDialog::onSearchTimer() { m_list->onSearchTimer(); }

void KeyPickerDialog::onHeaderClicked(int col)
{
    if (col != 0 && col != 3)
        return;
    // The direction must be worked out before the column is overwritten. From column 0 ascending,
    // a click on 0 gives descending, a click on 3 then gives 3 ascending, and a second click on 3
    // turns it to descending. In the other order the comparison would always hold and a new column
    // could start descending.
    m_sort.descending = m_sort.column == col ? !m_sort.descending : false;
    m_sort.column = col;
    reload();
}

// Common end of picking and registering. picked is set before accept(), so it is in place when the
// caller's exec() returns. With a callerMode other than 100 the dialog is still accepted but
// picked stays empty.
void KeyPickerDialog::finishPick(const QString& text, KeyType kind)
{
    if (callerMode == 100)
        picked = PickedKey{text, kind};
    accept();
}

// Takes the grid's current row through CheckPickedKey, which can answer with a question, a refusal
// or both. The dialog closes only when the question, if there is one, was answered with Yes and
// there is no refusal; otherwise it stays open for another choice.
void KeyPickerDialog::onPickFromList()
{
    const int row = keyGrid->Row();
    // Row 0 is the header and the last valid row equals m_rows.size(), because the rows count from
    // 1. This also covers an empty list.
    if (row < 1 || row > m_rows.size())
        return;
    const PickerKeyRow& key = m_rows[row - 1];
    const PickCheck check = CheckPickedKey(key, m_roomOwner);
    // "No" is the default button and anything but "Yes" ends the pick. A "Yes" does not lift a
    // refusal, which is still tested below.
    if (!check.question.isEmpty()
        && ui::message(check.question, QString::fromUtf8("Внимание"), ui::Icon::Information, {ui::Button::Yes, ui::Button::No},
                       ui::Button::No, this)
            != ui::Button::Yes)
        return;
    // "*error*" is a marker and not a sentence for the operator: it is shown as it stands, with no
    // caption or icon, while other refusals go through ShowKeyError.
    if (check.refusal == QLatin1String("*error*")) {
        ui::message(check.refusal, QString(), ui::Icon::None, {ui::Button::Ok}, ui::Button::Ok, this);
        return;
    }
    if (!check.refusal.isEmpty()) {
        ShowKeyError(check.refusal, this);
        return;
    }
    finishPick(key.shown, key.kind());
}

// There is no branch for the add page: onPageChanged hides the panel with this button there, and
// registerButton takes its place. Both handlers check the row they get, so a grid without a
// selected data row does nothing.
void KeyPickerDialog::onPick()
{
    if (pager->currentIndex() == ListPage)
        onPickFromList();
    else if (pager->currentIndex() == UnknownPage)
        onUnknownChosen(unknownGrid->Row());
}

// Shows the one panel that belongs to the chosen type. The schemes are read again whenever the
// guest type is chosen, so the list follows changes made in the database while the dialog exists.
void KeyPickerDialog::onAddTypeChanged()
{
    const auto type = static_cast<KeyType>(addTypeCombo->currentIndex());
    normalPanel->setVisible(type == KeyType::Normal);
    guestPanel->setVisible(type == KeyType::Guest);
    systemPanel->setVisible(type == KeyType::System);
    if (type != KeyType::Guest)
        return;
    // Both lists are emptied before the read. If ReadSchemes throws they stay empty, the current
    // index is -1, and onRegister refuses a guest key for want of a scheme.
    guestSchemes->clear();
    guestSchemeIds->clear();
    try {
        // Schemes the operator may not see are not offered here either.
        for (const SchemeItem& s : ReadSchemes(pickerDb(), session::state().workstation().RestrictedSchemes)) {
            guestSchemes->addItem(s.name);
            guestSchemeIds->addItem(QString::number(s.id));
            // The item has just been appended, so it sits at count() - 1: as the third scheme it
            // has index 2. If several schemes are marked as default the last one wins; if none is,
            // the combo box stays on its first item.
            if (s.guestDefault)
                guestSchemes->setCurrentIndex(guestSchemes->count() - 1);
        }
    } catch (const db::DbError& e) {
        ShowFirebirdError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список схем доступа не прочитан")), this);
    }
}

// Checks the typed key, collects the fields of the chosen type, writes the key and closes the
// dialog with it as the choice. Each refusal or database error returns before finishPick, so the
// page stays open with the typed number in place.
void KeyPickerDialog::onRegister()
{
    // Read once so that the number is interpreted and handed back in the same view.
    const bool view = WiegandView();
    const TypedKey typed = ReadTypedKey(addKeyEdit->text(), view);
    if (!typed.error.isEmpty()) {
        ShowKeyError(typed.error, this);
        return;
    }
    NewKey key;
    key.type = static_cast<KeyType>(addTypeCombo->currentIndex());
    key.id = typed.id;
    key.uid = typed.uid;
    if (m_roomOwner && normalPanel->repeatBox->isChecked()) {
        ShowKeyError(QString::fromUtf8("Опция \"Всегда разрешать повторный проход\" не может быть включена для хозяина "
                                       "помещения."),
                     this);
        return;
    }
    if (key.type == KeyType::Guest) {
        normalPanel->showExpiry(true, QDate::currentDate(), 23, 59);
        normalPanel->showLimit(true, 1);
        normalPanel->blockedBox->setChecked(false);
    }
    try {
        // An early look that gives a plain message for a known UID, before the fields of the type
        // are collected.
        if (KeyExists(pickerDb(), key.id)) {
            ShowKeyError(QString::fromUtf8("Ключ с таким UID уже есть в справочнике."), this);
            return;
        }
        // With no current scheme, itemText(-1) below would give an empty text and toLongLong would
        // turn it into scheme 0.
        if (key.type == KeyType::Guest && guestSchemes->currentIndex() < 0) {
            ShowKeyError(QString::fromUtf8("Укажите схему доступа для гостевого ключа."), this);
            return;
        }
        switch (key.type) {
        case KeyType::Normal:
            key.terms = normalPanel->terms();
            key.comment = normalPanel->comment->text();
            break;
        case KeyType::Guest:
            // The name is chosen in guestSchemes, the id comes from the same index of the hidden
            // list.
            key.schemes = {guestSchemeIds->itemText(guestSchemes->currentIndex()).toLongLong()};
            key.comment = guestComment->text();
            break;
        case KeyType::System:
            // Actions are numbered from 1 and the combo box from 0, so the first item is stored as
            // 1 and the third as 3.
            key.systemAction = systemAction->currentIndex() + 1;
            key.comment = systemComment->text();
            break;
        }
        // The key row, its scheme, the journal and the queue in one transaction, with the
        // controllers' room checked for a guest key.
        const KeyWriteResult result = RegisterKey(pickerDb(), key);
        // A refusal comes back as a result and not as an exception. It is shown with its own text,
        // and the pending load is refreshed only after a successful write.
        if (!result.ok()) {
            ShowKeyError(result.refusal, this);
            return;
        }
        RefreshPendingLoad(result);
    } catch (const db::DbError& e) {
        ShowFirebirdError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Ключ не зарегистрирован, в базе данных ничего не изменено")), this);
        return;
    }
    // In the Wiegand view the caller gets the text as typed, otherwise the decimal form that
    // ReadTypedKey worked out.
    finishPick(view ? addKeyEdit->text() : typed.decimal, key.type);
}

// Runs from the button and also when the tab is opened. The old rows are cleared before the read,
// so after an error the grid does not show the result of another depth.
void KeyPickerDialog::onUnknownRefresh()
{
    unknownGrid->Clear();
    QVector<UnknownKeyRow> rows;
    try {
        // Lives only inside the try block, so the normal cursor is back before an error or the
        // "not found" message waits for the operator.
        ui::WaitCursor wait;
        rows = ReadUnknownKeys(pickerDb(), hoursSpin->value(), WiegandView());
    } catch (const db::DbError& e) {
        ShowFirebirdError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список неизвестных ключей не прочитан")), this);
        return;
    }
    // Cell 2 of a row holds the key as shown, and onUnknownChosen reads it from there.
    unknownGrid->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i)
        unknownGrid->SetRowCells(i + 1, {rows[i].time.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")), rows[i].controller,
                                         rows[i].shown});
    if (rows.isEmpty())
        ui::message(QString::fromUtf8("За указанное время неизвестные ключи не найдены"),
                    QString::fromUtf8("Неизвестные ключи"), ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, this);
}

// Carries a key from the unknown list to the add page. Nothing is written yet: the operator
// completes the fields and presses registerButton.
void KeyPickerDialog::onUnknownChosen(int row)
{
    if (row < 1 || row >= unknownGrid->RowCount())
        return;
    // The order matters from here on: resetAddPage clears addKeyEdit, so the key is entered after
    // it. setText does not consult the validator; the text is checked by ReadTypedKey when the key
    // is registered.
    const QString key = unknownGrid->Cells(2, row);
    pager->setCurrentIndex(AddPage);
    resetAddPage();
    addKeyEdit->setText(key);
    normalPanel->comment->setFocus();
}

// Besides clicks on the tabs this also runs when onUnknownChosen switches the page. Opening the
// unknown-keys tab therefore reads the database at once with the depth set in hoursSpin.
void KeyPickerDialog::onPageChanged(int page)
{
    bottomPanel->setVisible(page != AddPage);
    if (page == UnknownPage)
        onUnknownRefresh();
}

} // namespace vessar::keys
