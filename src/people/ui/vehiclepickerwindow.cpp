/*
 * Fills a grid with the vehicles from the database and copies the picked one into the target grid.
 * A vehicle the target already holds is not added twice; its row is selected instead. fill() must
 * run before pick(), which reads the chosen vehicle from the grid cells alone.
 */
#include "people/ui/vehiclepickerwindow.h"

#include "people/ui/guardedchange.h"
#include "people/vehicles.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"

#include <QLineEdit>

namespace vessar::people {

VehiclePickerWindow::VehiclePickerWindow(QWidget* parent)
    : GridPickerWindow(QStringLiteral("TForm64"), QStringLiteral("Выбор автотранспорта"),
                       {QStringLiteral("Госномер"), QStringLiteral("Марка"), QStringLiteral("Модель"), QStringLiteral("Цвет"),
                        QStringLiteral("Тип ТС"), QStringLiteral("Примечание")},
                       parent)
{
}

void VehiclePickerWindow::fill()
{
    resetForFill();
    GuardedChange(this, QStringLiteral("Список автотранспорта не прочитан"), [&] {
        grid->BeginUpdate();
        // The id goes into a seventh cell, index 6, beyond the six titled columns; pick() reads it
        // there.
        for (const Vehicle& v : LoadVehicles(vessar::session::pFIBDatabase1()))
            grid->AddRow({v.plate, v.makeName, v.modelName, v.color, v.type, v.notes, QString::number(v.id)});
        grid->EndUpdate();
    });
    searchEdit->setFocus();
}

void VehiclePickerWindow::pick(int row)
{
    // Row 0 is the header, so data rows run from 1 to DataRowCount().
    if (row < 1 || row > grid->DataRowCount() || !target)
        return;
    const QString id = grid->Cells(6, row);
    int at = target->FindRow(5, id);
    if (at < 1) {
        const QString makeModel = (grid->Cells(1, row) + QLatin1Char(' ') + grid->Cells(2, row)).trimmed();
        // Make and model share one target column, which puts the id at index 5, where FindRow
        // looks for it.
        at = target->AddRow({grid->Cells(0, row), makeModel, grid->Cells(3, row), grid->Cells(4, row), grid->Cells(5, row), id});
    }
    target->SetRow(at);
    accept();
}

} // namespace vessar::people
