/*
 * Edits two directories side by side: positions in a flat list and departments in a tree. Each
 * handler checks its input, runs the database call inside GuardedChange and touches the widgets
 * only after that succeeds, so a failed change leaves the screen and the typed text as they were.
 * Positions are read again after a change, whereas the department tree is updated in place, which
 * keeps its expanded branches. Department changes made through the buttons also have to pass the
 * operator's department filter.
 */
#include "people/ui/departmentssectionpanel.h"

#include "people/departmentdirectory.h"
#include "people/log.h"
#include "people/ui/departmenttreewidget.h"
#include "people/ui/guardedchange.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/colorselector.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::people {

using vessar::ui::Button;
using vessar::ui::Icon;

namespace {

QLineEdit* NamedEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

vessar::db::Session& Db()
{
    return vessar::session::pFIBDatabase1();
}

// Read at each use rather than kept, so a changed filter applies to the next action.
QString Filter()
{
    return vessar::session::state().workstation().DepartmentFilter;
}

} // namespace

DepartmentsSectionPanel::DepartmentsSectionPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);

    // Positions.
    auto* positions = new QVBoxLayout;
    positionList = new QListWidget(this);
    positionList->setObjectName(QStringLiteral("ListBox1"));
    // A hidden list parallel to positionList: row i here holds the id of the name in row i there.
    // Sorting, adding to or removing from just one of them would make rename and delete hit the
    // wrong position.
    positionIds = new QListWidget(this);
    positionIds->setObjectName(QStringLiteral("ListBox1_1"));
    positionIds->hide();
    positions->addWidget(positionList, 1);

    auto* addBox = new QGroupBox(QStringLiteral(" Добавить новую должность "), this);
    auto* addLayout = new QHBoxLayout(addBox);
    newPositionEdit = NamedEdit("Edit16", addBox);
    addPositionButton = NamedButton("AdvGlowButton15", QStringLiteral("Добавить"), addBox);
    addLayout->addWidget(newPositionEdit, 1);
    addLayout->addWidget(addPositionButton);
    positions->addWidget(addBox);

    auto* editBox = new QGroupBox(QStringLiteral(" Изменить выбранную должность "), this);
    auto* editLayout = new QHBoxLayout(editBox);
    positionEdit = NamedEdit("Edit17", editBox);
    renamePositionButton = NamedButton("AdvGlowButton16", QStringLiteral("Изменить"), editBox);
    deletePositionButton = NamedButton("AdvGlowButton17", QStringLiteral("Удалить"), editBox);
    editLayout->addWidget(positionEdit, 1);
    editLayout->addWidget(renamePositionButton);
    editLayout->addWidget(deletePositionButton);
    positions->addWidget(editBox);
    layout->addLayout(positions, 1);

    // Departments.
    auto* departments = new QVBoxLayout;
    tree = new DepartmentTreeWidget(this);
    tree->setObjectName(QStringLiteral("VST1"));
    // The tree gets its database write and its way of reporting a refusal as callbacks, so the
    // panel decides which session is used and over which window the message appears.
    tree->store = [](qint64 id, qint64 parent) { MoveDepartment(Db(), id, parent); };
    tree->failed = [this](const QString& text) { ShowRefusal(this, text); };
    departments->addWidget(tree, 1);

    // Builds the same box for adding and for editing. The widgets go into the members passed by
    // reference, and the grid is returned because its row 2 is left free for the buttons that
    // differ.
    const auto departmentBox = [this](const QString& title, QLineEdit*& name, QLineEdit*& sname,
                                      vessar::ui::ColorSelector*& selector, const char* nameId,
                                      const char* snameId, const char* colorId) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        name = NamedEdit(nameId, box);
        sname = NamedEdit(snameId, box);
        selector = new vessar::ui::ColorSelector(box);
        selector->setObjectName(QString::fromLatin1(colorId));
        selector->setToolTip(QStringLiteral("Цвет подразделения"));
        grid->addWidget(new QLabel(QStringLiteral("Наименование:"), box), 0, 0);
        grid->addWidget(name, 0, 1, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("Аббревиатура:"), box), 1, 0);
        grid->addWidget(sname, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Цвет:"), box), 1, 2);
        grid->addWidget(selector, 1, 3);
        return std::pair{box, grid};
    };
    auto [newBox, newGrid] = departmentBox(QStringLiteral(" Добавить новое подразделение "), newNameEdit, newSnameEdit,
                                           newColor, "Edit18", "Edit85", "AdvOfficeColorSelector4");
    addDepartmentButton = NamedButton("AdvGlowButton18", QStringLiteral("Добавить"), newBox);
    newGrid->addWidget(addDepartmentButton, 2, 3);
    departments->addWidget(newBox);

    auto [editDepBox, editGrid] = departmentBox(QStringLiteral(" Изменить выбранное подразделение "), nameEdit, snameEdit,
                                                color, "Edit19", "Edit95", "AdvOfficeColorSelector5");
    editDepartmentButton = NamedButton("AdvGlowButton19", QStringLiteral("Изменить"), editDepBox);
    deleteDepartmentButton = NamedButton("AdvGlowButton20", QStringLiteral("Удалить"), editDepBox);
    editGrid->addWidget(editDepartmentButton, 2, 2);
    editGrid->addWidget(deleteDepartmentButton, 2, 3);
    departments->addWidget(editDepBox);

    auto* idBox = new QGroupBox(QStringLiteral(" ID выбранного подразделения "), this);
    auto* idLayout = new QHBoxLayout(idBox);
    idEdit = NamedEdit("Edit79", idBox);
    idEdit->setReadOnly(true);
    idLayout->addWidget(idEdit);
    departments->addWidget(idBox);
    layout->addLayout(departments, 1);

    connect(addPositionButton, &QPushButton::clicked, this, &DepartmentsSectionPanel::onAddPosition);
    connect(renamePositionButton, &QPushButton::clicked, this, &DepartmentsSectionPanel::onRenamePosition);
    connect(deletePositionButton, &QPushButton::clicked, this, &DepartmentsSectionPanel::onDeletePosition);
    // The position field follows mouse clicks on the list, while the department fields below
    // follow every change of the current item, including one made with the keyboard.
    connect(positionList, &QListWidget::itemClicked, this, &DepartmentsSectionPanel::onPositionClicked);
    connect(tree, &QTreeWidget::currentItemChanged, this, &DepartmentsSectionPanel::onDepartmentChanged);
    connect(addDepartmentButton, &QPushButton::clicked, this, &DepartmentsSectionPanel::onAddDepartment);
    connect(editDepartmentButton, &QPushButton::clicked, this, &DepartmentsSectionPanel::onEditDepartment);
    connect(deleteDepartmentButton, &QPushButton::clicked, this, &DepartmentsSectionPanel::onDeleteDepartment);
}

// Reads both directories from the database on each opening and drops any text left from the
// previous visit. The fields are cleared last, after the selection changes that refilling the tree
// may cause.
void DepartmentsSectionPanel::OpenSection()
{
    vessar::ui::WaitCursor wait;
    loadPositions();
    loadDepartments();
    newPositionEdit->clear();
    positionEdit->clear();
    clearDepartmentEdits();
}

// Covers the add box as well as the edit box, so text typed for a new department is lost too.
// White is the colour a department starts with.
void DepartmentsSectionPanel::clearDepartmentEdits()
{
    for (QLineEdit* e : {newNameEdit, nameEdit, idEdit, newSnameEdit, snameEdit})
        e->clear();
    newColor->setColor(Qt::white);
    color->setColor(Qt::white);
}

// Both lists are emptied before the read and filled in the same loop, so they stay in step. After
// a failed read they are empty and the operator has seen the message.
void DepartmentsSectionPanel::loadPositions()
{
    positionList->clear();
    positionIds->clear();
    positionList->hide();
    GuardedChange(this, QStringLiteral("Список должностей не прочитан"), [&] {
        for (const NamedId& p : LoadPositions(Db())) {
            positionList->addItem(p.name);
            positionIds->addItem(QString::number(p.id));
        }
    });
    positionList->show();
}

void DepartmentsSectionPanel::loadDepartments()
{
    tree->hide();
    tree->clear();
    // Placing puts the departments into the parent-first form the tree is filled from. If the read
    // fails the tree stays empty, but it is still shown again below.
    GuardedChange(this, QStringLiteral("Список подразделений не прочитан"), [&] { tree->fill(PlaceDepartments(LoadDepartments(Db()))); });
    tree->show();
}

void DepartmentsSectionPanel::onAddPosition()
{
    const QString text = newPositionEdit->text();
    // Trimming serves only this test for blank input; the text is stored as typed, spaces
    // included.
    if (text.trimmed().isEmpty())
        return ShowRefusal(this, QStringLiteral("Укажите, пожалуйста, название должности."));
    // The duplicate check uses the names on screen, put together with their ids from the hidden
    // list. A position added elsewhere since the last load is therefore not noticed here.
    QVector<NamedId> listed;
    for (int i = 0; i < positionList->count(); ++i)
        listed.push_back({positionIds->item(i)->text().toLongLong(), positionList->item(i)->text()});
    if (PositionListed(listed, text))
        return ShowRefusal(this, QStringLiteral("Данная должность уже существует."));
    // On failure the typed name stays in the field, so the operator can try again without retyping
    // it.
    if (!GuardedChange(this, QStringLiteral("Должность не добавлена"), [&] { InsertPosition(Db(), text); }))
        return;
    newPositionEdit->clear();
    positionEdit->clear();
    // A full reload brings in the new position's id and keeps the visible and the hidden list in
    // step.
    loadPositions();
}

void DepartmentsSectionPanel::onRenamePosition()
{
    if (positionEdit->text().trimmed().isEmpty())
        return ShowRefusal(this, QStringLiteral("Укажите, пожалуйста, название должности."));
    // currentRow is -1 when nothing is selected. It has to be tested before item(row), which would
    // then return null.
    const int row = positionList->currentRow();
    if (row < 0)
        return;
    // The row chosen in the visible list picks the id from the hidden one: row 2 there is renamed
    // by the id in row 2 here.
    if (!GuardedChange(this, QStringLiteral("Должность не изменена"), [&] { RenamePosition(Db(), positionIds->item(row)->text().toLongLong(), positionEdit->text()); }))
        return;
    newPositionEdit->clear();
    positionEdit->clear();
    loadPositions();
}

void DepartmentsSectionPanel::onDeletePosition()
{
    const int row = positionList->currentRow();
    if (row < 0)
        return;
    // The id comes from the same row of the hidden list, so the delete does not depend on the
    // name, nor on what the edit field contains.
    if (!GuardedChange(this, QStringLiteral("Должность не удалена"), [&] { DeletePosition(Db(), positionIds->item(row)->text().toLongLong()); }))
        return;
    newPositionEdit->clear();
    positionEdit->clear();
    loadPositions();
}

void DepartmentsSectionPanel::onPositionClicked()
{
    if (QListWidgetItem* item = positionList->currentItem())
        positionEdit->setText(item->text());
}

void DepartmentsSectionPanel::onDepartmentChanged()
{
    // The fields are emptied first, so selecting the root, or nothing, does not leave the previous
    // department's data in them.
    nameEdit->clear();
    snameEdit->clear();
    idEdit->clear();
    color->setColor(Qt::white);
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || DepartmentTreeWidget::isRoot(item))
        return;
    const Department d = DepartmentTreeWidget::recordOf(item);
    nameEdit->setText(d.name);
    idEdit->setText(QString::number(d.id));
    snameEdit->setText(d.sname);
    color->setColor(d.color);
}

void DepartmentsSectionPanel::onAddDepartment()
{
    // The root counts as a valid parent here, unlike in editing and deleting, which skip it. With
    // nothing selected there is no parent, and the operator is told so.
    QTreeWidgetItem* parent = tree->currentItem();
    if (!parent)
        return ShowRefusal(this, QStringLiteral("Укажите родительское подразделение."));
    if (newNameEdit->text().trimmed().isEmpty())
        return ShowRefusal(this, QStringLiteral("Укажите, пожалуйста, название подразделения."));
    const qint64 parentId = DepartmentTreeWidget::recordOf(parent).id;
    // The parent has to pass the filter, since the new department has no id of its own yet. A
    // refused parent ends the action without a message.
    if (!DepartmentAllowed(Filter(), parentId))
        return;
    // Declared outside the guarded call because the insert returns the stored record, which the
    // tree needs afterwards. It is used only when the guard reports success.
    Department added;
    if (!GuardedChange(this, QStringLiteral("Подразделение не добавлено"), [&] {
            added = InsertDepartment(Db(), parentId, newNameEdit->text(), newSnameEdit->text(), newColor->color());
        }))
        return;
    tree->appendChild(parent, added);
    // Expanding the parent makes the new child visible even if the branch was collapsed.
    parent->setExpanded(true);
    clearDepartmentEdits();
    vessar::ui::info(QStringLiteral("Подразделение добавлено"), this);
}

void DepartmentsSectionPanel::onEditDepartment()
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || DepartmentTreeWidget::isRoot(item))
        return;
    if (nameEdit->text().trimmed().isEmpty())
        return ShowRefusal(this, QStringLiteral("Укажите, пожалуйста, название подразделения."));
    // The edits go into a copy of the item's record, so fields not offered in the box keep their
    // values and the tree still shows the old data if the update fails.
    Department d = DepartmentTreeWidget::recordOf(item);
    if (!DepartmentAllowed(Filter(), d.id))
        return;
    d.name = nameEdit->text();
    d.sname = snameEdit->text();
    d.color = color->color();
    if (!GuardedChange(this, QStringLiteral("Подразделение не изменено"), [&] { UpdateDepartment(Db(), d.id, d.name, d.sname, d.color); }))
        return;
    // The item's record must follow the database, because later selections and edits read it from
    // the item and not from the table.
    DepartmentTreeWidget::setRecord(item, d);
    vessar::ui::info(QStringLiteral("Подразделение изменено"), this);
}

// Checks run from the cheapest to those needing the database: a real department, the filter, the
// confirmation, nested departments, and accounts that depend on this one. Only then is the row
// deleted, and the tree item after it.
void DepartmentsSectionPanel::onDeleteDepartment()
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || DepartmentTreeWidget::isRoot(item))
        return;
    const Department d = DepartmentTreeWidget::recordOf(item);
    if (!DepartmentAllowed(Filter(), d.id))
        return;
    const QString question = QStringLiteral("Вы действительно хотите удалить подразделение \"") + d.name
        + QStringLiteral("\"?");
    // No is the default answer, so pressing Enter by habit does not delete.
    if (vessar::ui::message(question, QStringLiteral("Удалить подразделение"), Icon::Question,
                            {Button::Yes, Button::No}, Button::No, this)
        != Button::Yes)
        return;
    // Deleting a tree item deletes its children with it, so a department that still has some is
    // refused.
    if (item->childCount() > 0)
        return ShowRefusal(this, QStringLiteral("Необходимо сначала удалить вложенные подразделения."));
    // This first guarded call only looks for affected accounts. If it fails, the empty list would
    // wrongly look like "nobody affected", so the handler stops there.
    QStringList lastOf;
    if (!GuardedChange(this, QStringLiteral("Подразделение не удалено"), [&] { lastOf = AccountsLosingLastDepartment(Db(), d.id); }))
        return;
    if (!lastOf.isEmpty())
        // An operator of type 4 left without departments would see every department.
        return ShowRefusal(this, QStringLiteral("Подразделение нельзя удалить: оно единственное в списке подразделений "
                                              "учётных записей: ")
                                   + lastOf.join(QStringLiteral(", ")) + QStringLiteral("."));
    if (!GuardedChange(this, QStringLiteral("Подразделение не удалено"), [&] { DeleteDepartment(Db(), d.id); }))
        return;
    // Deleting the item also takes it out of the tree, and item must not be used afterwards; d is
    // a separate copy. The current item may move to a neighbour and fill the edit fields, so they
    // are cleared after this step.
    delete item;
    clearDepartmentEdits();
    vessar::ui::info(QStringLiteral("Подразделение удалено"), this);
}

} // namespace vessar::people
