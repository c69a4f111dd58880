/*
 * Rebuilds a plain tree widget with the organisation at the top and its departments nested below,
 * and builds the HTML legend of the filter signs. The records are read once, then a recursive
 * lambda hangs the children of each id under its node. Node ids are kept as text in the user role,
 * so they compare directly with the record ids.
 */
#include "people/ui/departmenttree.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "people/peoplelists.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"

#include <QSet>
#include <QTreeWidget>

#include <functional>

namespace vessar::people {

void FillDepartmentTree(QTreeWidget* tree, const QString& selectedId)
{
    tree->clear();
    QVector<DepartmentRecord> records;
    try {
        records = LoadDepartmentRecords(vessar::session::pFIBDatabase1());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "department tree:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать подразделения")), tree);
    }
    // The root is added after a failed read too; the records are then empty, so the recursion adds
    // nothing.
    auto* root = new QTreeWidgetItem(tree, {OrganisationCaption()});
    root->setData(0, Qt::UserRole, QString::number(kOrganisationId));
    QSet<QString> placed{QString::number(kOrganisationId)};
    std::function<void(QTreeWidgetItem*, const QString&)> add = [&](QTreeWidgetItem* parent, const QString& id) {
        for (const DepartmentRecord& r : DepartmentChildren(records, id)) {
            // An id is placed once, so a repeated record or a parent cycle cannot make the
            // recursion endless. Seeding the set with the root's id keeps the organisation from
            // appearing below itself.
            if (placed.contains(r.id))
                continue;
            placed.insert(r.id);
            auto* item = new QTreeWidgetItem(parent, {r.name});
            item->setData(0, Qt::UserRole, r.id);
            if (!selectedId.isEmpty() && r.id == selectedId)
                tree->setCurrentItem(item);
            add(item, r.id);
        }
    };
    add(root, QString::number(kOrganisationId));
    tree->expandAll();
}

QString FilterLegendHtml()
{
    // The signs are already HTML-escaped, because they go into the rich text unchanged.
    const std::pair<const char*, const char*> signs[] = {
        {"*", "любое количество символов"}, {"?", "один символ"}, {"&gt;", "больше"}, {"&lt;", "меньше"},
        {"&gt;=", "больше или равно"}, {"&lt;=", "меньше или равно"}, {"=", "равно"}, {"!", "не равно"},
        {"&amp;", "логическое \"И\""}, {"^", "логическое \"ИЛИ\""},
    };
    QString help = QStringLiteral("<table>");
    for (const auto& [sign, meaning] : signs)
        help += QStringLiteral("<tr><td><font color=\"blue\"><b>%1</b></font></td><td>&nbsp;- %2</td></tr>")
                    .arg(QString::fromUtf8(sign), QString::fromUtf8(meaning));
    return help + QStringLiteral("</table>");
}

} // namespace vessar::people
