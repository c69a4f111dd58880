/*
 * Runs a modal tree of departments with a delayed name search. Each showing goes through prepare,
 * which drops the earlier choice and matches and reads the tree again, so the same window can be
 * reused. A search collects pointers to matching items, and the next and previous buttons step
 * through them until the text changes or the tree is rebuilt. The result travels through chosen,
 * which choose() sets before closing.
 */
#include "people/ui/departmentpickerwindow.h"
#include "platform/db/operatorerror.h"

#include "people/departmentdirectory.h"
#include "people/log.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vessar::people {

namespace {

// Each tree item carries its department id under this role in column 0; choose() reads it back
// from there.
constexpr int kIdRole = Qt::UserRole + 1;

// 8421631 as the stored colour value: $00807FFF, a light red.
const QColor kMissedColor(0xFF, 0x7F, 0x80);

} // namespace

DepartmentPickerWindow::DepartmentPickerWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm49"));
    setWindowTitle(QStringLiteral("Подразделения"));
    resize(460, 600);
    auto* layout = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit47"));
    search->addWidget(searchEdit, 1);
    clearButton = new QPushButton(QStringLiteral("×"), this);
    clearButton->setToolTip(QStringLiteral("Очистить"));
    clearButton->setFixedWidth(28);
    search->addWidget(clearButton);
    previousButton = new QPushButton(QStringLiteral("◀"), this);
    previousButton->setToolTip(QStringLiteral("Найти предыдущее вхождение"));
    nextButton = new QPushButton(QStringLiteral("▶"), this);
    nextButton->setToolTip(QStringLiteral("Найти следующее вхождение"));
    for (QPushButton* b : {previousButton, nextButton}) {
        b->setFixedWidth(32);
        search->addWidget(b);
    }
    counter = new QLabel(QStringLiteral("0 из 0"), this);
    counter->setMinimumWidth(70);
    search->addWidget(counter);
    layout->addLayout(search);

    tree = new QTreeWidget(this);
    tree->setHeaderHidden(true);
    layout->addWidget(tree, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    chooseButton = new QPushButton(QStringLiteral("Выбрать"), this);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(chooseButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    searchTimer = new QTimer(this);
    // Each change of the text restarts the 200 ms, so keys at 0 and 150 ms cause one search, at
    // 350 ms.
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(200);

    connect(searchEdit, &QLineEdit::textChanged, this, &DepartmentPickerWindow::onSearchTextChanged);
    connect(searchTimer, &QTimer::timeout, this, &DepartmentPickerWindow::runSearch);
    connect(clearButton, &QPushButton::clicked, this, [this] {
        // Clearing an already empty field emits no textChanged, so the search is reset explicitly
        // as well.
        searchEdit->clear();
        resetSearch();
    });
    connect(nextButton, &QPushButton::clicked, this, &DepartmentPickerWindow::findNext);
    connect(previousButton, &QPushButton::clicked, this, &DepartmentPickerWindow::findPrevious);
    connect(chooseButton, &QPushButton::clicked, this, &DepartmentPickerWindow::choose);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &DepartmentPickerWindow::choose);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void DepartmentPickerWindow::prepare(qint64 preselected)
{
    // The window is reused, so without this a cancelled showing would return the choice of the one
    // before.
    chosen.reset();
    searchTimer->stop();
    {
        // The signal is blocked because the reset follows explicitly below.
        const QSignalBlocker block(searchEdit);
        searchEdit->clear();
    }
    // This has to precede tree->clear(): m_matches holds raw pointers to items that clear()
    // deletes.
    resetSearch();
    tree->hide();
    tree->clear();
    auto* top = new QTreeWidgetItem(tree, {OrganisationCaption()});
    top->setData(0, kIdRole, kOrganisationId);
    try {
        QVector<QTreeWidgetItem*> items;
        // items runs parallel to the placed list, so a parent must come before its children. A
        // parentIndex below 0 hangs the item under the root; 2 hangs it under the third department
        // placed.
        for (const PlacedDepartment& p : PlaceDepartments(LoadDepartments(vessar::session::pFIBDatabase1()))) {
            auto* item = new QTreeWidgetItem(p.parentIndex < 0 ? top : items.at(p.parentIndex), {p.department.name});
            item->setData(0, kIdRole, p.department.id);
            items.push_back(item);
            // An id that is not in the list selects nothing, and the picker opens without a
            // current item.
            if (preselected != 0 && p.department.id == preselected)
                tree->setCurrentItem(item);
        }
    } catch (const vessar::db::DbError& e) {
        // A failed read does not close the picker: it still opens with the root, which can be
        // chosen.
        qCWarning(lcPeople) << "department picker:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список подразделений не прочитан")), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
    }
    tree->expandAll();
    if (tree->currentItem())
        tree->scrollToItem(tree->currentItem());
    tree->show();
    searchEdit->setFocus();
}

std::optional<PickedDepartment> DepartmentPickerWindow::pick(qint64 preselected)
{
    prepare(preselected);
    exec();
    // The exit code of exec() is not needed, since chosen stays empty unless choose() accepted
    // something.
    return chosen;
}

void DepartmentPickerWindow::choose()
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item)
        return;
    // An item without a parent is the root. It yields id 0 and an empty name rather than the id
    // stored on it, and it skips the filter check.
    if (!item->parent()) {
        chosen = PickedDepartment{0, QString()};
        accept();
        return;
    }
    const qint64 id = item->data(0, kIdRole).toLongLong();
    // A department outside the filter leaves the window open, so the operator can pick another.
    if (!DepartmentAllowed(vessar::session::state().workstation().DepartmentFilter, id))
        return;
    chosen = PickedDepartment{id, item->text(0)};
    accept();
}

void DepartmentPickerWindow::onSearchTextChanged(const QString& text)
{
    // A pending search must not outlive the text: run on an emptied field it would look for "",
    // which every name contains.
    searchTimer->stop();
    if (text.isEmpty())
        resetSearch();
    else
        searchTimer->start();
}

void DepartmentPickerWindow::setSearchColor(bool missed)
{
    QPalette p = searchEdit->palette();
    p.setColor(QPalette::Base, missed ? kMissedColor : QColor(Qt::white));
    searchEdit->setPalette(p);
}

void DepartmentPickerWindow::resetSearch()
{
    setSearchColor(false);
    m_matches.clear();
    m_current = 0;
    nextButton->setEnabled(false);
    previousButton->setEnabled(false);
    counter->setEnabled(false);
    counter->setText(QStringLiteral("0 из 0"));
}

void DepartmentPickerWindow::runSearch()
{
    vessar::ui::WaitCursor wait;
    // Both sides are put in upper case, so the search ignores case.
    const QString wanted = searchEdit->text().toUpper();
    m_matches.clear();
    m_current = 0;
    // The iterator walks the tree from top to bottom, so matches are in the order the operator
    // sees them. The parent() test keeps the root out.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->parent() && (*it)->text(0).toUpper().contains(wanted))
            m_matches.push_back(*it);
    const bool found = !m_matches.isEmpty();
    setSearchColor(!found);
    nextButton->setEnabled(found);
    previousButton->setEnabled(found);
    counter->setEnabled(found);
    if (!found) {
        counter->setText(QStringLiteral("0 из 0"));
        return;
    }
    showMatch();
}

// Needs at least one match and m_current within the list. The index counts from 0 and the label
// from 1: index 0 of 5 matches reads "1 из 5".
void DepartmentPickerWindow::showMatch()
{
    QTreeWidgetItem* item = m_matches.at(m_current);
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
    counter->setText(QString::number(m_current + 1) + QStringLiteral(" из ") + QString::number(m_matches.size()));
}

void DepartmentPickerWindow::findNext()
{
    if (m_matches.isEmpty())
        return;
    // After the last match the first follows: with 5 matches, (4 + 1) % 5 is 0.
    m_current = (m_current + 1) % int(m_matches.size());
    showMatch();
}

void DepartmentPickerWindow::findPrevious()
{
    if (m_matches.isEmpty())
        return;
    // The size is added before the 1 is taken away because -1 % 5 is -1 in C++. From index 0 of 5
    // this gives (0 + 5 - 1) % 5 = 4, the last match.
    m_current = (m_current + int(m_matches.size()) - 1) % int(m_matches.size());
    showMatch();
}

} // namespace vessar::people
