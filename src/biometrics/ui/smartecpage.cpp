/*
 * Lets the operator edit the register of fingerprint readers in a grid and saves it as a whole.
 * Adding, editing and deleting change only the cells, the marker and the row colour;
 * saveReaderRegister() collects the rows, writes them to the database, then updates the module
 * switch, refills the section and refreshes the tabs. The methods are static: they work on the
 * panel's page, and only the last OV9 choice is remembered outside it.
 */
#include "biometrics/ui/smartecpage.h"

#include "platform/db/operatorerror.h"
#include "biometrics/log.h"
#include "biometrics/readerdevice.h"
#include "biometrics/smartecreaders.h"
#include "biometrics/ui/readerdialog.h"
#include "biometrics/ui/readerloadwindow.h"
#include "biometrics/ui/readermodal.h"
#include "biometrics/ui/smartectabs.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/text/timeidsource.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace vessar::biometrics {

using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;

namespace {

// These numbers must agree with the cell order of ReaderGridRow, since whole rows go in through
// cells() and come out through fromCells(). Number 4 is not used here.
enum ReaderGridCol { ColId = 0, ColName = 1, ColIp = 2, ColPort = 3, ColMarker = 5, ColMode = 6, ColOv9 = 7 };

const QColor kReaderChanged(230, 230, 230);
const QColor kReaderDeleted(255, 206, 206);

ModulesSectionPanel::Page& smartecPage(ModulesSectionPanel& panel) { return panel.pages[static_cast<int>(ModulePage::Smartec)]; }

// The OV9 box of the reader dialog keeps its state from one dialog to the next.
bool& lastOv9()
{
    static bool on = false;
    return on;
}

QPushButton* addReaderButton(ModulesSectionPanel::Page& p, const QString& text, const char* name, int at)
{
    auto* b = new QPushButton(text, p.widget);
    b->setObjectName(QLatin1String(name));
    // Inserting at 0 to 3 in turn puts the four buttons in that order, ahead of what the row
    // already holds.
    p.buttonRow->insertWidget(at, b);
    return b;
}

} // namespace

void SmartecPage::build(ModulesSectionPanel& panel)
{
    ModulesSectionPanel::Page& p = smartecPage(panel);
    p.saveButton->setObjectName(QStringLiteral("AdvGlowButton185"));
    p.grid->SetColWidth(ColName, 280);
    p.grid->SetColWidth(ColIp, 140);
    auto* add = addReaderButton(p, QStringLiteral("Добавить считыватель"), "AdvGlowButton182", 0);
    auto* edit = addReaderButton(p, QStringLiteral("Редактировать"), "AdvGlowButton183", 1);
    auto* del = addReaderButton(p, QStringLiteral("Удалить считыватель"), "AdvGlowButton184", 2);
    auto* load = addReaderButton(p, QStringLiteral("Загрузить данные в считыватель"), "AdvGlowButton187", 3);
    QObject::connect(add, &QPushButton::clicked, &panel, [&panel] { onAddReader(panel); });
    QObject::connect(edit, &QPushButton::clicked, &panel, [&panel] { onEditReader(panel); });
    QObject::connect(del, &QPushButton::clicked, &panel, [&panel] { onDeleteReader(panel); });
    QObject::connect(load, &QPushButton::clicked, &panel, [&panel] { onLoadReader(panel); });
    // Row 0 is the heading, so a double click there opens nothing. The clicked number serves only
    // for this test; onEditReader() takes the grid's current row.
    QObject::connect(p.grid, &vessar::ui::StringGrid::cellDoubleClicked, &panel, [&panel](int, int row) {
        if (row >= 1)
            onEditReader(panel);
    });
}

void SmartecPage::onAddReader(ModulesSectionPanel& panel)
{
    vessar::ui::StringGrid* grid = smartecPage(panel).grid;
    ReaderDialog dialog(&panel);
    dialog.ov9Box->setChecked(lastOv9());
    dialog.prepareAdd(grid->RowCount());
    // Address and port are compared together as text: the same address with port 4370 in the grid
    // and 4371 in the dialog is no duplicate.
    dialog.isDuplicate = [grid](const QString& ip, const QString& port) {
        for (int r = 1; r <= grid->DataRowCount(); ++r)
            if (grid->Cells(ColIp, r) == ip && grid->Cells(ColPort, r) == port)
                return true;
        return false;
    };
    const int result = RunReaderDialog(dialog);
    // Kept even when the dialog is cancelled, so the next added reader starts with the box as it
    // was last left.
    lastOv9() = dialog.ov9();
    if (result != QDialog::Accepted)
        return;
    // The id is made here, before any database write, and the marker n sets the row apart from
    // those already stored.
    const int row = grid->AddRow(ReaderGridRow{vessar::text::MakeTimeId(), dialog.name(), dialog.ip(), QString::number(dialog.port()),
                                               QStringLiteral("n"), QString::number(dialog.readingMode()),
                                               dialog.ov9() ? QStringLiteral("1") : QStringLiteral("0")}
                                     .cells());
    grid->SetRowColor(row, kReaderChanged);
}

void SmartecPage::onEditReader(ModulesSectionPanel& panel)
{
    vessar::ui::StringGrid* grid = smartecPage(panel).grid;
    const int row = grid->Row();
    if (row < 1 || grid->Cells(ColMarker, row) == QLatin1String("d"))
        return;
    ReaderDialog dialog(&panel);
    dialog.prepareEdit(grid->Cells(ColName, row), grid->Cells(ColIp, row), grid->Cells(ColPort, row), grid->Cells(ColMode, row),
                       grid->Cells(ColOv9, row));
    const int result = RunReaderDialog(dialog);
    lastOv9() = dialog.ov9();
    if (result != QDialog::Accepted)
        return;
    grid->SetCells(ColName, row, dialog.name());
    grid->SetCells(ColIp, row, dialog.ip());
    grid->SetCells(ColPort, row, QString::number(dialog.port()));
    grid->SetCells(ColMode, row, QString::number(dialog.readingMode()));
    grid->SetCells(ColOv9, row, dialog.ov9() ? QStringLiteral("1") : QStringLiteral("0"));
    // Only an unmarked row becomes e. A row added since the last save keeps n, so it still counts
    // as new when it is saved.
    if (grid->Cells(ColMarker, row).isEmpty())
        grid->SetCells(ColMarker, row, QStringLiteral("e"));
    grid->SetRowColor(row, kReaderChanged);
}

void SmartecPage::onDeleteReader(ModulesSectionPanel& panel)
{
    vessar::ui::StringGrid* grid = smartecPage(panel).grid;
    const int row = grid->Row();
    if (row < 1)
        return;
    // Replaces an earlier n or e. The row stays in the grid and is handed to the save with the
    // rest.
    grid->SetCells(ColMarker, row, QStringLiteral("d"));
    grid->SetRowColor(row, kReaderDeleted);
}

void SmartecPage::onLoadReader(ModulesSectionPanel& panel)
{
    vessar::ui::StringGrid* grid = smartecPage(panel).grid;
    const int row = grid->Row();
    if (row < 1 || grid->Cells(ColMarker, row) == QLatin1String("d"))
        return;
    ReaderLoadWindow window(&panel);
    // The cells are taken as they stand in the grid, so prepare() receives changes that are not
    // yet saved too.
    if (!window.prepare(ReaderGridRow::fromCells(grid->RowCells(row))))
        return;
    RunReaderDialog(window);
}

void SmartecPage::saveReaderRegister(ModulesSectionPanel& panel)
{
    ModulesSectionPanel::Page& p = smartecPage(panel);
    QVector<ReaderGridRow> rows;
    for (int r = 1; r <= p.grid->DataRowCount(); ++r)
        rows << ReaderGridRow::fromCells(p.grid->RowCells(r));
    const bool on = p.switchBox->isChecked();
    try {
        SaveReaderRegister(vessar::session::pFIBDatabase1(), on, rows);
    } catch (const vessar::db::DbError& e) {
        // Nothing was written: the markers stay, so the operator can save again.
        qCWarning(lcBiometrics) << "reader register not saved:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Изменения не сохранены")), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
        return;
    }
    // Reached only after the register was written. The switch must be set before
    // ShowSmartecTabs(), which reads the module state of the same workstation.
    vessar::integration::SetModuleSwitch(vessar::session::state().workstation(), ModulePage::Smartec, on);
    p.unsaved = false;
    // The save has already succeeded, so a database error during the refill is only logged and the
    // operator still gets the success message.
    try {
        panel.FillModulesSection(panel.pager->currentIndex());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcBiometrics) << "reader register not read again:" << e.message();
    }
    ShowSmartecTabs(&panel);
    vessar::ui::message(QStringLiteral("Изменения успешно сохранены."), QStringLiteral("Выполнено"));
}

} // namespace vessar::biometrics
