// Pictures of the section "Документы отклонений" on the demo installation: the list with each of
// the three pager pages, a search that finds nothing, and the filter dialog with its help list and
// with the department tree.
#include "demosession.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/ui/grid.h"
#include "reports/ui/deviationdocspanel.h"
#include "reports/ui/deviationfilterdialog.h"
#include "shots.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

using vessar::reports::DeviationDocsPanel;

// Goes through the section in the order an operator would, with one panel and one filter dialog
// throughout, so each picture starts from the state the one before it left.
TEST(DeviationDocs, PagesSearchAndFilter)
{
    shots::DemoSession demo;
    vessar::mainwindow::MainWindow window;
    auto* panel = new DeviationDocsPanel(&window);
    window.setCentralWidget(panel);
    window.resize(1180, 760);
    window.show();
    panel->OpenSection();
    // At least two documents are needed, because row 2 is chosen further down.
    ASSERT_GT(panel->grid->DataRowCount(), 1) << "the demo holds too few deviation documents";
    panel->pager->setCurrentIndex(DeviationDocsPanel::CreatePage);
    shots::save(&window, QStringLiteral("deviation_create.png"));
    // No page is set here: choosing a row is what brings up the edit page for this picture.
    panel->grid->SetRow(2);
    shots::save(&window, QStringLiteral("deviation_edit.png"));
    panel->pager->setCurrentIndex(DeviationDocsPanel::TypesPage);
    shots::save(&window, QStringLiteral("deviation_types.png"));

    panel->pager->setCurrentIndex(DeviationDocsPanel::CreatePage);
    panel->searchEdit->setText(QStringLiteral("нет такого"));
    // The search takes its text from the edit above, which must therefore be filled first.
    panel->search(DeviationDocsPanel::SearchKind::First);
    shots::save(&window, QStringLiteral("deviation_search_miss.png"));

    auto* filter = panel->filterDialog();
    shots::save(filter, QStringLiteral("tform30_help.png"));
    filter->onShowTree();
    shots::save(filter, QStringLiteral("tform30_tree.png"));
    // Stops the test before the first child is used below; without a department that pointer would
    // be null.
    ASSERT_TRUE(filter->tree->topLevelItemCount() > 0 && filter->tree->topLevelItem(0)->childCount() > 0)
        << "the demo holds no department";
    // onPickDepartment works on the current item of the tree, so the item is made current first.
    filter->tree->setCurrentItem(filter->tree->topLevelItem(0)->child(0));
    filter->onPickDepartment();
    filter->surname->setText(QStringLiteral("И*"));
    shots::save(filter, QStringLiteral("tform30_chosen.png"));
    filter->hide();
}
