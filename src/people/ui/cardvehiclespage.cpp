/*
 * Shows a person's vehicles in a grid that is also the working copy of the bindings. Loading fills
 * it from the database, unbinding only removes a row, and vehicleIds reads the remaining ids back
 * for the save. Binding is left to whoever handles bindRequested.
 */
#include "people/ui/cardvehiclespage.h"

#include "people/personcard.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::people {

CardVehiclesPage::CardVehiclesPage(QWidget* parent)
    : QWidget(parent)
{
    QWidget* page = this;
    auto* v = new QVBoxLayout(page);
    vehicles = new vessar::ui::StringGrid(page);
    vehicles->setObjectName(QStringLiteral("AdvStringGrid23"));
    vehicles->SetHeaders({QStringLiteral("Госномер"), QStringLiteral("Марка, модель"), QStringLiteral("Цвет"),
                          QStringLiteral("Тип ТС"), QStringLiteral("Примечание"), QStringLiteral("id")});
    // Column 5 carries the ids. The header order, the AddRow call in load and the index in
    // vehicleIds must agree, or the save would get another column's text.
    vehicles->setColumnHidden(5, true);
    auto* bar = new QHBoxLayout;
    auto* bind = new QToolButton(page);
    bind->setObjectName(QStringLiteral("AdvToolBarButton85"));
    bind->setText(QStringLiteral("Закрепить"));
    bind->setToolTip(QStringLiteral("Закрепить автотранспорт за пользователем"));
    auto* unbind = new QToolButton(page);
    unbind->setObjectName(QStringLiteral("AdvToolBarButton86"));
    unbind->setText(QStringLiteral("Открепить"));
    unbind->setToolTip(QStringLiteral("Открепить выбранный автотранспорт от пользователя"));
    bar->addWidget(bind);
    bar->addWidget(unbind);
    bar->addStretch(1);
    v->addLayout(bar);
    v->addWidget(vehicles, 1);
    connect(bind, &QToolButton::clicked, this, &CardVehiclesPage::bindRequested);
    connect(unbind, &QToolButton::clicked, this, &CardVehiclesPage::unbindSelected);
}

void CardVehiclesPage::load(const QString& personId)
{
    vehicles->Clear();
    for (const VehicleRow& v : ReadPersonVehicles(vessar::session::pFIBDatabase1(), personId))
        vehicles->AddRow({v.number, v.model, v.color, v.type, v.note, v.id});
}

void CardVehiclesPage::clear()
{
    vehicles->Clear();
}

void CardVehiclesPage::unbindSelected()
{
    const int row = vehicles->Row();
    // Data rows run from 1 to DataRowCount(): with three vehicles rows 1 to 3 can be removed,
    // while 0 or 4 is ignored.
    if (row >= 1 && row <= vehicles->DataRowCount())
        vehicles->RemoveRows(row);
}

QStringList CardVehiclesPage::vehicleIds() const
{
    // The ids follow the grid's row order, and an empty grid gives an empty list.
    QStringList ids;
    for (int r = 1; r <= vehicles->DataRowCount(); ++r)
        ids << vehicles->Cells(5, r);
    return ids;
}

} // namespace vessar::people
