/*
 * Keeps one long-lived dialog whose field texts become the conditions of a grid's filter. The mode
 * set before exec decides which grid onOk looks up, and columnsOf says which column a field's text
 * goes to. A department is held in three fields together: the visible text, the hidden id list and
 * the hidden name. chooseDepartment fills the three, typing over the visible text drops the hidden
 * two, and onOk prefers the ids while they exist. The pointer in madeGridFilter is shared by the
 * constructor, the destructor, existing and instance.
 */
#include "people/ui/gridfilterdialog.h"
#include "platform/ui/windows.h"

#include "people/log.h"
#include "people/peoplelists.h"
#include "people/peopleservice.h"
#include "people/ui/departmenttree.h"
#include "people/ui/peoplehooks.h"
#include "platform/dialogs/messages.h"
#include "platform/text/texts.h"
#include "platform/ui/gridfilter.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace vessar::people {

namespace {

// The static is made on the first call, and a QPointer turns null by itself when its object is
// destroyed, so a deleted dialog is not handed out again.
QPointer<GridFilterDialog>& madeGridFilter()
{
    static QPointer<GridFilterDialog> d;
    return d;
}

const QColor kChosenColour(255, 234, 170);

} // namespace

GridFilterDialog* GridFilterDialog::existing()
{
    return madeGridFilter();
}

GridFilterDialog* GridFilterDialog::instance()
{
    if (!madeGridFilter())
        madeGridFilter() = new GridFilterDialog;
    return madeGridFilter();
}

void GridFilterDialog::open(int mode, QWidget* parent)
{
    // The dialog outlives any window that opens it (it keeps its fields between openings): it
    // is not parented, only placed over the opener.
    GridFilterDialog* d = instance();
    // The mode goes in before exec, because onOk looks up the target grid by m_mode while the
    // dialog is still open.
    d->setMode(mode);
    vessar::ui::PlaceOver(d, parent);
    d->exec();
}

// The values fill Columns in its order of declaration, in which the department ids come before the
// department name. So 9 is the id column and 8 the name column, although the grid has them the
// other way round.
GridFilterDialog::Columns GridFilterDialog::columnsOf(int)
{
    // Mode 11, the report people list: 1 id, 2 tab number, 3 surname, 4 first name, 5 patronymic,
    // 6 position, 7 position id, 8 department, 9 department id, 10 .. 13 the properties.
    return Columns{2, 3, 4, 5, 6, 9, 8, {10, 11, 12, 13}};
}

GridFilterDialog::GridFilterDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm17"));
    setWindowTitle(QStringLiteral("Настройка фильтра"));
    // A dialog constructed directly, without instance(), registers itself too, unless another one
    // is already registered.
    if (!madeGridFilter())
        madeGridFilter() = this;
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    int row = 0;
    // Adds a label and a field in the current row and moves the shared row counter on. The
    // department row below is built by hand and has to advance the same counter, or the property
    // fields would land on top of it.
    auto field = [&](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromUtf8(name));
        e->setMinimumWidth(260);
        auto* l = new QLabel(label, this);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        ++row;
        return std::make_pair(e, l);
    };
    tabNumberField = field("f3_t1", QStringLiteral("Табельный номер:")).first;
    surnameField = field("f3_t2", QStringLiteral("Фамилия:")).first;
    firstNameField = field("f3_t3", QStringLiteral("Имя:")).first;
    patronymicField = field("f3_t4", QStringLiteral("Отчество:")).first;
    positionField = field("f3_t5", QStringLiteral("Должность:")).first;

    auto* depBox = new QWidget(this);
    auto* depRow = new QHBoxLayout(depBox);
    depRow->setContentsMargins(0, 0, 0, 0);
    departmentField = new QLineEdit(depBox);
    departmentField->setObjectName(QStringLiteral("f3_t6"));
    treeButton = new QToolButton(depBox);
    treeButton->setText(QStringLiteral("..."));
    treeButton->setToolTip(QStringLiteral("Выбрать подразделение из списка"));
    auto* clearDep = new QToolButton(depBox);
    clearDep->setText(QStringLiteral("×"));
    clearDep->setAutoRaise(true);
    depRow->addWidget(departmentField, 1);
    depRow->addWidget(treeButton);
    depRow->addWidget(clearDep);
    grid->addWidget(new QLabel(QStringLiteral("Подразделение:"), this), row, 0);
    grid->addWidget(depBox, row, 1);
    ++row;
    // The captions set here are placeholders: svrename, called at the end of the constructor,
    // replaces them. The object names run from sv_1 to sv_4 while the arrays count from 0.
    for (int i = 0; i < 4; ++i) {
        const auto [e, l] = field(QStringLiteral("sv_%1").arg(i + 1).toUtf8().constData(),
                                  QStringLiteral("Свойство #%1:").arg(i + 1));
        propertyFields[i] = e;
        propertyLabels[i] = l;
    }
    // These two hidden fields are state, not input: the "^"-joined ids of a chosen department and
    // the name it was chosen under. An empty name means that the visible text was typed by hand.
    departmentIds = new QLineEdit(this);
    departmentIds->setObjectName(QStringLiteral("Edit1"));
    departmentIds->hide();
    departmentName = new QLineEdit(this);
    departmentName->setObjectName(QStringLiteral("Edit2"));
    departmentName->hide();

    departmentTree = new QTreeWidget(this);
    departmentTree->setObjectName(QStringLiteral("TreeView3"));
    departmentTree->setHeaderHidden(true);
    departmentTree->setMinimumHeight(200);
    departmentTree->hide();
    chooseButton = new QPushButton(QStringLiteral("Выбрать подразделение"), this);
    chooseButton->setObjectName(QStringLiteral("AdvGlowButton80"));
    chooseButton->hide();

    legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("legend"));
    legend->setTextFormat(Qt::RichText);
    legend->setText(QStringLiteral("<b>Синтаксис</b>") + FilterLegendHtml());

    auto* ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("AdvGlowButton78"));
    auto* clear = new QPushButton(QStringLiteral("Очистить"), this);
    clear->setObjectName(QStringLiteral("AdvGlowButton79"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addStretch(1);
    buttons->addWidget(clear);

    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(departmentTree);
    v->addWidget(chooseButton);
    v->addWidget(legend);
    v->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &GridFilterDialog::onOk);
    connect(clear, &QPushButton::clicked, this, &GridFilterDialog::clearAll);
    connect(treeButton, &QToolButton::clicked, this, &GridFilterDialog::showDepartmentTree);
    connect(chooseButton, &QPushButton::clicked, this, &GridFilterDialog::chooseDepartment);
    connect(clearDep, &QToolButton::clicked, this, &GridFilterDialog::clearDepartment);
    connect(departmentField, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Typing over a chosen department: the typed text filters the department name column.
        if (!departmentName->text().isEmpty() && t != departmentName->text()) {
            departmentIds->clear();
            departmentName->clear();
            setDepartmentColour(false);
        }
    });
    svrename();
}

GridFilterDialog::~GridFilterDialog()
{
    // Another dialog may hold the registration, so the pointer is reset only when it is this one.
    if (madeGridFilter() == this)
        madeGridFilter() = nullptr;
}

void GridFilterDialog::svrename()
{
    const QStringList captions = PropertyCaptions();
    // value(i) gives an empty string past the end of the list, so a missing caption leaves a bare
    // ":" instead of an index error.
    for (int i = 0; i < 4; ++i)
        propertyLabels[i]->setText(captions.value(i) + QLatin1Char(':'));
}

void GridFilterDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The same dialog is shown again and again, so the focus is put back on the first field at
    // each showing rather than once in the constructor.
    tabNumberField->setFocus();
}

void GridFilterDialog::setDepartmentColour(bool chosen)
{
    // The normal colour comes from the dialog's own palette, because the field's palette may still
    // hold the highlight from an earlier choice.
    QPalette p = departmentField->palette();
    p.setColor(QPalette::Base, chosen ? kChosenColour : palette().color(QPalette::Base));
    departmentField->setPalette(p);
    departmentField->setProperty("chosen", chosen);
}

void GridFilterDialog::hideTree()
{
    // The tree with its button and the legend take turns: showDepartmentTree hides the legend, and
    // this puts it back.
    departmentTree->hide();
    chooseButton->hide();
    legend->show();
}

void GridFilterDialog::onOk()
{
    // Without a grid for the mode no conditions are written, yet the dialog still closes as
    // accepted.
    if (vessar::ui::StringGrid* target = filterGrid(m_mode)) {
        auto* filter = vessar::ui::GridFilter::of(target);
        // The filter is off while its conditions are replaced and gets its former state back at
        // the end, so one that was off stays off with the new conditions stored.
        const bool wasActive = filter->isActive();
        filter->setActive(false);
        filter->clearConditions();
        const Columns cols = columnsOf(m_mode);
        // An empty field adds no condition, so its column does not restrict the rows.
        auto add = [&](int col, const QString& text) {
            if (!text.isEmpty())
                filter->addCondition(col, vessar::text::makesearchmask(text));
        };
        add(cols.tabNumber, tabNumberField->text());
        add(cols.surname, surnameField->text());
        add(cols.firstName, firstNameField->text());
        add(cols.patronymic, patronymicField->text());
        add(cols.position, positionField->text());
        // Either the ids or the name is filtered, not both. A chosen department gives, for
        // example, "12^15^18" for the id column, which takes in the departments below it; a typed
        // text goes to the name column.
        if (!departmentIds->text().isEmpty())
            add(cols.departmentIds, departmentIds->text());
        else
            add(cols.departmentName, departmentField->text());
        for (int i = 0; i < 4; ++i)
            add(cols.properties[i], propertyFields[i]->text());
        // The dialog never switches the filter on by itself; the grid's owner does.
        filter->setActive(wasActive);
    }
    hideTree();
    accept();
}

void GridFilterDialog::clearAll()
{
    for (QLineEdit* e : {tabNumberField, surnameField, firstNameField, patronymicField, positionField, departmentField,
                         departmentIds, departmentName})
        e->clear();
    for (QLineEdit* e : propertyFields)
        e->clear();
    setDepartmentColour(false);
    hideTree();
}

void GridFilterDialog::showDepartmentTree()
{
    legend->hide();
    // The first id in the list is the chosen department itself, since chooseDepartment writes it
    // ahead of its descendants: "12^15^18" passes "12" to the tree.
    FillDepartmentTree(departmentTree, departmentIds->text().section(QLatin1Char('^'), 0, 0));
    departmentTree->show();
    chooseButton->show();
}

void GridFilterDialog::chooseDepartment()
{
    // A top-level item has no parent and cannot be chosen; the tree then stays open for another
    // selection.
    QTreeWidgetItem* item = departmentTree->currentItem();
    if (!item || !item->parent())
        return;
    // The department's id, then the ids below it in tree order, joined by "^" (OR).
    QStringList ids;
    // The lambda calls itself, so it needs a named std::function. With 12 above 15 and 18, and 16
    // below 15, the walk gives 12, 15, 16, 18.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
        ids << i->data(0, Qt::UserRole).toString();
        for (int c = 0; c < i->childCount(); ++c)
            walk(i->child(c));
    };
    walk(item);
    // The name is set before the visible field. The textChanged handler compares the two, and with
    // an older name still in place it would take the new text for typing and drop the choice.
    departmentName->setText(item->text(0));
    departmentField->setText(item->text(0));
    departmentIds->setText(ids.join(QLatin1Char('^')));
    setDepartmentColour(true);
    hideTree();
}

void GridFilterDialog::clearDepartment()
{
    // Clearing the visible field resets the rest through textChanged only if its text really
    // changes, so the hidden fields and the colour are reset here as well.
    departmentField->clear();
    departmentIds->clear();
    departmentName->clear();
    setDepartmentColour(false);
}

} // namespace vessar::people
