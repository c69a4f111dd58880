/*
 * Shows the pickable access schemes in a grid and lets the user tick some of them. The constructor
 * loads the schemes and adds one grid row per scheme in the same order, so grid row r always
 * stands for m_schemes[r - 1]. Ticks live only in the grid's check boxes until onPick gathers
 * them. It accepts the dialog only if the ticked schemes share no controllers, and the caller then
 * reads picked().
 */
#include "access/ui/schemepickerdialog.h"

#include "access/ui/guardedaction.h"
#include "access/ui/panelparts.h"
#include "platform/ui/grid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::access {

namespace {

QColor stateColor(PickState state)
{
    switch (state) {
    case PickState::Held: return QColor(239, 238, 237);
    case PickState::Conflicting: return QColor(255, 193, 193);
    case PickState::Free: break;
    }
    return QColor(Qt::white);
}

// Puts a comma after every id, the last one too: "4" and "7" give "4,7,", and an empty list gives
// an empty string.
QString idList(const QStringList& ids)
{
    QString t;
    for (const QString& id : ids)
        t += id + QLatin1Char(',');
    return t;
}

} // namespace

SchemePickerDialog::SchemePickerDialog(const QVector<qint64>& heldIds, const QString& restricted, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm42"));
    setWindowTitle(QStringLiteral("Выбор схем доступа"));
    resize(800, 500);
    grid = Named(new ui::StringGrid(this), "AdvStringGrid37");
    grid->SetColCount(5);
    grid->SetHeaders({QString(), QStringLiteral("схема доступа"), QStringLiteral("Контроллеры"), QStringLiteral("id"), QString()});
    grid->HideColumn(3);
    grid->HideColumn(4);
    grid->SetColWidth(0, 30);
    grid->SetColWidth(1, 220);
    grid->SetStretchLastColumn(true);
    auto* pick = Named(new QPushButton(QStringLiteral("Выбрать"), this), "AdvGlowButton1");
    auto* cancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "AdvGlowButton2");
    auto* all = Named(new QPushButton(QStringLiteral("✓"), this), "AdvGlowButton61");
    all->setToolTip(QStringLiteral("Отметить все"));
    auto* none = Named(new QPushButton(QStringLiteral("✗"), this), "AdvGlowButton62");
    none->setToolTip(QStringLiteral("Снять все отметки"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    buttons->addWidget(pick);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    // If the read fails, m_schemes stays empty and the loop below adds no rows, so the window
    // opens with an empty grid.
    RunGuarded(this, QStringLiteral("Список схем доступа не прочитан"), [&] { m_schemes = LoadPickableSchemes(MainDb(), heldIds, restricted); });
    grid->BeginUpdate();
    for (const PickableScheme& p : m_schemes) {
        const int row = grid->AddRow({QString(), p.name, p.controllerNames.join(QStringLiteral(", ")), QString::number(p.id),
                                      idList(p.controllerIds)});
        // Only free schemes get a check box. The double click and onTickAll both test for the box,
        // so held and conflicting rows cannot be ticked through them.
        if (p.state == PickState::Free)
            grid->AddCheckBox(0, row, false);
        grid->SetRowColor(row, stateColor(p.state));
    }
    grid->EndUpdate();

    // Double-clicking the name toggles the tick; row 0 is the header, hence the row >= 1 test.
    connect(grid, &ui::StringGrid::cellDoubleClicked, this, [this](int col, int row) {
        if (col == 1 && row >= 1 && grid->HasCheckBox(0, row))
            grid->SetCheckBoxState(0, row, !grid->GetCheckBoxState(0, row));
    });
    connect(all, &QPushButton::clicked, this, [this] { onTickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { onTickAll(false); });
    connect(pick, &QPushButton::clicked, this, &SchemePickerDialog::onPick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SchemePickerDialog::onTickAll(bool on)
{
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (grid->HasCheckBox(0, r))
            grid->SetCheckBoxState(0, r, on);
}

// Free schemes may still clash with one another, which the load cannot know before the user ticks
// them, so the overlap is tested here. On a clash the dialog stays open with its ticks and
// m_picked is left untouched; it is set only just before accept().
void SchemePickerDialog::onPick()
{
    QVector<PickableScheme> ticked;
    QVector<QStringList> controllers;
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (grid->GetCheckBoxState(0, r)) {
            // Data rows start at 1 and the vector at 0: row 3 is m_schemes[2]. Sorting or
            // filtering the grid alone would break this.
            ticked.append(m_schemes[r - 1]);
            controllers.append(m_schemes[r - 1].controllerIds);
        }
    if (PickedSchemesOverlap(controllers)) {
        ShowError(this, QStringLiteral("Пересечение схем доступа"));
        return;
    }
    m_picked = ticked;
    accept();
}

QStringList PickedSchemeLine(const PickableScheme& scheme)
{
    return {scheme.name, QStringLiteral("[****] всегда"), QString(), QString(), QString::number(scheme.id)};
}

} // namespace vessar::access
