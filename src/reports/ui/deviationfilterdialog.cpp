/*
 * Turns a form of optional fields into text conditions on columns of the documents grid. Editing
 * changes only the dialog's own state; the grid's filter is touched when onOk rebuilds its whole
 * condition list. The department condition does not come from its line edit, which shows just a
 * name, but from m_departmentIds, which onPickDepartment collects from the tree. The tree and the
 * syntax help share one place on the right, and onShowTree and showHelp swap them.
 */
#include "reports/ui/deviationfilterdialog.h"

#include "people/ui/departmenttree.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"
#include "reports/deviationdocstore.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace vessar::reports {

namespace {

const QColor kChosenDepartment{0xFF, 0xEA, 0xAA};
const QDate kNoDate{2000, 1, 1};

// A date edit always holds a date, so kNoDate doubles as the minimum and as "empty": at its
// minimum the edit shows the special text instead of the date. That text is one space, since Qt
// takes an empty string to mean that no special text is set.
QDateEdit* OptionalDate(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setMinimumDate(kNoDate);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kNoDate);
    return d;
}

} // namespace

DeviationFilterDialog::DeviationFilterDialog(vessar::ui::StringGrid* documents, QWidget* parent)
    : QDialog(parent), m_documents(documents)
{
    setObjectName(QStringLiteral("TForm30"));
    setWindowTitle(QStringLiteral("Настройка фильтра"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    type = new QLineEdit(this);
    surname = new QLineEdit(this);
    firstName = new QLineEdit(this);
    patronymic = new QLineEdit(this);
    number = new QLineEdit(this);
    form->addRow(QStringLiteral("Тип документа:"), type);
    form->addRow(QStringLiteral("Фамилия:"), surname);
    form->addRow(QStringLiteral("Имя:"), firstName);
    form->addRow(QStringLiteral("Отчество:"), patronymic);
    form->addRow(QStringLiteral("№ документа:"), number);

    auto* departmentRow = new QHBoxLayout;
    department = new QLineEdit(this);
    department->setReadOnly(true);
    departmentButton = new QToolButton(this);
    departmentButton->setText(QStringLiteral("..."));
    departmentButton->setToolTip(QStringLiteral("Выбрать подразделение"));
    departmentClear = new QToolButton(this);
    departmentClear->setText(QStringLiteral("×"));
    departmentClear->setToolTip(QStringLiteral("Очистить"));
    departmentClear->setMaximumSize(18, 18);
    departmentRow->addWidget(department, 1);
    departmentRow->addWidget(departmentButton);
    departmentRow->addWidget(departmentClear);
    form->addRow(QStringLiteral("Подразделение:"), departmentRow);

    startFrom = OptionalDate(this);
    endUntil = OptionalDate(this);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(new QLabel(QStringLiteral(">="), this));
    startRow->addWidget(startFrom, 1);
    auto* endRow = new QHBoxLayout;
    endRow->addWidget(new QLabel(QStringLiteral("<="), this));
    endRow->addWidget(endUntil, 1);
    form->addRow(QStringLiteral("Начало:"), startRow);
    form->addRow(QStringLiteral("Окончание:"), endRow);
    extra = new QLineEdit(this);
    comment = new QLineEdit(this);
    form->addRow(QStringLiteral("Дополнительно:"), extra);
    form->addRow(QStringLiteral("Комментарий:"), comment);
    left->addLayout(form);
    left->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("Очистить"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(ok);
    left->addLayout(buttons);
    layout->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    help = new QLabel(people::FilterLegendHtml(), this);
    help->setTextFormat(Qt::RichText);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    tree = new QTreeWidget(this);
    tree->setHeaderHidden(true);
    pickDepartment = new QPushButton(QStringLiteral("Выбрать подразделение"), this);
    right->addWidget(help, 1);
    right->addWidget(tree, 1);
    right->addWidget(pickDepartment);
    layout->addLayout(right, 2);
    tree->hide();
    pickDepartment->hide();
    resize(640, 380);

    // calendarWidget() gives a widget here because OptionalDate has switched the calendar popup
    // on; without the popup it returns null.
    startFrom->calendarWidget()->installEventFilter(this);
    endUntil->calendarWidget()->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, &DeviationFilterDialog::onOk);
    connect(clear, &QPushButton::clicked, this, &DeviationFilterDialog::onClear);
    connect(departmentButton, &QToolButton::clicked, this, &DeviationFilterDialog::onShowTree);
    connect(departmentClear, &QToolButton::clicked, this, &DeviationFilterDialog::onClearDepartment);
    connect(pickDepartment, &QPushButton::clicked, this, &DeviationFilterDialog::onPickDepartment);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { onPickDepartment(); });
}

bool DeviationFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        for (QDateEdit* edit : {startFrom, endUntil})
            if (watched == edit->calendarWidget() && edit->date() == kNoDate) {
                // Only the shown page moves; the date stays kNoDate, so the field remains empty
                // until a day is picked. Otherwise the calendar would open at January 2000.
                const QDate today = QDate::currentDate();
                edit->calendarWidget()->setCurrentPage(today.year(), today.month());
            }
    }
    return QDialog::eventFilter(watched, event);
}

// The format matches the one the edits display; an empty result tells onOk to add no condition.
QString DeviationFilterDialog::dateText(const QDateEdit* edit)
{
    return edit->date() == kNoDate ? QString() : edit->date().toString(QStringLiteral("dd.MM.yyyy"));
}

void DeviationFilterDialog::onOk()
{
    vessar::ui::GridFilter* filter = vessar::ui::GridFilter::of(m_documents);
    const bool wasActive = filter->isActive();
    // The filter is off while its conditions are replaced and gets its earlier state back once the
    // list is complete, so it is not active with half of them. The old list is dropped first,
    // because a field emptied since the last OK adds nothing that could replace its former
    // condition.
    filter->setActive(false);
    filter->clearConditions();
    const auto add = [&](int col, const QString& condition) {
        if (!condition.isEmpty())
            filter->addCondition(col, condition);
    };
    add(DocTypeIndex, type->text());
    add(DocNumber, number->text());
    add(DocSurname, surname->text());
    add(DocFirstName, firstName->text());
    add(DocPatronymic, patronymic->text());
    add(DocDepartment, m_departmentIds);
    // The comparison sign is put before the date: 5 March 2024 in startFrom gives ">=05.03.2024"
    // for DocStart. Each date is optional on its own, so the period may be open at either end.
    if (const QString from = dateText(startFrom); !from.isEmpty())
        add(DocStart, QStringLiteral(">=") + from);
    if (const QString until = dateText(endUntil); !until.isEmpty())
        add(DocEnd, QStringLiteral("<=") + until);
    add(DocExtra, extra->text());
    add(DocComment, comment->text());
    filter->setActive(wasActive);
    showHelp();
    accept();
}

// Resets the dialog's fields alone; the conditions already on the grid stay there until the next
// OK.
void DeviationFilterDialog::onClear()
{
    for (QLineEdit* e : {type, surname, firstName, patronymic, number, extra, comment})
        e->clear();
    onClearDepartment();
    startFrom->setDate(kNoDate);
    endUntil->setDate(kNoDate);
    showHelp();
}

void DeviationFilterDialog::showHelp()
{
    tree->hide();
    pickDepartment->hide();
    help->show();
}

void DeviationFilterDialog::onShowTree()
{
    help->hide();
    tree->show();
    pickDepartment->show();
    // The chosen department is the first id of the condition.
    people::FillDepartmentTree(tree, m_departmentIds.section(QLatin1Char('^'), 0, 0));
}

void DeviationFilterDialog::onPickDepartment()
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || !item->parent())
        return; // nothing, or the organisation itself
    QStringList ids;
    // Walks the subtree with each parent ahead of its children. With 4 chosen, having children 7
    // and 8, and 9 below 7, the result is "4^7^9^8"; the chosen id must come first because
    // onShowTree takes the part before the first "^" as the selected department. It is a
    // std::function so that the lambda can call itself by name.
    const std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* node) {
        ids << node->data(0, Qt::UserRole).toString();
        for (int i = 0; i < node->childCount(); ++i)
            collect(node->child(i));
    };
    collect(item);
    m_departmentIds = ids.join(QLatin1Char('^'));
    m_departmentName = item->text(0);
    department->setText(m_departmentName);
    setDepartmentColour(true);
    showHelp();
}

void DeviationFilterDialog::onClearDepartment()
{
    department->clear();
    m_departmentIds.clear();
    m_departmentName.clear();
    setDepartmentColour(false);
}

void DeviationFilterDialog::setDepartmentColour(bool chosen)
{
    // Starting from the dialog's own palette each time is what removes the highlight: with
    // `chosen` false the copy is applied unchanged.
    QPalette p = palette();
    if (chosen)
        p.setColor(QPalette::Base, kChosenDepartment);
    department->setPalette(p);
}

} // namespace vessar::reports
