/*
 * Asks the operator which current position or department should replace an archived one. One
 * dialog serves both questions: prepare() sets the texts, shows either the combo box or the tree
 * and fills it anew from the database, and after the dialog has run chosenId() and
 * rememberChoice() give the answer. m_department, set by prepare(), decides which of the two
 * controls chosenId() reads, so prepare() has to come before each question.
 */
#include "people/ui/archivemappingdialog.h"

#include "people/peoplelists.h"
#include "people/ui/departmenttreeviews.h"
#include "people/ui/guardedchange.h"
#include "session/dbconnections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vessar::people {

ArchiveMappingDialog::ArchiveMappingDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm43"));
    setWindowTitle(QStringLiteral("Установить соответствие"));
    resize(480, 420);
    auto* layout = new QVBoxLayout(this);
    auto* attention = new QLabel(QStringLiteral("Внимание!"), this);
    QFont bold = attention->font();
    bold.setBold(true);
    attention->setFont(bold);
    layout->addWidget(attention);
    notice = new QLabel(this);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    archivedPrompt = new QLabel(this);
    layout->addWidget(archivedPrompt);
    archivedName = new QLineEdit(this);
    archivedName->setReadOnly(true);
    layout->addWidget(archivedName);
    choosePrompt = new QLabel(this);
    layout->addWidget(choosePrompt);
    positions = new QComboBox(this);
    layout->addWidget(positions);
    departments = new QTreeWidget(this);
    departments->setHeaderHidden(true);
    layout->addWidget(departments, 1);
    remember = new QCheckBox(QStringLiteral("Использовать данное сопоставление для следующих пользователей"), this);
    layout->addWidget(remember);
    auto* run = new QPushButton(QStringLiteral("Выполнить"), this);
    layout->addWidget(run, 0, Qt::AlignRight);
    connect(run, &QPushButton::clicked, this, &QDialog::accept);
}

void ArchiveMappingDialog::prepare(bool department, const QString& name)
{
    m_department = department;
    const QString what = department ? QStringLiteral("подразделения") : QStringLiteral("должности");
    notice->setText(QStringLiteral("Идентификатор ") + what + QStringLiteral(" отсутствует в актуальном списке ")
                    + (department ? QStringLiteral("подразделений") : QStringLiteral("должностей"))
                    + QStringLiteral(".\nНеобходимо провести сопоставление."));
    archivedPrompt->setText(QStringLiteral("Название ") + what + QStringLiteral(" у восстанавливаемого пользователя:"));
    archivedName->setText(name);
    // The dialog is used again for later questions, so a tick left from the previous one must not
    // count as an answer to this one.
    remember->setChecked(false);
    positions->setVisible(!department);
    departments->setVisible(department);
    positions->clear();
    departments->clear();
    if (department) {
        choosePrompt->setText(QStringLiteral("Выберите соответствующее подразделение из актуального списка подразделений:"));
        // If the tree can't be read, a lone root item takes its place, and chosenId() gives 0 for
        // it.
        if (!GuardedChange(this, QStringLiteral("Список подразделений не прочитан"), [&] { FillDepartmentNameTree(departments); }))
            new QTreeWidgetItem(departments, {OrganisationCaption()});
        departments->expandAll();
        // With no current item, chosenId() gives 0 until the operator picks a department.
        departments->setCurrentItem(nullptr);
    } else {
        choosePrompt->setText(QStringLiteral("Выберите соответствующую должность из актуального списка должностей:"));
        // This entry is added before the read, so the list still offers id 0 when the positions
        // can't be loaded.
        positions->addItem(QStringLiteral("восстановить без должности"), 0);
        GuardedChange(this, QStringLiteral("Список должностей не прочитан"), [&] {
            for (const NamedId& p : LoadPositions(vessar::session::pFIBDatabase1()))
                positions->addItem(p.name, p.id);
        });
        positions->setCurrentIndex(0);
    }
}

qint64 ArchiveMappingDialog::chosenId() const
{
    if (!m_department)
        return positions->currentData().toLongLong();
    // Zero comes back both when nothing is selected and when a top-level item is, since that one
    // has no parent. Only an item below it gives the id stored under Qt::UserRole.
    const QTreeWidgetItem* item = departments->currentItem();
    if (!item || !item->parent())
        return 0;
    return item->data(0, Qt::UserRole).toLongLong();
}

bool ArchiveMappingDialog::rememberChoice() const
{
    return remember->isChecked();
}

} // namespace vessar::people
