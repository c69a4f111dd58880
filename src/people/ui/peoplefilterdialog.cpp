/*
 * Edits a UserFilters object in a modal dialog that is created once and reused. run points
 * m_filters at the caller's object, LoadFilter copies it into the widgets, and exec waits for a
 * button. Applying and cancelling both write the widgets back through SaveFilter and differ in the
 * code passed to done, which run turns into an Outcome. Text patterns are handled by slot number
 * through patternField, while position, department and balance have their own code. Outside run,
 * m_filters is null and loading or saving works on m_scratch instead.
 */
#include "people/ui/peoplefilterdialog.h"
#include "platform/ui/windows.h"
#include "platform/text/texts.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "people/peoplelists.h"
#include "people/peopleservice.h"
#include "people/ui/peoplehooks.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::people {

namespace {

// Holds the one shared dialog. QPointer turns null by itself when the dialog is destroyed, so
// instance can then make a new one instead of returning a dangling pointer.
QPointer<PeopleFilterDialog>& madePeopleFilter()
{
    static QPointer<PeopleFilterDialog> d;
    return d;
}

// Every text field turns what is typed into upper case.
void upperCaseWhileTyping(QLineEdit* e)
{
    // textEdited fires for the operator's typing but not for setText, so the call below does not
    // re-enter this handler, and patterns put in by LoadFilter are shown unchanged.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString up = vessar::text::UpperWithinCp1251(t);
        if (up != t) {
            // setText moves the cursor to the end. Restoring it allows typing in the middle of a
            // word: a letter added as the third character leaves the cursor at 3.
            const int pos = e->cursorPosition();
            e->setText(up);
            e->setCursorPosition(pos);
        }
    });
}

QToolButton* clearButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("×"));
    b->setToolTip(QStringLiteral("Очистить поле"));
    b->setAutoRaise(true);
    return b;
}

// These two arrays run in parallel, and the list index in balanceOp selects from both: index 2
// shows "больше >" and stores BalanceOp::Greater. Add or reorder entries in both together;
// LoadFilter also loops over exactly four.
const char* const kOps[] = {"меньше <", "равно =", "больше >", "не равно <>"};
const BalanceOp kOpValues[] = {BalanceOp::Less, BalanceOp::Equal, BalanceOp::Greater, BalanceOp::NotEqual};

} // namespace

// Creates the dialog on first use, without a parent, so that it does not die with whichever window
// happened to ask for it.
PeopleFilterDialog* PeopleFilterDialog::instance()
{
    if (!madePeopleFilter())
        madePeopleFilter() = new PeopleFilterDialog;
    return madePeopleFilter();
}

// Registers the dialog as the shared one unless another already holds that place, so a dialog
// constructed directly is also found by instance. The property labels are named at the very end,
// once they exist.
PeopleFilterDialog::PeopleFilterDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm89"));
    setWindowTitle(QStringLiteral("Настройка фильтра"));
    if (!madePeopleFilter())
        madePeopleFilter() = this;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int row = 0;
    // Adds one line of label, field and clear button, and returns the label so that the property
    // rows can be renamed later. It captures locals by reference and must not outlive the
    // constructor; the clear callback is copied by connect and must therefore capture only what
    // lasts as long as the dialog.
    auto addRow = [&](const QString& label, QWidget* field, const std::function<void()>& clear) {
        auto* l = new QLabel(label, this);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
        auto* b = clearButton(this);
        connect(b, &QToolButton::clicked, this, clear);
        grid->addWidget(b, row, 2);
        ++row;
        return l;
    };
    auto textField = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromUtf8(name));
        // Limits what can be typed to the longest pattern allowed, so SaveFilter needs no length
        // check of its own.
        e->setMaxLength(kMaxPatternLength);
        e->setMinimumWidth(260);
        upperCaseWhileTyping(e);
        return e;
    };
    tabNumberField = textField("f3_t1");
    surnameField = textField("f3_t2");
    firstNameField = textField("f3_t3");
    patronymicField = textField("f3_t4");
    addRow(QStringLiteral("Табельный номер:"), tabNumberField, [this] { tabNumberField->clear(); });
    addRow(QStringLiteral("Фамилия:"), surnameField, [this] { surnameField->clear(); });
    addRow(QStringLiteral("Имя:"), firstNameField, [this] { firstNameField->clear(); });
    addRow(QStringLiteral("Отчество:"), patronymicField, [this] { patronymicField->clear(); });

    positionList = new QComboBox(this);
    positionList->setObjectName(QStringLiteral("ComboBox1"));
    addRow(QStringLiteral("Должность:"), positionList, [this] { positionList->setCurrentIndex(-1); });

    auto* depBox = new QWidget(this);
    auto* depRow = new QHBoxLayout(depBox);
    depRow->setContentsMargins(0, 0, 0, 0);
    departmentField = new QLineEdit(depBox);
    departmentField->setObjectName(QStringLiteral("f3_t6"));
    // Read-only because the text is just a display: the value that gets saved is m_departmentId.
    // The two must change together, as the clear button below does.
    departmentField->setReadOnly(true);
    departmentButton = new QToolButton(depBox);
    departmentButton->setText(QStringLiteral("..."));
    departmentButton->setToolTip(QStringLiteral("Выбрать подразделение"));
    connect(departmentButton, &QToolButton::clicked, this, &PeopleFilterDialog::onPickDepartment);
    depRow->addWidget(departmentField, 1);
    depRow->addWidget(departmentButton);
    addRow(QStringLiteral("Подразделение:"), depBox, [this] {
        departmentField->clear();
        m_departmentId = 0;
    });

    for (int i = 0; i < 4; ++i) {
        // The temporary byte array lives until the end of this statement, and textField copies the
        // name into a QString before that.
        propertyFields[i] = textField(QStringLiteral("sv_%1").arg(i + 1).toUtf8().constData());
        QLineEdit* e = propertyFields[i];
        // The lambda captures the pointer e by value, so each button clears its own field and does
        // not depend on the loop variable.
        propertyLabels[i] = addRow(QStringLiteral("Свойство #%1:").arg(i + 1), e, [e] { e->clear(); });
    }

    auto* balBox = new QWidget(this);
    auto* balRow = new QHBoxLayout(balBox);
    balRow->setContentsMargins(0, 0, 0, 0);
    balanceOp = new QComboBox(balBox);
    balanceOp->setObjectName(QStringLiteral("ComboBox3"));
    for (const char* op : kOps)
        balanceOp->addItem(QString::fromUtf8(op));
    // An index of -1 means no balance condition; the number beside it then has no effect.
    balanceOp->setCurrentIndex(-1);
    balanceValue = new QDoubleSpinBox(balBox);
    balanceValue->setObjectName(QStringLiteral("RxCalcEdit1"));
    // The spin box holds values to this range and to two decimals, so a loaded balance outside
    // them would be shown, and saved again, adjusted.
    balanceValue->setRange(-1e12, 1e12);
    balanceValue->setDecimals(2);
    balRow->addWidget(balanceOp);
    balRow->addWidget(balanceValue, 1);
    addRow(QStringLiteral("Баланс:"), balBox, [this] {
        balanceOp->setCurrentIndex(-1);
        balanceValue->setValue(0);
    });

    phoneField = textField("Edit1");
    emailField = textField("Edit2");
    addRow(QStringLiteral("Телефон:"), phoneField, [this] { phoneField->clear(); });
    addRow(QStringLiteral("E-mail:"), emailField, [this] { emailField->clear(); });

    auto* legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("legend"));
    legend->setTextFormat(Qt::RichText);
    legend->setText(QStringLiteral("<b>Подстановочные знаки для текстовых полей</b><br>"
                                   "<font color=\"blue\"><b>%</b></font> - заменяет ноль или более символов<br>"
                                   "<font color=\"blue\"><b>_</b></font> - заменяет один символ"));

    auto* applyButton = new QPushButton(QStringLiteral("Применить фильтр"), this);
    applyButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    auto* cancelButton = new QPushButton(QStringLiteral("Отменить фильтр"), this);
    cancelButton->setObjectName(QStringLiteral("AdvGlowButton2"));
    auto* clearAllButton = new QPushButton(QStringLiteral("Очистить фильтр"), this);
    clearAllButton->setObjectName(QStringLiteral("AdvGlowButton3"));
    connect(applyButton, &QPushButton::clicked, this, &PeopleFilterDialog::apply);
    connect(cancelButton, &QPushButton::clicked, this, &PeopleFilterDialog::cancelFilter);
    connect(clearAllButton, &QPushButton::clicked, this, &PeopleFilterDialog::clearFilter);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    buttons->addWidget(clearAllButton);

    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(legend);
    v->addLayout(buttons);
    svrename();
}

// Clears the shared pointer before the base classes are destroyed, so that nobody gets a
// half-destroyed dialog from instance. A dialog that is not the shared one leaves the registration
// alone.
PeopleFilterDialog::~PeopleFilterDialog()
{
    if (madePeopleFilter() == this)
        madePeopleFilter() = nullptr;
}

// A caption missing from the list comes back empty, and its label then shows only the colon.
void PeopleFilterDialog::svrename()
{
    const QStringList captions = PropertyCaptions();
    for (int i = 0; i < 4; ++i)
        propertyLabels[i]->setText(captions.value(i) + QLatin1Char(':'));
}

// Maps a pattern slot to its text field and returns null for a slot without one, which is why the
// loops over slots test the result. The four property slots must stay consecutive, as the index is
// a difference: Dop1Slot + 2 gives propertyFields[2].
QLineEdit* PeopleFilterDialog::patternField(int slot) const
{
    switch (slot) {
    case TabNumberSlot:
        return tabNumberField;
    case SurnameSlot:
        return surnameField;
    case FirstNameSlot:
        return firstNameField;
    case PatronymicSlot:
        return patronymicField;
    case PhoneSlot:
        return phoneField;
    case EmailSlot:
        return emailField;
    default:
        if (slot >= Dop1Slot && slot <= Dop4Slot)
            return propertyFields[slot - Dop1Slot];
        return nullptr;
    }
}

// The caller's filters must stay alive until this returns, since the buttons write straight into
// them while exec runs.
PeopleFilterDialog::Outcome PeopleFilterDialog::run(UserFilters& filters, QWidget* parent)
{
    m_filters = &filters;
    // The dialog belongs to start-up, not to the caller: it is only placed over the caller.
    vessar::ui::PlaceOver(this, parent);
    // A database error is reported and the dialog still opens. LoadFilter sets the text patterns
    // before it uses the connection, so those are already filled in.
    try {
        LoadFilter();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "filter dialog lists:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать списки фильтра")), this);
    }
    tabNumberField->setFocus();
    const int r = exec();
    // Dropped at once, so that no pointer to the caller's object remains after the call.
    m_filters = nullptr;
    if (r == 1)
        return Outcome::Applied;
    if (r == 2)
        return Outcome::Cancelled;
    // Escape and the close box give 0 and end here; SaveFilter has not run, so the edits in the
    // fields are not stored.
    return Outcome::Closed;
}

void PeopleFilterDialog::LoadFilter()
{
    const UserFilters& f = m_filters ? *m_filters : m_scratch;
    for (int slot = 1; slot < kUserSlotCount; ++slot)
        if (QLineEdit* e = patternField(slot))
            e->setText(f.pattern(slot));
    // Without a registered picker there is nothing for the button to open.
    departmentButton->setEnabled(bool(departmentPicker()));
    auto& db = vessar::session::pFIBDatabase1();
    positionList->clear();
    for (const NamedId& p : LoadPositions(db))
        positionList->addItem(p.name, p.id);
    // Adding the first item to an empty combo box selects it, so the selection has to be set
    // explicitly even when there is no position filter. findData returns -1 for an id no longer in
    // the list, which also selects nothing.
    positionList->setCurrentIndex(f.position ? positionList->findData(*f.position) : -1);
    // The dialog is reused, so the department from the previous opening is cleared before the new
    // one is looked up.
    m_departmentId = 0;
    departmentField->clear();
    // Only an id written with 13 characters is looked up: 1000000000001 is, 42 is not. If it is
    // not looked up or no name is found, m_departmentId stays 0 and the next SaveFilter removes
    // the department condition.
    if (f.department && QString::number(*f.department).size() == 13) {
        const QString name = DepartmentName(db, *f.department);
        if (!name.isEmpty()) {
            departmentField->setText(name);
            m_departmentId = *f.department;
        }
    }
    if (f.balance) {
        for (int i = 0; i < 4; ++i)
            if (kOpValues[i] == f.balance->op)
                balanceOp->setCurrentIndex(i);
        balanceValue->setValue(f.balance->value);
    } else {
        balanceOp->setCurrentIndex(-1);
        balanceValue->setValue(0);
    }
}

// Writes the widgets into the filters, resetting a condition whose widget is unset instead of
// storing a zero.
void PeopleFilterDialog::SaveFilter()
{
    UserFilters& f = m_filters ? *m_filters : m_scratch;
    for (int slot = 1; slot < kUserSlotCount; ++slot) {
        if (QLineEdit* e = patternField(slot)) {
            const QString t = e->text().trimmed();
            // The trimmed text goes back into the field too, so what is shown matches what is
            // stored: " ИВАН% " becomes "ИВАН%".
            e->setText(t);
            f.setPattern(slot, t);
        }
    }
    if (positionList->currentIndex() >= 0)
        f.position = positionList->currentData().toLongLong();
    else
        f.position.reset();
    if (m_departmentId != 0)
        f.department = m_departmentId;
    else
        f.department.reset();
    // The operator decides whether there is a condition, not the amount: "равно =" with 0 is a
    // real filter for a zero balance.
    if (balanceOp->currentIndex() >= 0)
        f.balance = BalanceCondition{kOpValues[balanceOp->currentIndex()], balanceValue->value()};
    else
        f.balance.reset();
}

// Empties the widgets, which reach the filters only at the next SaveFilter. The column filters
// have no widget here, so they are cleared in the caller's object immediately, and closing the
// dialog afterwards does not bring them back.
void PeopleFilterDialog::clearFilter()
{
    for (int slot = 1; slot < kUserSlotCount; ++slot)
        if (QLineEdit* e = patternField(slot))
            e->clear();
    positionList->setCurrentIndex(-1);
    departmentField->clear();
    m_departmentId = 0;
    balanceOp->setCurrentIndex(-1);
    balanceValue->setValue(0);
    if (m_filters)
        m_filters->clearColumnFilters();
}

void PeopleFilterDialog::apply()
{
    SaveFilter();
    done(1);
}

// Saves as well, so the entered conditions are still there at the next opening; the caller learns
// from Outcome::Cancelled that they were not applied.
void PeopleFilterDialog::cancelFilter()
{
    SaveFilter();
    done(2);
}

void PeopleFilterDialog::onPickDepartment()
{
    const DepartmentPicker& pick = departmentPicker();
    if (!pick)
        return;
    const auto chosen = pick(this, m_departmentId);
    // No choice leaves the current department untouched, unlike a choice with id 0.
    if (!chosen)
        return;
    // The organisation's root clears the field.
    m_departmentId = chosen->id;
    departmentField->setText(chosen->id == 0 ? QString() : chosen->name);
}

} // namespace vessar::people
