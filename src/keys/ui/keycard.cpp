/*
 * Builds the tabs through which an operator registers a key, views, changes or deletes the
 * selected one, and looks up who held it. The card works on the current row of the panel's
 * keyGrid: a restart of cardTimer leads to loadCardNow, which copies that row into the edit page,
 * and onSave and onDelete take the key number back from keyLabel. Writes run against the main
 * database, and after a successful one the panel is told to reload or jump. Ticking guest schemes
 * goes through a SchemeCoverage per list, which must stay in step with the ticks; m_fillingSchemes
 * mutes the tick handler while code fills a list.
 */
#include "keys/ui/keycard.h"
#include "keys/ui/keyuitools.h"

#include "keys/keycardreads.h"
#include "keys/keychanges.h"
#include "keys/keyhooks.h"
#include "keys/log.h"
#include "keys/ui/extcodefield.h"
#include "keys/ui/keybatchpage.h"
#include "keys/ui/keygrouppage.h"
#include "keys/ui/keysectionpanel.h"
#include "keys/ui/keywrite.h"
#include "keys/ui/normalkeyfields.h"
#include "mainwindow/ui/clicklabel.h"
#include "platform/dialogs/messages.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::keys {

namespace {

const QString kError = QString::fromUtf8("Ошибка");
// A keyLabel with this text stands for no key. editKeyNumber, onBarcode and the history page
// compare against it and stop before using the label as a number.
const QString kStarError = QStringLiteral("*error*");

// Asked for at each use, so the card keeps no session reference of its own between operations.
db::Session& mainDb() { return session::pFIBDatabase1(); }
void showError(const QString& text, QWidget* parent)
{
    ui::message(text, kError, ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, parent);
}
void showDone(const QString& text, const QString& caption, QWidget* parent)
{
    ui::message(text, caption, ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, parent);
}

// The guest-key panel: comment, scheme list and EXT-code, under the page's own names.
QWidget* guestPanel(const char* name, const char* commentName, const char* listName, const char* extName, QWidget* parent,
                    QLineEdit*& comment, QListWidget*& list, ExtCodeField*& extcode)
{
    // The comment, list and extcode parameters are references to the caller's member pointers and
    // are set here, so the same builder serves the add and the edit page. The panel starts hidden;
    // onAddTypeChanged or showEditPanel shows it when the key type is Guest.
    auto* panel = named(new QWidget(parent), name);
    auto* f = new QFormLayout(panel);
    comment = named(new QLineEdit(panel), commentName);
    f->addRow(QString::fromUtf8("Комментарий:"), comment);
    list = named(new QListWidget(panel), listName);
    f->addRow(QString::fromUtf8("Схемы доступа:"), list);
    extcode = new ExtCodeField(QString::fromLatin1(extName), panel);
    f->addRow(QStringLiteral("EXT-code:"), extcode);
    panel->hide();
    return panel;
}

// The system-key panel: action and comment.
QWidget* systemPanel(const char* name, const char* actionName, const char* commentName, QWidget* parent, QComboBox*& action,
                     QLineEdit*& comment)
{
    auto* panel = named(new QWidget(parent), name);
    auto* f = new QFormLayout(panel);
    action = named(new QComboBox(panel), actionName);
    // The order of these entries carries meaning: an action is stored as its index plus one, so
    // the first entry is action 1. onRegister and onSave add the one, loadCardNow takes it off
    // again.
    action->addItems(SystemKeyActions());
    f->addRow(QString::fromUtf8("Действие:"), action);
    comment = named(new QLineEdit(panel), commentName);
    f->addRow(QString::fromUtf8("Комментарий:"), comment);
    panel->hide();
    return panel;
}

} // namespace

KeyCard::KeyCard(KeySectionPanel* panel) : QWidget(panel), m_panel(panel)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // The tabs have to be added in the order of the Page values, because showPage and the other
    // methods use a Page directly as the tab index.
    pager = named(new QTabWidget(this), "AdvOfficePager5");
    pager->addTab(buildAddPage(), QString::fromUtf8(" Добавить ключ "));
    pager->addTab(buildEditPage(), QString::fromUtf8(" Изменить / удалить ключ "));
    groupPage = new KeyGroupPage(panel, pager);
    pager->addTab(groupPage, QString::fromUtf8(" Групповая обработка ключей "));
    pager->addTab(buildHistoryPage(), QString::fromUtf8(" История выдачи ключа "));
    batchPage = new KeyBatchPage(panel, pager);
    pager->addTab(batchPage, QString::fromUtf8(" Пакетное добавление ключей "));
    lay->addWidget(pager);

    cardTimer = named(new QTimer(this), "zadt_2");
    // Each start() on a running timer begins the 200 ms anew, so moving quickly through the table
    // loads only the row where the selection comes to rest. With restarts at 0, 100 and 150 ms the
    // card loads once, at about 350 ms.
    cardTimer->setSingleShot(true);
    cardTimer->setInterval(200);
    connect(cardTimer, &QTimer::timeout, this, &KeyCard::loadCardNow);
    // Connected only after the pages are in. Adding the first tab already makes it current and
    // emits currentChanged, and onPageChanged uses groupPage, which does not exist at that point.
    connect(pager, &QTabWidget::currentChanged, this, &KeyCard::onPageChanged);
    clearEditPage();
}

QWidget* KeyCard::buildAddPage()
{
    auto* page = new QWidget(this);
    auto* lay = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QString::fromUtf8("Тип ключа:"), page));
    addTypeCombo = named(new QComboBox(page), "addkeytype");
    // The order must follow the KeyType values, since onAddTypeChanged and onRegister cast the
    // combo index straight to KeyType.
    addTypeCombo->addItems({KeyTypeCaption(KeyType::Normal), KeyTypeCaption(KeyType::Guest), KeyTypeCaption(KeyType::System)});
    top->addWidget(addTypeCombo);
    top->addSpacing(16);
    top->addWidget(new QLabel(QString::fromUtf8("UID ключа:"), page));
    addKeyEdit = named(new QLineEdit(page), "Edit135");
    addKeyEdit->setMaxLength(20);
    addKeyEdit->installEventFilter(this);
    top->addWidget(addKeyEdit);
    addKeyClearButton = named(new QToolButton(page), "AdvGlowButton47");
    addKeyClearButton->setText(QStringLiteral("X"));
    top->addWidget(addKeyClearButton);
    top->addStretch();
    lay->addLayout(top);

    addNormal = new NormalKeyFields({"add_key_type1", "PlannerDatePicker1", "AdvSpinEdit11", "AdvSpinEdit12", "CheckBox3",
                                     "SpinEdit5", "CheckBox14", "CheckBox1", "CheckBox27", "Edit31", "AdvEditBtn2"},
                                    page);
    lay->addWidget(addNormal);

    addGuestPanel = guestPanel("add_key_type2", "Edit96", "CheckListBox15", "spinedit11", page, addGuestComment, addSchemeList,
                               addGuestExtCode);
    lay->addWidget(addGuestPanel);

    addSystemPanel = systemPanel("add_key_type3", "addsystemkeyaction", "Edit100", page, addActionCombo, addSystemComment);
    lay->addWidget(addSystemPanel);

    registerButton = named(new QPushButton(QString::fromUtf8("Добавить новый ключ"), page), "AdvGlowButton46");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(registerButton);
    buttons->addStretch();
    lay->addLayout(buttons);
    lay->addStretch();

    // activated fires on the operator's choice but not on setCurrentIndex. Code that sets the type
    // itself, as onPageChanged and resetAddPage do, therefore has to call onAddTypeChanged
    // afterwards.
    connect(addTypeCombo, &QComboBox::activated, this, [this] { onAddTypeChanged(); });
    connect(addKeyClearButton, &QToolButton::clicked, this, [this] {
        addKeyEdit->clear();
        addKeyEdit->setFocus();
    });
    // itemChanged also fires when code creates or unticks items, which is why onSchemeTicked looks
    // at m_fillingSchemes first. Each list is paired with its own coverage; mixing them would
    // check ticks against the wrong page.
    connect(addSchemeList, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { onSchemeTicked(addSchemeList, addCoverage, item); });
    connect(registerButton, &QPushButton::clicked, this, &KeyCard::onRegister);
    return page;
}

QWidget* KeyCard::buildEditPage()
{
    auto* page = new QWidget(this);
    auto* lay = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QString::fromUtf8("UID ключа:"), page));
    keyLabel = named(new QLabel(page), "Label82");
    keyLabel->setMinimumWidth(160);
    head->addWidget(keyLabel);
    head->addWidget(new QLabel(QString::fromUtf8("Тип ключа:"), page));
    typeLabel = named(new QLabel(page), "Label295");
    typeLabel->setMinimumWidth(120);
    head->addWidget(typeLabel);
    head->addWidget(new QLabel(QString::fromUtf8("Пользователь:"), page));
    holderLabel = named(new mainwindow::ClickLabel(page), "Label244");
    holderLabel->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));
    holderLabel->setCursor(Qt::PointingHandCursor);
    holderLabel->clicked = [this] { onHolderClicked(); };
    head->addWidget(holderLabel);
    head->addStretch();
    lay->addLayout(head);

    // These fields serve more than normal keys: loadCardNow fills expiry, limit, blocked and
    // repeat here for each type, and onSave takes the terms from here even while the group is
    // hidden.
    editNormal = new NormalKeyFields({"edit_key_type1", "PlannerDatePicker2", "AdvSpinEdit3", "AdvSpinEdit4", "CheckBox4",
                                      "SpinEdit6", "CheckBox15", "CheckBox2", "CheckBox26", "Edit32", "AdvEditBtn1",
                                      "AdvGlowButton92"},
                                     page);
    lay->addWidget(editNormal);

    editGuestPanel = guestPanel("edit_key_type2", "Edit103", "CheckListBox56", "spinedit12", page, editGuestComment,
                                editSchemeList, editGuestExtCode);
    lay->addWidget(editGuestPanel);

    editSystemPanel = systemPanel("edit_key_type3", "ComboBox33", "Edit102", page, editActionCombo, editSystemComment);
    // The action of a system key is shown and kept, never changed.
    editActionCombo->setEnabled(false);
    lay->addWidget(editSystemPanel);

    auto* buttons = new QHBoxLayout;
    saveButton = named(new QPushButton(QString::fromUtf8("Сохранить изменения"), page), "AdvGlowButton48");
    deleteButton = named(new QPushButton(QString::fromUtf8("Удалить"), page), "AdvGlowButton4");
    barcodeButton = named(new QPushButton(QString::fromUtf8("Печатать штрихкод"), page), "AdvGlowButton197");
    buttons->addWidget(saveButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(barcodeButton);
    lay->addLayout(buttons);
    lay->addStretch();

    connect(editSchemeList, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { onSchemeTicked(editSchemeList, editCoverage, item); });
    connect(saveButton, &QPushButton::clicked, this, &KeyCard::onSave);
    connect(deleteButton, &QPushButton::clicked, this, &KeyCard::onDelete);
    connect(editNormal->limitHistoryButton, &QPushButton::clicked, this, &KeyCard::onLimitHistory);
    connect(barcodeButton, &QPushButton::clicked, this, &KeyCard::onBarcode);
    return page;
}

QWidget* KeyCard::buildHistoryPage()
{
    auto* page = new QWidget(this);
    auto* lay = new QVBoxLayout(page);
    historyGrid = named(new ui::StringGrid(page), "AdvStringGrid7");
    historyGrid->SetHeaders({QString::fromUtf8("Дата выдачи"), QString::fromUtf8("Пользователь"), QString()});
    // The hidden third column holds the person id that onHistoryClicked needs for the jump to the
    // holder.
    historyGrid->HideColumn(2);
    historyGrid->SetColWidth(0, 160);
    historyGrid->SetStretchLastColumn(true);
    lay->addWidget(historyGrid);
    connect(historyGrid, &ui::StringGrid::cellClicked, this, &KeyCard::onHistoryClicked);
    return page;
}

// Limits typing in the key number field to ASCII digits and one minus; returning true swallows the
// key press. Keys without a single printable character, such as Backspace, go through. A leading 0
// is refused outside the Wiegand view, but only while the field is empty: 0 as the first character
// is dropped, while the 0 in 105 is accepted. The number as a whole is judged later by
// ReadTypedKey.
bool KeyCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == addKeyEdit && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        if (t.size() == 1 && t.at(0).isPrint()) {
            const QChar c = t.at(0);
            // isDigit alone also accepts the digits of other scripts, hence the limit to codes
            // below 128.
            bool pass = c.isDigit() && c.unicode() < 128;
            if (c == u'-')
                pass = !addKeyEdit->text().contains(u'-');
            if (c == u'0' && !WiegandView() && addKeyEdit->text().isEmpty())
                pass = false;
            if (!pass)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- pages -------------------------------------------------------------------------------

void KeyCard::showPage(Page page) { pager->setCurrentIndex(page); }

// Goes to the add page before disabling the other two, so the page being disabled is never the
// current one. The history and batch tabs stay usable. enableEditPages undoes the disabling but
// leaves the current page as it is.
void KeyCard::showAddPageOnly()
{
    pager->setCurrentIndex(AddPage);
    for (const Page p : {EditPage, GroupPage}) {
        pager->setTabEnabled(p, false);
        pager->widget(p)->setEnabled(false);
    }
}

void KeyCard::enableEditPages()
{
    for (const Page p : {EditPage, GroupPage}) {
        pager->setTabEnabled(p, true);
        pager->widget(p)->setEnabled(true);
    }
}

// Runs for a tab click and for setCurrentIndex alike, so a page change made by code also resets
// the group selection and, on the add page, the type and the key number. The tick column of the
// table is shown only together with the group page.
void KeyCard::onPageChanged(int page)
{
    if (page == GroupPage)
        m_panel->keyGrid->UnHideColumn(ColTick);
    else
        m_panel->keyGrid->HideColumn(ColTick);
    // The selection lives only while the group page is shown.
    groupPage->resetSelection();
    if (page == AddPage) {
        addTypeCombo->setCurrentIndex(0);
        onAddTypeChanged();
        addKeyEdit->clear();
        addKeyEdit->setFocus();
    } else if (page == HistoryPage) {
        if (keyLabel->text() == kStarError) {
            showError(kStarError, this);
            // This calls onPageChanged again for the edit page before it returns, so nothing more
            // may be done for the history page here.
            pager->setCurrentIndex(EditPage);
            return;
        }
        fillHistory();
    }
}

// The grid is emptied first, so without a selected key, or after a failed read, it does not go on
// showing the history of the previous key. Row 0 is the header, hence the test for r below 1.
void KeyCard::fillHistory()
{
    historyGrid->Clear();
    const int r = m_panel->keyGrid->Row();
    if (r < 1)
        return;
    const qint64 id = m_panel->RowKeyId(r);
    try {
        const QVector<KeyHistoryRow> rows = ReadKeyHistory(mainDb(), id);
        for (const KeyHistoryRow& h : rows) {
            const int row = historyGrid->AddRow({h.att.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), h.name, h.personId});
            // The link colour goes to the rows with a person id, the same ones onHistoryClicked
            // reacts to.
            if (!h.personId.isEmpty())
                historyGrid->SetCellFontColor(1, row, QColor(0x06, 0x45, 0xad));
        }
    } catch (const db::DbError& e) {
        showError(vessar::db::OperatorDbErrorText(e, QStringLiteral("История ключа не прочитана")), this);
    }
}

// Shows the panel of the chosen type. An index of -1, meaning no selection, is treated as 0.
// Choosing Guest also reads the scheme list afresh, which drops earlier ticks and puts the default
// schemes back.
void KeyCard::onAddTypeChanged()
{
    const KeyType type = KeyType(std::max(0, addTypeCombo->currentIndex()));
    addNormal->setVisible(type == KeyType::Normal);
    addGuestPanel->setVisible(type == KeyType::Guest);
    addSystemPanel->setVisible(type == KeyType::System);
    if (type != KeyType::Guest)
        return;
    // The items below are already in the list when their check state is set, so itemChanged would
    // call onSchemeTicked and count the default schemes in the coverage a second time. The DbError
    // is caught before the flag is cleared, so a failed read does not leave the handler muted.
    m_fillingSchemes = true;
    addSchemeList->clear();
    addCoverage.clear();
    try {
        db::Session& db = mainDb();
        for (const SchemeItem& s : ReadSchemes(db, session::state().workstation().RestrictedSchemes)) {
            auto* item = new QListWidgetItem(s.name, addSchemeList);
            item->setData(Qt::UserRole, s.id);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(s.guestDefault ? Qt::Checked : Qt::Unchecked);
            if (s.guestDefault)
                addCoverage.add(SchemeControllers(db, s.id));
        }
    } catch (const db::DbError& e) {
        showError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список схем доступа не прочитан")), this);
    }
    m_fillingSchemes = false;
}

// Keeps the coverage in step with the operator's ticks. A tick is offered to coverage.tick with
// the scheme's controllers; if it is refused for overlap, the tick is taken back and the operator
// is told why. Removing a tick releases the controllers through untick.
void KeyCard::onSchemeTicked(QListWidget* list, SchemeCoverage& coverage, QListWidgetItem* item)
{
    if (m_fillingSchemes || !item)
        return;
    try {
        const QStringList controllers = SchemeControllers(mainDb(), item->data(Qt::UserRole).toLongLong());
        if (item->checkState() == Qt::Checked) {
            if (!coverage.tick(controllers)) {
                // Unticking in code fires itemChanged again. Without the flag the nested call
                // would reach coverage.untick with controllers that this refused tick never added.
                m_fillingSchemes = true;
                item->setCheckState(Qt::Unchecked);
                m_fillingSchemes = false;
                showError(SchemeOverlapText(), list);
            }
        } else {
            coverage.untick(controllers);
        }
    } catch (const db::DbError& e) {
        showError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Контроллеры схемы доступа не прочитаны")), this);
    }
}

// Returns the ids in list order, and only for schemes that are in the list: one that was not read
// into it cannot be returned.
QList<qint64> KeyCard::tickedSchemes(QListWidget* list) const
{
    QList<qint64> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ids << list->item(i)->data(Qt::UserRole).toLongLong();
    return ids;
}

void KeyCard::resetAddPage()
{
    addTypeCombo->setCurrentIndex(0);
    onAddTypeChanged();
    addKeyEdit->clear();
    addNormal->comment->clear();
    addGuestComment->clear();
    addSystemComment->clear();
    addNormal->extcode->setText(QStringLiteral("0"));
    addGuestExtCode->setText(QStringLiteral("0"));
    addNormal->blockedBox->setChecked(false);
    addNormal->showExpiry(true, {}, 23, 59);
    // Switches to unlimited but passes the spin box its own value, so the number last entered
    // there is kept.
    addNormal->showLimit(true, addNormal->limitSpin->value());
    addActionCombo->setCurrentIndex(0);
}

// ---- registration ------------------------------------------------------------------------

void KeyCard::onRegister()
{
    // Nothing is written until the typed text has become a number and the table shows no such key.
    // Each refusal returns with the operator's input still in the fields, ready to be corrected.
    const TypedKey typed = ReadTypedKey(addKeyEdit->text(), WiegandView());
    if (!typed.error.isEmpty()) {
        showError(typed.error, this);
        return;
    }
    const KeyType type = KeyType(std::max(0, addTypeCombo->currentIndex()));
    // The terms of a guest key also come from addNormal, whose hidden fields may still hold what
    // was entered for a normal key. A limit of 5 typed before switching to Guest would otherwise
    // go into the new key, so this reset has to precede the call of terms() below.
    if (type == KeyType::Guest) {
        addNormal->noExpiryBox->setChecked(true);
        addNormal->unlimitedBox->setChecked(true);
        addNormal->blockedBox->setChecked(false);
    }
    const QString duplicate = QString::fromUtf8("Ключ с таким UID уже есть в списке.");
    // Compares against the rows in the table at this moment, from row 1 because row 0 is the
    // header. On a match the existing key is selected, so the operator sees it behind the message.
    for (int r = 1; r < m_panel->keyGrid->RowCount(); ++r) {
        if (m_panel->RowKeyId(r) == typed.id) {
            m_panel->keyGrid->SetRow(r);
            showError(duplicate, this);
            return;
        }
    }
    NewKey key;
    key.type = type;
    key.id = typed.id;
    key.uid = typed.uid;
    key.terms = addNormal->terms();
    switch (type) {
    case KeyType::Normal:
        key.comment = addNormal->comment->text();
        key.extcode = addNormal->extcode->value();
        break;
    case KeyType::Guest:
        key.comment = addGuestComment->text();
        key.extcode = addGuestExtCode->value();
        key.schemes = tickedSchemes(addSchemeList);
        break;
    case KeyType::System:
        key.comment = addSystemComment->text();
        key.systemAction = addActionCombo->currentIndex() + 1;
        break;
    }
    // RunKeyWrite returning false ends the method before the table is touched.
    if (!RunKeyWrite(QString::fromUtf8("Ключ не зарегистрирован"), [&] { return RegisterKey(mainDb(), key); }, this))
        return;
    m_panel->typeFilterCombo->setCurrentIndex(0);
    m_panel->JumpToKey(typed.decimal);
    showDone(QString::fromUtf8("Ключ успешно добавлен!"), QString::fromUtf8("Добавить ключ"), this);
}

// ---- the card of the selected key ----------------------------------------------------------

void KeyCard::restartCardTimer() { cardTimer->start(); }

// Puts the edit page in its state for no selected key: buttons and check boxes disabled, the label
// empty so that editKeyNumber yields nothing, expiry off with 23:59 as the time. Which type panel
// is shown does not change here.
void KeyCard::clearEditPage()
{
    saveButton->setEnabled(false);
    deleteButton->setEnabled(false);
    keyLabel->clear();
    typeLabel->clear();
    holderLabel->clear();
    holderLabel->hide();
    editNormal->showExpiry(true, {}, 23, 59);
    editNormal->showLimit(true, 1);
    editNormal->noExpiryBox->setEnabled(false);
    editNormal->unlimitedBox->setEnabled(false);
    editActionCombo->setCurrentIndex(0);
    editNormal->comment->clear();
    editNormal->blockedBox->setChecked(false);
    editNormal->blockedBox->setEnabled(false);
    editNormal->repeatBox->setChecked(true);
    editNormal->repeatBox->setEnabled(false);
}

// The visible panel is also the card's memory of the key type: shownEditType reads it back for
// onSave. Showing two panels at once, or hiding one elsewhere, would change the type that is
// saved.
void KeyCard::showEditPanel(KeyType type)
{
    editNormal->setVisible(type == KeyType::Normal);
    editGuestPanel->setVisible(type == KeyType::Guest);
    editSystemPanel->setVisible(type == KeyType::System);
    typeLabel->setText(KeyTypeCaption(type));
}

KeyType KeyCard::shownEditType() const
{
    // isHidden tells whether the panel itself was hidden. isVisible would also be false whenever
    // another tab is in front, and a guest key would then pass for a normal one. With both panels
    // hidden the answer is Normal.
    if (!editGuestPanel->isHidden())
        return KeyType::Guest;
    if (!editSystemPanel->isHidden())
        return KeyType::System;
    return KeyType::Normal;
}

// Fills the edit page from the cells of the current row; only the schemes of a guest key, and the
// history if that page is open, are read from the database.
void KeyCard::loadCardNow()
{
    // The method may be called directly as well as by the timer; stopping the timer drops a load
    // still waiting for the same selection.
    cardTimer->stop();
    const ui::StringGrid* grid = m_panel->keyGrid;
    const int r = grid->Row();
    // The row number alone decides: if it equals the one loaded last, the method returns and what
    // the operator has typed on the card is left alone.
    if (r == m_loadedRow)
        return;
    m_loadedRow = r;
    if (r < 1 || grid->Cells(ColKey, r).isEmpty()) {
        clearEditPage();
        return;
    }
    const qint64 id = m_panel->RowKeyId(r);
    if (pager->currentIndex() == HistoryPage)
        fillHistory();
    // Selecting a key while the add page is open brings up its card. On the other pages the tab
    // stays as it is.
    if (pager->currentIndex() == AddPage)
        pager->setCurrentIndex(EditPage);
    saveButton->setEnabled(true);
    deleteButton->setEnabled(true);
    editNormal->noExpiryBox->setEnabled(true);
    editNormal->blockedBox->setEnabled(true);
    editNormal->repeatBox->setEnabled(true);
    editNormal->unlimitedBox->setEnabled(true);
    keyLabel->setText(grid->Cells(ColKey, r));

    const KeyType type = CardKeyType(grid->Cells(ColSystem, r), grid->Cells(ColGuest, r));
    showEditPanel(type);
    const QString comment = grid->Cells(ColComment, r);
    switch (type) {
    case KeyType::Normal:
        editNormal->comment->setText(comment);
        editNormal->extcode->setText(QString::number(ExtCodeValue(grid->Cells(ColExtCode, r))));
        break;
    case KeyType::System:
        editSystemComment->setText(comment);
        break;
    case KeyType::Guest: {
        editGuestComment->setText(comment);
        editGuestExtCode->setText(QString::number(ExtCodeValue(grid->Cells(ColExtCode, r))));
        // Taken from the field after setText, not from the cell, so that onSave compares like with
        // like: it hands SaveKey this text together with the one in the field at that time.
        m_loadedExtCode = editGuestExtCode->text();
        m_fillingSchemes = true;
        editSchemeList->clear();
        editCoverage.clear();
        editSchemeList->setEnabled(true);
        try {
            db::Session& db = mainDb();
            QList<qint64> own = ReadGuestKeySchemes(db, id);
            // A key registered with its one scheme in odo only shows that scheme ticked; the
            // next save writes its row.
            bool odoOk = false;
            const qint64 odo = grid->Cells(ColScheme, r).toLongLong(&odoOk);
            if (own.isEmpty() && odoOk && odo != 0)
                own << odo;
            // Read without the RestrictedSchemes of the workstation, which the add page passes.
            // tickedSchemes sees only items of the list, so a scheme of the key absent here would
            // be missing from the schemes on save.
            for (const SchemeItem& s : ReadSchemes(db)) {
                auto* item = new QListWidgetItem(s.name, editSchemeList);
                item->setData(Qt::UserRole, s.id);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(own.contains(s.id) ? Qt::Checked : Qt::Unchecked);
            }
            m_loadedSchemes = own;
            // The coverage starts from the key's own schemes, so the next tick is checked against
            // the controllers these already take.
            for (const qint64 scheme : own)
                editCoverage.add(SchemeControllers(db, scheme));
        } catch (const db::DbError& e) {
            showError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Схемы доступа ключа не прочитаны")), this);
        }
        m_fillingSchemes = false;
        break;
    }
    }
    const QString holder = grid->Cells(ColHolder, r);
    holderLabel->setText(holder);
    holderLabel->setVisible(!holder.isEmpty());
    bool ok = false;
    const int action = grid->Cells(ColSystem, r).toInt(&ok);
    // The cell counts actions from 1 and the combo from 0: a cell of 2 selects index 1, provided
    // the list has two entries. An empty, non-numeric or out-of-range cell falls back to index 0.
    editActionCombo->setCurrentIndex(ok && action >= 1 && action <= SystemKeyActions().size() ? action - 1 : 0);

    const QString expiry = grid->Cells(ColExpiry, r);
    const QString expt = grid->Cells(ColExpt, r);
    const int minutes = expt.toInt(&ok);
    // The time of expiry is held as minutes since midnight: 1050 gives 1050 / 60 = 17 and 1050 %
    // 60 = 30, so 17:30. An empty cell, -1 or text that is no number gives 23:59, the end of the
    // day.
    const bool timed = !expt.isEmpty() && expt != QLatin1String("-1") && ok;
    editNormal->showExpiry(expiry.isEmpty(), QDate::fromString(expiry, QStringLiteral("dd.MM.yyyy")),
                           timed ? minutes / 60 : 23, timed ? minutes % 60 : 59);
    const QString limit = grid->Cells(ColLimit, r);
    // An empty cell and 255 both mean no limit, so 255 must not be offered as an ordinary number
    // of passes; onLimitHistory stops at 250.
    editNormal->showLimit(limit.isEmpty() || limit == QLatin1String("255"), limit.toInt());
    editNormal->blockedBox->setChecked(grid->Cells(ColBlocked, r) == QString::fromUtf8("да"));
    editNormal->repeatBox->setChecked(grid->Cells(ColRepeat, r) == QLatin1String("1"));
}

// Turns the label of the card, not the cell of the table, into the key number, so an operation
// applies to the key the operator sees. It returns nothing for the error text, no selected row, an
// empty label, zero or text that does not convert. showErrors governs only the message for the
// error text; the other cases stay silent for the operator.
std::optional<qint64> KeyCard::editKeyNumber(bool showErrors)
{
    if (keyLabel->text() == kStarError) {
        if (showErrors)
            showError(kStarError, this);
        return std::nullopt;
    }
    const int r = m_panel->keyGrid->Row();
    if (r < 1 || keyLabel->text().isEmpty())
        return std::nullopt;
    try {
        const qint64 id = text::TextToUid(ShownKeyToNumber(keyLabel->text(), WiegandView()));
        if (id != 0)
            return id;
    } catch (const text::ConversionError& e) {
        qCWarning(lcKeys) << "the edit page shows no key number:" << e.text();
    }
    return std::nullopt;
}

// Collects the fields of the shown type and passes them to SaveKey. The holder comes from the
// table row, the number from the label. For a guest key the values as loaded go along with the
// present ones, so both states are at hand when writing.
void KeyCard::onSave()
{
    const std::optional<qint64> id = editKeyNumber(true);
    if (!id)
        return;
    const int r = m_panel->keyGrid->Row();
    KeyEdit key;
    key.type = shownEditType();
    key.id = *id;
    key.holder = m_panel->keyGrid->Cells(ColHolderId, r);
    key.terms = editNormal->terms();
    key.systemAction = editActionCombo->currentIndex() + 1;
    switch (key.type) {
    case KeyType::Normal:
        key.comment = editNormal->comment->text();
        key.extcode = editNormal->extcode->value();
        break;
    case KeyType::Guest:
        key.comment = editGuestComment->text();
        key.extcode = editGuestExtCode->value();
        key.extcodeText = editGuestExtCode->text();
        key.loadedExtcodeText = m_loadedExtCode;
        key.schemes = tickedSchemes(editSchemeList);
        key.loadedSchemes = m_loadedSchemes;
        break;
    case KeyType::System:
        key.comment = editSystemComment->text();
        break;
    }
    if (!RunKeyWrite(QString::fromUtf8("Ключ не сохранен"), [&] { return SaveKey(mainDb(), key); }, this))
        return;
    // Reached only after a successful write. m_loadedExtCode is set to the same 0 as the emptied
    // field, so the two still agree until a card is loaded again; the panel then reloads its page
    // with the saved key's id.
    editNormal->comment->clear();
    editGuestComment->clear();
    editSystemComment->clear();
    editGuestExtCode->setText(QStringLiteral("0"));
    editNormal->extcode->setText(QStringLiteral("0"));
    m_loadedExtCode = QStringLiteral("0");
    m_panel->ReloadCurrentPage(key.id);
    showDone(QString::fromUtf8("Ключ успешно изменен!"), QString::fromUtf8("Изменить ключ"), this);
}

void KeyCard::onDelete()
{
    const int r = m_panel->keyGrid->Row();
    if (r < 1)
        return;
    const std::optional<qint64> id = editKeyNumber(true);
    if (!id)
        return;
    // The holder is read from the database, not from the table's cell, which may be older than
    // an issue or return made at another workstation; the delete checks it once more.
    std::optional<KeyHolder> holder;
    try {
        holder = ReadKeyHolder(mainDb(), *id);
    } catch (const db::DbError& e) {
        showError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Владелец ключа не прочитан, ключ не удален")), this);
        return;
    }
    // No holder record means the key itself no longer exists, which differs from a key held by
    // nobody: that one has a record with id 0. The table is out of date in this case and is loaded
    // again.
    if (!holder) {
        showError(KeyGoneText(text::UidToText(*id)), this);
        m_panel->LoadFirstPage();
        return;
    }
    const QString question = QString::fromUtf8("Вы действительно хотите удалить ключ \"") + keyLabel->text() + QStringLiteral("\"?");
    bool deleted = false;
    // Asked again, with the holder of the moment, when the holder changed between question and delete.
    for (int attempt = 0; attempt < 3 && !deleted; ++attempt) {
        // A key in someone's hands gets a stronger question naming the person, with No as the
        // default button.
        if (holder->id != 0) {
            const ui::Button b = ui::message(QString::fromUtf8("Внимание! Данный ключ закреплен за пользователем: ")
                                                 + holder->name + QLatin1Char('\n') + question,
                                             kError, ui::Icon::Question, {ui::Button::Yes, ui::Button::No}, ui::Button::No,
                                             this);
            if (b != ui::Button::Yes)
                return;
        } else if (!ui::ask(question, this, QString::fromUtf8("Удаление ключа"))) {
            return;
        }
        KeyWriteResult result;
        try {
            // The holder the operator was asked about is passed along as a condition. If the
            // question named person 12 and the key has meanwhile gone to person 15, holderNow
            // comes back filled and the loop asks again, naming 15.
            result = DeleteKey(mainDb(), *id, holder->id);
        } catch (const db::DbError& e) {
            showError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Ключ не удален, в базе данных ничего не изменено")), this); // nothing of the delete stands: it ran in one transaction
            return;
        }
        // Has to come before the test of ok(): a changed holder leads to a new question, while
        // other refusals end the operation.
        if (result.holderNow) {
            qCInfo(lcKeys) << "key delete:" << result.refusal;
            holder = result.holderNow;
            continue;
        }
        if (!result.ok()) {
            showError(result.refusal, this);
            return;
        }
        RefreshPendingLoad(result);
        deleted = true;
    }
    // Reached without a delete when the holder changed on all three attempts; the card and the
    // table then stay as they were.
    if (!deleted)
        return;
    // With the label empty, editKeyNumber finds no key, so a further save or delete has nothing to
    // act on until another card is loaded.
    keyLabel->clear();
    holderLabel->clear();
    editNormal->comment->clear();
    editNormal->showExpiry(true, {}, 23, 59);
    editNormal->blockedBox->setChecked(false);
    m_panel->LoadFirstPage();
    showDone(QString::fromUtf8("Ключ удален!"), QString::fromUtf8("Удалить ключ"), this);
}

// ---- the small tools -----------------------------------------------------------------------

void KeyCard::onLimitHistory()
{
    // Without a limit there is nothing to take from the passes. Otherwise the value found goes
    // only into the spin box; the key changes when the operator saves.
    if (editNormal->unlimitedBox->isChecked())
        return;
    const std::optional<qint64> id = editKeyNumber(false);
    if (!id)
        return;
    try {
        const std::optional<LimitFromPass> found = LimitHistory(mainDb(), *id);
        if (!found)
            return;
        // The upper bound keeps clear of 255, which the table uses for unlimited: a found value of
        // 255 becomes 250.
        editNormal->limitSpin->setValue(std::clamp(found->limit, 0, 250));
        showDone(LimitHistoryText(found->passTime), QString::fromUtf8("Лимит проходов"), this);
    } catch (const db::DbError& e) {
        showError(vessar::db::OperatorDbErrorText(e, QStringLiteral("История проходов не прочитана, лимит не изменен")), this);
    }
}

void KeyCard::onBarcode()
{
    if (m_panel->keyGrid->Row() < 1)
        return;
    if (keyLabel->text() == kStarError) {
        showError(kStarError, this);
        return;
    }
    const QString decimal = ShownKeyToNumber(keyLabel->text(), WiegandView());
    if (decimal.isEmpty())
        return;
    const std::optional<QString> value = KeyBarcodeValue(decimal);
    // No value means that the number does not fit into an EAN-13 code, so it is reported instead
    // of being cut short.
    if (!value) {
        showError(QString::fromUtf8("Слишком большое число для штрихкода EAN-13"), this);
        return;
    }
    // The preview is a hook that may be unset; then the operator gets a message instead of a
    // button that does nothing.
    if (const BarcodePreview& preview = barcodePreview())
        preview(*value, keyLabel->text());
    else
        showError(QString::fromUtf8("Печать штрихкода недоступна: модуль печати пропусков не подключен."), this);
}

void KeyCard::onHolderClicked()
{
    const int r = m_panel->keyGrid->Row();
    if (r < 1 || holderLabel->text().isEmpty())
        return;
    // The person id comes from the current table row, as the label holds only the name. If no jump
    // is set, the click has no effect.
    if (const HolderJump& jump = holderJump())
        jump(this, m_panel->keyGrid->Cells(ColHolderId, r));
}

void KeyCard::onHistoryClicked(int col, int row)
{
    const QString person = historyGrid->Cells(2, row);
    // Only the name column works as a link, and only in rows with a person id.
    if (col != 1 || person.isEmpty())
        return;
    if (const HolderJump& jump = holderJump())
        jump(this, person);
}

} // namespace vessar::keys
