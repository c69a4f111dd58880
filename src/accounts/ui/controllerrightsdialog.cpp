/*
 * Shows a row of six check boxes per controller and turns the ticks into a text of rights records.
 * The caller sets rightsLogin and forNewAccount before fill reads the data; fill empties
 * resultText and onApply writes it, so closing the window without applying leaves it empty. The
 * first right, "Видимый", governs its row: without it the other five are greyed and guarded
 * against toggling. A header click stores its column in m_popupColumn, which the menu actions then
 * work on.
 */
#include "accounts/ui/controllerrightsdialog.h"

#include "platform/ui/grid.h"
#include "accounts/operatoraccounts.h"
#include "accounts/accountactions.h"
#include "session/dbconnections.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace vessar::session;

using vessar::ui::StringGrid;

namespace vessar::accounts {

ControllerRightsDialog::ControllerRightsDialog(QWidget* parent) : PickerDialog(parent)
{
    setObjectName(QStringLiteral("Form83"));
    setWindowTitle(QStringLiteral("Настройка прав"));

    rightsGrid = new StringGrid(this);
    rightsGrid->setObjectName(QStringLiteral("advStringGrid3"));
    rightsGrid->SetHeaders(QStringList{QStringLiteral("Контроллер")} + DeviceRightTexts()
                           + QStringList{QStringLiteral("id")});
    rightsGrid->HideColumn(ColId);
    rightsGrid->SetColWidth(ColName, 240);
    // The sum of the column widths sizes the window at the end, so the rights columns start out in
    // view.
    int width = 240;
    for (int c = ColFirstRight; c <= ColLastRight; ++c) {
        const int w = rightsGrid->fontMetrics().horizontalAdvance(rightsGrid->Header(c)) + 24;
        rightsGrid->SetColWidth(c, w);
        width += w;
    }
    rightsGrid->SetStretchLastColumn(false);
    // A right other than "Видимый" may be changed only while the controller is visible.
    rightsGrid->SetCheckBoxGuard(
        [this](int col, int row) { return col == ColFirstRight || rightsGrid->GetCheckBoxState(ColFirstRight, row); });
    connect(rightsGrid, &StringGrid::checkBoxToggled, this, [this](int col, int row, bool) {
        if (col == ColFirstRight)
            paintRow(row);
    });
    connect(rightsGrid, &StringGrid::headerClicked, this, &ControllerRightsDialog::onHeaderClicked);

    columnMenu = new QMenu(this);
    columnMenu->setObjectName(QStringLiteral("PopupMenu1"));
    checkAllAction = columnMenu->addAction(QStringLiteral("Отметить все"));
    uncheckAllAction = columnMenu->addAction(QStringLiteral("Снять все отметки"));
    connect(checkAllAction, &QAction::triggered, this, &ControllerRightsDialog::onCheckAll);
    connect(uncheckAllAction, &QAction::triggered, this, &ControllerRightsDialog::onUncheckAll);

    applyButton = new QPushButton(QStringLiteral("Применить"), this);
    applyButton->setObjectName(QStringLiteral("ApplyButton"));
    connect(applyButton, &QPushButton::clicked, this, &ControllerRightsDialog::onApply);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(applyButton);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(rightsGrid, 1);
    lay->addLayout(bottom);
    resize(width + 60, 460);
}

void ControllerRightsDialog::fill()
{
    resultText.clear();
    m_popupColumn = -1;
    // A new account has nothing stored to look up; with an empty list DeviceRightsOf yields full
    // rights, so its boxes start ticked.
    const QVector<DeviceRights> stored
        = forNewAccount ? QVector<DeviceRights>() : LoadAccountDeviceRights(pFIBDatabase1(), rightsLogin);
    const QVector<ControllerItem> controllers = LoadControllerItems(pFIBDatabase1());

    rightsGrid->BeginUpdate();
    rightsGrid->Clear();
    for (const ControllerItem& c : controllers) {
        // The six blanks hold the places of the boxes, so that the id lands in hidden column 7,
        // where onApply reads it back.
        const int row = rightsGrid->AddRow({c.name, {}, {}, {}, {}, {}, {}, c.id});
        const quint16 word = DeviceRightsOf(stored, c.id);
        // Bit k of the word belongs to column 1 + k: a word of 5 (binary 000101) ticks columns 1
        // and 3.
        for (int k = 0; k < 6; ++k)
            rightsGrid->AddCheckBox(ColFirstRight + k, row, (word >> k) & 1);
        paintRow(row);
    }
    rightsGrid->EndUpdate();
    // Row 0 is the header, so the first controller is row 1; with no controllers no row is
    // selected.
    rightsGrid->SetRow(rightsGrid->DataRowCount() > 0 ? 1 : -1);
}

// Changes colours only: the ticks of a greyed row stay as they are, and onApply still writes them
// into the word.
void ControllerRightsDialog::paintRow(int row)
{
    const bool visible = rightsGrid->GetCheckBoxState(ColFirstRight, row);
    const QColor muted = visible ? QColor() : QColor(Qt::gray);
    for (int c = ColFirstRight + 1; c <= ColLastRight; ++c)
        rightsGrid->SetCellColor(c, row, visible ? QColor() : QColor(0xF0, 0xF0, 0xF0));
    rightsGrid->SetCellFontColor(ColName, row, muted);
}

void ControllerRightsDialog::onHeaderClicked(int col)
{
    if (col < ColFirstRight || col > ColLastRight)
        return;
    m_popupColumn = col;
    columnMenu->popup(QCursor::pos());
}

void ControllerRightsDialog::setColumn(bool state)
{
    if (m_popupColumn < ColFirstRight || m_popupColumn > ColLastRight)
        return;
    for (int row = 1; row < rightsGrid->RowCount(); ++row)
        rightsGrid->SetCheckBoxState(m_popupColumn, row, state);
    // The colours depend on the first right alone, so a change of another column needs no
    // repainting.
    if (m_popupColumn == ColFirstRight)
        for (int row = 1; row < rightsGrid->RowCount(); ++row)
            paintRow(row);
}

void ControllerRightsDialog::onCheckAll() { setColumn(true); }

void ControllerRightsDialog::onUncheckAll() { setColumn(false); }

void ControllerRightsDialog::onApply()
{
    QString text;
    for (int row = 1; row < rightsGrid->RowCount(); ++row) {
        quint16 word = 0;
        // The reverse of the loop in fill: ticks in columns 1 and 2 give 1 + 2 = 3, written after
        // the 12 digits of the id as "0003", 16 characters in all.
        for (int k = 0; k < 6; ++k)
            if (rightsGrid->GetCheckBoxState(ColFirstRight + k, row))
                word |= quint16(1u << k);
        const QString id = rightsGrid->Cells(ColId, row).toUpper();
        // A record holds the id as 6 bytes: an id that is not 12 hexadecimal digits cannot be stored.
        static const QRegularExpression idForm(QStringLiteral("^[0-9A-F]{12}$"));
        // A controller with full rights gets no record, which agrees with fill showing full rights
        // where nothing is stored.
        if (word != kAllDeviceRights && idForm.match(id).hasMatch())
            text += id
                + QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    }
    resultText = text;
    accept();
}

} // namespace vessar::accounts
