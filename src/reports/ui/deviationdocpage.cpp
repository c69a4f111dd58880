/*
 * Lays out the form for one deviation document and moves values between its widgets and plain
 * structures. The widgets themselves hold the state: reset and showDocument write into them,
 * fields reads them back, and the employee id lives in a hidden label. Two sets of fields depend
 * on each other: the type's rule and the schedule tick decide whether hours and minutes can be
 * edited, and the two dates and the day count are recalculated together under the m_coupling flag.
 * The type list has to be filled by setTypes before showDocument, which looks the document's type
 * up in it.
 */
#include "reports/ui/deviationdocpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

namespace vessar::reports {

namespace {

// QComboBox::addItem stores its user data under Qt::UserRole, so this role has to stay equal to it
// for the id added in setTypes to be found again.
constexpr int kTypeIdRole = Qt::UserRole;
constexpr int kTypeRuleRole = Qt::UserRole + 1;

QDateEdit* DateField(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

QSpinBox* NumberField(int min, int max, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setRange(min, max);
    return s;
}

} // namespace

DeviationDocPage::DeviationDocPage(const Names& names, bool editPage, QWidget* parent) : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(6, 6, 6, 6);

    typeList = new QComboBox(this);
    typeList->setObjectName(QString::fromLatin1(names.typeList));
    typeList->setMinimumWidth(260);
    form->addRow(QStringLiteral("Тип документа:"), typeList);

    auto* employeeRow = new QHBoxLayout;
    employee = new QLineEdit(this);
    employee->setObjectName(QString::fromLatin1(names.employee));
    employee->setReadOnly(true);
    employeeButton = new QToolButton(this);
    employeeButton->setObjectName(QString::fromLatin1(names.employee) + QStringLiteral("_button"));
    employeeButton->setText(QStringLiteral("..."));
    employeeButton->setToolTip(QStringLiteral("Выбрать сотрудника"));
    employeeId = new QLabel(this);
    employeeId->setObjectName(QString::fromLatin1(names.employeeId));
    employeeId->hide();
    employeeRow->addWidget(employee, 1);
    employeeRow->addWidget(employeeButton);
    employeeRow->addWidget(employeeId);
    form->addRow(QStringLiteral("Сотрудник:"), employeeRow);

    number = new QLineEdit(this);
    form->addRow(QStringLiteral("Номер документа:"), number);

    auto* periodRow = new QHBoxLayout;
    start = DateField(this);
    end = DateField(this);
    // The range also clamps values set from code, so a listed document with a larger day count
    // shows as kMaxDocumentDays.
    days = NumberField(0, kMaxDocumentDays, this);
    periodRow->addWidget(start);
    periodRow->addWidget(new QLabel(QStringLiteral("по:"), this));
    periodRow->addWidget(end);
    periodRow->addWidget(new QLabel(QStringLiteral("дней:"), this));
    periodRow->addWidget(days);
    periodRow->addStretch(1);
    form->addRow(QStringLiteral("Период c:"), periodRow);

    auto* timeRow = new QHBoxLayout;
    hours = NumberField(0, 24, this);
    minutes = NumberField(0, 59, this);
    bySchedule = new QCheckBox(QStringLiteral("по графику"), this);
    timeRow->addWidget(hours);
    timeRow->addWidget(new QLabel(QStringLiteral("часов,"), this));
    timeRow->addWidget(minutes);
    timeRow->addWidget(new QLabel(QStringLiteral("минут"), this));
    timeRow->addSpacing(12);
    timeRow->addWidget(bySchedule);
    timeRow->addStretch(1);
    form->addRow(QStringLiteral("Время:"), timeRow);

    extra = new QLineEdit(this);
    form->addRow(QStringLiteral("Дополнительно:"), extra);
    comment = new QPlainTextEdit(this);
    comment->setMinimumHeight(60);
    form->addRow(QStringLiteral("Комментарий:"), comment);

    // On the create page both labels stay null, which is why reset and showDocument test them
    // before use.
    if (editPage) {
        changed = new QLabel(this);
        changed->setTextInteractionFlags(Qt::TextSelectableByMouse);
        author = new QLabel(this);
        author->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QStringLiteral("Дата изменения документа:"), changed);
        form->addRow(QStringLiteral("Автор документа:"), author);
    }

    connect(typeList, &QComboBox::currentIndexChanged, this, [this](int) { onTypeChanged(); });
    // Listens to clicked and not to toggled: setChecked from reset or showDocument must not run
    // the handler, which would wipe the hours and minutes just shown.
    connect(bySchedule, &QCheckBox::clicked, this, &DeviationDocPage::onScheduleClicked);
    connect(start, &QDateEdit::dateChanged, this, [this] { onDateChanged(); });
    connect(end, &QDateEdit::dateChanged, this, [this] { onDateChanged(); });
    connect(days, &QSpinBox::valueChanged, this, &DeviationDocPage::onDaysChanged);
    connect(employeeButton, &QToolButton::clicked, this, &DeviationDocPage::employeeWanted);
}

// Signals stay blocked because the first item added to an empty combo box becomes current, which
// would run onTypeChanged in the middle of the refill. For the same reason the choice is taken
// back at the end.
void DeviationDocPage::setTypes(const QVector<DeviationType>& types)
{
    const QSignalBlocker quiet(typeList);
    typeList->clear();
    for (const DeviationType& t : types) {
        typeList->addItem(DeviationTypeEntry(t), t.id);
        typeList->setItemData(typeList->count() - 1, t.rule, kTypeRuleRole);
    }
    typeList->setCurrentIndex(-1);
}

bool DeviationDocPage::hasTypes() const
{
    return typeList->count() > 0;
}

void DeviationDocPage::setTimeFieldsEnabled(bool on)
{
    hours->setEnabled(on);
    minutes->setEnabled(on);
}

// Dropping the type runs no rule, since onTypeChanged returns at index -1, so the state of the
// time fields and the tick is set by hand here.
void DeviationDocPage::reset(const QDate& today)
{
    typeList->setCurrentIndex(-1);
    setEmployee(0, {});
    number->clear();
    hours->setValue(0);
    minutes->setValue(0);
    setTimeFieldsEnabled(false);
    bySchedule->setEnabled(true);
    bySchedule->setChecked(true);
    showPeriod({today, today.addDays(1), 2});
    // Called directly to work the period out again from today and a count of one day. showPeriod
    // has already lowered m_coupling, so the call is not skipped.
    onDaysChanged(1);
    extra->clear();
    comment->clear();
    if (changed)
        changed->clear();
    if (author)
        author->clear();
}

void DeviationDocPage::showDocument(const QStringList& cells)
{
    const auto cell = [&](int col) { return cells.value(col); };
    {
        // The rule of the new type must not run yet, as the schedule tick still belongs to the
        // document shown before; onTypeChanged is called at the end instead. An id that is not in
        // the list gives index -1, no type chosen.
        const QSignalBlocker quiet(typeList);
        typeList->setCurrentIndex(typeList->findData(cell(DocTypeId).toLongLong(), kTypeIdRole));
    }
    setEmployee(cell(DocPersonId).toLongLong(),
                QStringList{cell(DocSurname), cell(DocFirstName), cell(DocPatronymic)}.join(QLatin1Char(' ')));
    // Puts the cell's own text over what setEmployee wrote. The two differ for "0", which
    // setEmployee turns into an empty label; fields reads both as 0.
    employeeId->setText(cell(DocPersonId));
    number->setText(cell(DocNumber));
    const QDate s = QDate::fromString(cell(DocStart), QStringLiteral("dd.MM.yyyy"));
    const QDate e = QDate::fromString(cell(DocEnd), QStringLiteral("dd.MM.yyyy"));
    showPeriod({s, e, cell(DocDays).toInt()});
    extra->setText(cell(DocExtra));
    comment->setPlainText(cell(DocComment));
    if (changed)
        changed->setText(cell(DocChanged));
    if (author)
        author->setText(cell(DocAuthor));
    // An empty, non-numeric or zero cell means time by schedule: the tick is set and the time
    // fields are locked. With "90" the tick is cleared, the fields open and 90 is split into hours
    // and minutes.
    bool isNumber = false;
    const int m = cell(DocMinutes).toInt(&isNumber);
    const HoursMinutes hm = SplitDocumentMinutes(isNumber ? m : 0);
    hours->setValue(hm.hours);
    minutes->setValue(hm.minutes);
    setTimeFieldsEnabled(isNumber && m != 0);
    bySchedule->setChecked(!isNumber || m == 0);
    // Has to come after the tick is set, because the rule reads it. A type with rule 0 then locks
    // the tick and the time fields whatever the minutes were.
    onTypeChanged();
}

// An id of 0 stands for no employee and is kept as an empty label.
void DeviationDocPage::setEmployee(qint64 id, const QString& names)
{
    employee->setText(names);
    employeeId->setText(id == 0 ? QString() : QString::number(id));
}

// Nothing is checked here: no chosen type comes back as 0, and so does an empty employee label,
// because toLongLong gives 0 for text that is not a number.
DeviationDocFields DeviationDocPage::fields() const
{
    DeviationDocFields f;
    const int i = typeList->currentIndex();
    f.type = i < 0 ? 0 : typeList->itemData(i, kTypeIdRole).toLongLong();
    f.person = employeeId->text().toLongLong();
    f.personText = employee->text();
    f.number = number->text();
    f.start = start->date();
    f.end = end->date();
    f.days = days->value();
    f.minutes = DocumentMinutes(bySchedule->isChecked(), hours->value(), minutes->value());
    f.extra = extra->text();
    f.comment = comment->toPlainText();
    return f;
}

// Rule 0 locks both the tick and the time fields; another rule frees the tick and opens the time
// fields if it is off. Values are left alone, so switching between types loses no entered time.
void DeviationDocPage::onTypeChanged()
{
    const int i = typeList->currentIndex();
    if (i < 0)
        return;
    if (typeList->itemData(i, kTypeRuleRole).toInt() == 0) {
        bySchedule->setEnabled(false);
        setTimeFieldsEnabled(false);
    } else {
        bySchedule->setEnabled(true);
        setTimeFieldsEnabled(!bySchedule->isChecked());
    }
}

// Sets the tick itself so that a direct call has the same effect as a click; this cannot loop,
// since setChecked does not emit clicked. Ticking zeroes the time, and unticking leaves it for the
// operator to enter.
void DeviationDocPage::onScheduleClicked(bool ticked)
{
    bySchedule->setChecked(ticked);
    setTimeFieldsEnabled(!ticked);
    if (ticked) {
        hours->setValue(0);
        minutes->setValue(0);
    }
}

// Setting a date or the count emits its change signal at once. Without the flag, the new start
// would be combined with the old end in onDateChanged, and the period passed in would be
// overwritten halfway.
void DeviationDocPage::showPeriod(const DocumentPeriod& p)
{
    m_coupling = true;
    start->setDate(p.start);
    end->setDate(p.end);
    days->setValue(p.days);
    m_coupling = false;
}

void DeviationDocPage::onDateChanged()
{
    if (!m_coupling)
        showPeriod(PeriodAfterDateChange(start->date(), end->date()));
}

// The new period is built from the start date and the count; the end date shown so far plays no
// part in it.
void DeviationDocPage::onDaysChanged(int value)
{
    if (!m_coupling)
        showPeriod(PeriodAfterDaysChange(start->date(), value));
}

} // namespace vessar::reports
