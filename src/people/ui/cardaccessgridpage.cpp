/*
 * Holds the grid of a person's keys and accesses and tells whether it was edited. Once the grid
 * has been filled, keepDigest() stores a digest of its rows in a hidden edit, and edited()
 * computes it again and compares. Both go through rows(), the same reading the save uses, so a
 * change that rows() doesn't pick up is not noticed.
 */
#include "people/ui/cardaccessgridpage.h"

#include "people/ui/cardpagewidgets.h"
#include "platform/ui/grid.h"
#include "session/sessionstate.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace vessar::people {

CardAccessGridPage::CardAccessGridPage(QWidget* parent)
    : QWidget(parent)
{
    QWidget* page = this;
    auto* v = new QVBoxLayout(page);
    accessGrid = new vessar::ui::StringGrid(page);
    accessGrid->setObjectName(QStringLiteral("AdvStringGrid36"));
    // Hidden: 4 the scheme lines, 5 the lines as loaded, 6 and 7 the key and control key numbers.
    accessGrid->SetHeaders({QStringLiteral("№"), QStringLiteral("Ключ"), QStringLiteral("Контрольный ключ"),
                            QStringLiteral("СД"), QString(), QString(), QString(), QString()});
    for (int c = 4; c <= 7; ++c)
        accessGrid->HideColumn(c);
    accessDigest = CardHiddenEdit(page, "Edit117");
    v->addWidget(accessGrid, 1);
}

AccessGrid CardAccessGridPage::rows() const
{
    AccessGrid g;
    // The years are dynamic properties of the grid widget, not cells; a property that was not set
    // reads as 0.
    g.year1 = accessGrid->property("year1").toInt();
    g.year2 = accessGrid->property("year2").toInt();
    g.wiegandView = vessar::session::state().workstation().WiegandKeyView;
    // Column 0 is left out, and the hidden columns 4 to 7 are included. The italic state of the
    // key cell is data too, so restyling column 1 changes what is read.
    for (int r = 1; r <= accessGrid->DataRowCount(); ++r)
        g.rows.push_back({accessGrid->Cells(1, r), accessGrid->Cells(2, r), accessGrid->Cells(3, r), accessGrid->Cells(4, r),
                          accessGrid->Cells(5, r), accessGrid->CellItalic(1, r), accessGrid->Cells(6, r),
                          accessGrid->Cells(7, r)});
    return g;
}

void CardAccessGridPage::keepDigest()
{
    accessDigest->setText(AccessGridDigest(rows()));
}

bool CardAccessGridPage::edited() const
{
    return AccessGridDigest(rows()) != accessDigest->text();
}

void CardAccessGridPage::clearForNewPerson()
{
    accessGrid->Clear();
    accessDigest->clear();
    // The access page's scheme side waits for the new card's first access.
    if (auto* schemes = findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid37"))) {
        schemes->Clear();
        schemes->setEnabled(false);
    }
    for (const char* name : {"AdvToolBarButton91", "AdvToolBarButton92", "AdvToolBarButton94"})
        if (auto* b = findChild<QWidget*>(QLatin1String(name)))
            b->setEnabled(false);
    for (const char* name : {"AdvToolBarButton91", "AdvToolBarButton92"}) // their hints name the access
        if (auto* b = findChild<QWidget*>(QLatin1String(name)))
            b->setToolTip(QString());
}

} // namespace vessar::people
