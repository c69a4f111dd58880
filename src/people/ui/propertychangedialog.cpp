/*
 * Edits one property at a time: the operator picks it in a list, sets a value in the editor that
 * fits it, and the caller reads both back through property() and value(). The list's position is
 * cast straight to GroupProperty, so list order and enumeration must agree. prepare() has to run
 * before the dialog is shown, since the constructor leaves every editor visible and empty.
 * onChange() checks only departments and closes with its own result code; writing the value to
 * people is left to the caller.
 */
#include "people/ui/propertychangedialog.h"

#include "mainwindow/mainwindowcreation.h"
#include "people/peoplelists.h"
#include "people/peopleservice.h"
#include "people/ui/departmenttreeviews.h"
#include "people/ui/guardedchange.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace vessar::people {

namespace {

// List entries in the order of GroupProperty.
const char* const kEntries[] = {"Должность", "Подразделение", "Св-во1", "Св-во2", "Св-во3", "Св-во4",
                                "Баланс", "Адрес рассылки", "Срок действия рассылки"};

} // namespace

PropertyChangeDialog::PropertyChangeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("selectdateform"));
    setWindowTitle(QStringLiteral("Изменение свойства"));
    setMinimumSize(420, 360);
    propertyList = new QComboBox(this);
    for (const char* e : kEntries)
        propertyList->addItem(QString::fromUtf8(e));
    positionList = new QComboBox(this);
    departmentField = new QLineEdit(this);
    departmentField->setReadOnly(true);
    departmentTree = new QTreeWidget(this);
    departmentTree->setHeaderHidden(true);
    textField = new QLineEdit(this);
    balanceField = new QDoubleSpinBox(this);
    // A QDoubleSpinBox accepts only 0 to 99.99 by default, so without this range negative and
    // larger balances would be clamped.
    balanceField->setRange(-1e12, 1e12);
    balanceField->setDecimals(2);
    dateField = new QDateEdit(this);
    dateField->setCalendarPopup(true);
    dateField->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    auto* change = new QPushButton(QStringLiteral("Изменить"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Свойство:"), propertyList);
    auto* editors = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(positionList), static_cast<QWidget*>(departmentField),
                       static_cast<QWidget*>(departmentTree), static_cast<QWidget*>(textField),
                       static_cast<QWidget*>(balanceField), static_cast<QWidget*>(dateField)})
        editors->addWidget(w);
    form->addRow(QStringLiteral("Новое значение:"), editors);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form, 1);
    v->addWidget(change, 0, Qt::AlignRight);

    // activated comes only from the operator's choice, not from setCurrentIndex(); that is why
    // prepare() calls onPropertyChosen() itself.
    connect(propertyList, &QComboBox::activated, this, &PropertyChangeDialog::onPropertyChosen);
    connect(change, &QPushButton::clicked, this, &PropertyChangeDialog::onChange);
    // The read-only field mirrors the tree's current item, and is emptied when there is none.
    // onChange() compares the two before it accepts a department.
    connect(departmentTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        departmentField->setText(item ? item->text(0) : QString());
    });
}

void PropertyChangeDialog::prepare()
{
    // The four custom properties must be consecutive in GroupProperty, because entry Dop1 + i
    // takes caption i. value(i) gives an empty text when fewer than four captions come back, so a
    // short list does not fail.
    const QStringList captions = PropertyCaptions();
    for (int i = 0; i < 4; ++i)
        propertyList->setItemText(int(GroupProperty::Dop1) + i, captions.value(i));
    propertyList->setCurrentIndex(0);
    onPropertyChosen(0);
}

void PropertyChangeDialog::onPropertyChosen(int index)
{
    for (QWidget* w : {static_cast<QWidget*>(positionList), static_cast<QWidget*>(departmentField),
                       static_cast<QWidget*>(departmentTree), static_cast<QWidget*>(textField),
                       static_cast<QWidget*>(balanceField), static_cast<QWidget*>(dateField)})
        w->hide();
    QWidget* editor = nullptr;
    switch (GroupProperty(index)) {
    case GroupProperty::Position:
        positionList->clear();
        // Id 0 stands for no position. The entry is added before the guarded read, so the list has
        // a first item to select even when the read fails.
        positionList->addItem(QStringLiteral("[отсутствует]"), 0);
        GuardedChange(this, QStringLiteral("Список должностей не прочитан"), [this] {
            for (const NamedId& p : LoadPositions(vessar::session::pFIBDatabase1()))
                positionList->addItem(p.name, p.id);
        });
        positionList->setCurrentIndex(0);
        editor = positionList;
        break;
    case GroupProperty::Department:
        // When the read fails, a bare top-level item with the organisation's caption is added
        // instead. It has no parent, so value() yields 0 for it.
        if (!GuardedChange(this, QStringLiteral("Список подразделений не прочитан"), [this] { FillDepartmentNameTree(departmentTree); }))
            new QTreeWidgetItem(departmentTree, {OrganisationCaption()});
        departmentTree->expandAll();
        // Nothing is preselected, so the operator has to pick a department: onChange() refuses
        // while there is no current item. The field is cleared separately because no change signal
        // comes when the tree had no current item before.
        departmentTree->setCurrentItem(nullptr);
        departmentField->clear();
        departmentField->show();
        editor = departmentTree;
        break;
    case GroupProperty::Balance:
        balanceField->setValue(0);
        editor = balanceField;
        break;
    case GroupProperty::MailUntil:
        dateField->setDate(QDate::currentDate());
        editor = dateField;
        break;
    // Covers the four custom properties and the mailing address, which share the plain text
    // editor.
    default:
        textField->clear();
        editor = textField;
        break;
    }
    editor->show();
    editor->setFocus();
}

GroupProperty PropertyChangeDialog::property() const
{
    return GroupProperty(propertyList->currentIndex());
}

QVariant PropertyChangeDialog::value() const
{
    switch (property()) {
    case GroupProperty::Position: return positionList->currentData().toLongLong();
    case GroupProperty::Department: {
        const QTreeWidgetItem* item = departmentTree->currentItem();
        // Only an item below the top level gives its stored id; the top level itself, or no item,
        // gives 0, meaning no department.
        return item && item->parent() ? item->data(0, Qt::UserRole).toLongLong() : qint64(0);
    }
    case GroupProperty::Balance: return balanceField->value();
    case GroupProperty::MailUntil: return dateField->date();
    default: return textField->text();
    }
}

void PropertyChangeDialog::onChange()
{
    if (property() == GroupProperty::Department) {
        QTreeWidgetItem* item = departmentTree->currentItem();
        if (!item || departmentField->text() != item->text(0)) {
            vessar::ui::message(QStringLiteral("Укажите подразделение"), {}, vessar::ui::Icon::None,
                                {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
            return;
        }
        // An empty workstation filter allows every department. Otherwise the chosen id must be
        // among those the filter names: with departments 5 and 7 allowed, choosing 9 clears the
        // choice, shows the message and keeps the dialog open.
        const QString limit = vessar::session::state().workstation().DepartmentFilter;
        const qint64 id = item->data(0, Qt::UserRole).toLongLong();
        if (!limit.trimmed().isEmpty() && !vessar::mainwindow::DepartmentIdsOf(limit).contains(id)) {
            departmentTree->setCurrentItem(nullptr);
            departmentField->clear();
            vessar::ui::message(QStringLiteral("Недопустимое подразделение"), {}, vessar::ui::Icon::None,
                                {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
            return;
        }
    }
    // Ends the dialog with 100, not QDialog::Accepted, which is 1, so callers must compare the
    // result with kAccepted.
    done(kAccepted);
}

} // namespace vessar::people
