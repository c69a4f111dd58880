/*
 * Builds a search bar over a grid and leaves the meaning of a picked row to subclasses through
 * pick. Typing restarts a single-shot timer, whose end searches from the top; the two buttons
 * search on from the remembered match. GridSearchCars does the work and returns the new place,
 * which search stores for the next call. A subclass calls resetForFill before it loads rows.
 */
#include "people/ui/gridpickerwindow.h"

#include "people/ui/gridsearch.h"
#include "platform/ui/grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::people {

GridPickerWindow::GridPickerWindow(const QString& objectName, const QString& caption, const QStringList& headers,
                                   QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(880, 540);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit47"));
    bar->addWidget(searchEdit, 1);
    previousButton = new QToolButton(this);
    previousButton->setText(QStringLiteral("◀"));
    previousButton->setToolTip(QStringLiteral("Найти предыдущее вхождение"));
    nextButton = new QToolButton(this);
    nextButton->setText(QStringLiteral("▶"));
    nextButton->setToolTip(QStringLiteral("Найти следующее вхождение"));
    bar->addWidget(previousButton);
    bar->addWidget(nextButton);
    layout->addLayout(bar);
    grid = new vessar::ui::StringGrid(this);
    grid->setObjectName(QStringLiteral("AdvStringGrid5"));
    grid->SetColCount(7);
    grid->SetHeaders(headers);
    grid->HideColumn(6);
    for (int c : {1, 4, 5})
        grid->SetColWidth(c, 170);
    grid->SetStretchLastColumn(true);
    layout->addWidget(grid, 1);
    searchTimer = new QTimer(this);
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(500);

    // textEdited comes from the user's typing only, so clearing the field in code starts no
    // search. Each key restarts the interval, and one search runs after the last of them.
    connect(searchEdit, &QLineEdit::textEdited, searchTimer, qOverload<>(&QTimer::start));
    // textChanged also reports changes made in code, so resetForFill disables the buttons through
    // this handler when it empties a filled field.
    connect(searchEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) {
            nextButton->setEnabled(false);
            previousButton->setEnabled(false);
        }
    });
    connect(searchTimer, &QTimer::timeout, this, &GridPickerWindow::searchFromTop);
    connect(nextButton, &QToolButton::clicked, this, [this] { search(int(GridSearchKind::Next)); });
    connect(previousButton, &QToolButton::clicked, this, [this] { search(int(GridSearchKind::Previous)); });
    connect(grid, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) { pick(row); });
}

void GridPickerWindow::searchFromTop()
{
    m_hitCol = m_hitRow = -1;
    search(int(GridSearchKind::First));
}

void GridPickerWindow::search(int kind)
{
    // A miss comes back as {-1, -1} and is stored too. So after "next" has passed the last match,
    // pressing it again starts from the first row, and "previous" likewise starts again from the
    // last.
    const GridSearchPlace hit = GridSearchCars(grid, searchEdit, nextButton, previousButton, {m_hitCol, m_hitRow},
                                               GridSearchKind(kind));
    m_hitCol = hit.col;
    m_hitRow = hit.row;
}

void GridPickerWindow::resetForFill()
{
    // The remembered place is left alone: the first search after the fill starts from the top
    // whatever it holds.
    searchEdit->clear();
    grid->Clear();
    grid->ClearSortIndicator();
}

} // namespace vessar::people
