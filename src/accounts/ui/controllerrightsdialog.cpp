#include "accounts/ui/controllerrightsdialog.h"

#include "platform/ui/grid.h"
#include "accounts/operatoraccounts.h"
#include "accounts/accountactions.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "accounts/ui/pickerwindow.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace vessar::session;

using vessar::ui::StringGrid;

ControllerRightsDialog::ControllerRightsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form83"));
    setWindowTitle(QStringLiteral("Настройка прав"));

    advStringGrid3 = new StringGrid(this);
    advStringGrid3->setObjectName(QStringLiteral("advStringGrid3"));
    advStringGrid3->SetHeaders(QStringList{QStringLiteral("Контроллер")} + DeviceRightTexts()
                               + QStringList{QStringLiteral("id")});
    advStringGrid3->HideColumn(ColId);
    advStringGrid3->SetColWidth(ColName, 240);
    int width = 240;
    for (int c = ColFirstRight; c <= ColLastRight; ++c) {
        const int w = advStringGrid3->fontMetrics().horizontalAdvance(advStringGrid3->Header(c)) + 24;
        advStringGrid3->SetColWidth(c, w);
        width += w;
    }
    advStringGrid3->SetStretchLastColumn(false);
    // A right other than "Видимый" may be changed only while the controller is visible.
    advStringGrid3->SetCheckBoxGuard([this](int col, int row) {
        return col == ColFirstRight || advStringGrid3->GetCheckBoxState(ColFirstRight, row);
    });
    connect(advStringGrid3, &StringGrid::checkBoxToggled, this, [this](int col, int row, bool) {
        if (col == ColFirstRight)
            paintRow(row);
    });
    connect(advStringGrid3, &StringGrid::headerClicked, this, &ControllerRightsDialog::advStringGrid3HeaderClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CheckAllItem = PopupMenu1->addAction(QStringLiteral("Отметить все"));
    UncheckAllItem = PopupMenu1->addAction(QStringLiteral("Снять все отметки"));
    connect(CheckAllItem, &QAction::triggered, this, &ControllerRightsDialog::CheckAllItemClick);
    connect(UncheckAllItem, &QAction::triggered, this, &ControllerRightsDialog::UncheckAllItemClick);

    ApplyButton = new QPushButton(QStringLiteral("Применить"), this);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    connect(ApplyButton, &QPushButton::clicked, this, &ControllerRightsDialog::ApplyClick);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ApplyButton);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(advStringGrid3, 1);
    lay->addLayout(bottom);
    resize(width + 60, 460);
}

ControllerRightsDialog* ControllerRightsDialog::instance(QWidget* owner) { return SinglePickerWindow<ControllerRightsDialog>(owner); }

void ControllerRightsDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FillPickerOnShow(this, e);
}

void ControllerRightsDialog::FormShow()
{
    ResultText.clear();
    m_popupColumn = -1;
    QVector<DeviceRights> stored;
    if (!ForNewAccount) {
        const QVariant blob = DbScalar(pFIBDatabase1(), QStringLiteral("SELECT u_dvsr FROM fb_uzp WHERE u_login=:login"),
                                       {{QStringLiteral("login"), RightsLogin}});
        // Records are read whole (8 bytes each), so an id is never matched across two records.
        stored = DecodeDeviceRights(blob.toByteArray());
    }
    const QVector<ControllerItem> controllers = LoadControllerItems(pFIBDatabase1());

    advStringGrid3->BeginUpdate();
    advStringGrid3->Clear();
    for (const ControllerItem& c : controllers) {
        const int row = advStringGrid3->AddRow({c.name, {}, {}, {}, {}, {}, {}, c.id});
        const quint16 word = DeviceRightsOf(stored, c.id);
        for (int k = 0; k < 6; ++k)
            advStringGrid3->AddCheckBox(ColFirstRight + k, row, (word >> k) & 1);
        paintRow(row);
    }
    advStringGrid3->EndUpdate();
    advStringGrid3->SetRow(advStringGrid3->DataRowCount() > 0 ? 1 : -1);
}

void ControllerRightsDialog::paintRow(int row)
{
    const bool visible = advStringGrid3->GetCheckBoxState(ColFirstRight, row);
    const QColor muted = visible ? QColor() : QColor(Qt::gray);
    for (int c = ColFirstRight + 1; c <= ColLastRight; ++c)
        advStringGrid3->SetCellColor(c, row, visible ? QColor() : QColor(0xF0, 0xF0, 0xF0));
    advStringGrid3->SetCellFontColor(ColName, row, muted);
}

void ControllerRightsDialog::advStringGrid3HeaderClick(int col)
{
    if (col < ColFirstRight || col > ColLastRight)
        return;
    m_popupColumn = col;
    PopupMenu1->popup(QCursor::pos());
}

void ControllerRightsDialog::setColumn(bool state)
{
    if (m_popupColumn < ColFirstRight || m_popupColumn > ColLastRight)
        return;
    for (int row = 1; row < advStringGrid3->RowCount(); ++row)
        advStringGrid3->SetCheckBoxState(m_popupColumn, row, state);
    if (m_popupColumn == ColFirstRight)
        for (int row = 1; row < advStringGrid3->RowCount(); ++row)
            paintRow(row);
}

void ControllerRightsDialog::CheckAllItemClick() { setColumn(true); }

void ControllerRightsDialog::UncheckAllItemClick() { setColumn(false); }

void ControllerRightsDialog::ApplyClick()
{
    QString text;
    for (int row = 1; row < advStringGrid3->RowCount(); ++row) {
        quint16 word = 0;
        for (int k = 0; k < 6; ++k)
            if (advStringGrid3->GetCheckBoxState(ColFirstRight + k, row))
                word |= quint16(1u << k);
        const QString id = advStringGrid3->Cells(ColId, row).toUpper();
        // A record holds the id as 6 bytes: an id that is not 12 hexadecimal digits cannot be stored.
        static const QRegularExpression idForm(QStringLiteral("^[0-9A-F]{12}$"));
        if (word != kAllDeviceRights && idForm.match(id).hasMatch())
            text += id
                + QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    }
    ResultText = text;
    accept();
}
