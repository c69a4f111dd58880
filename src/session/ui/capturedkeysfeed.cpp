/*
 * Fills the key batch grid and its count label from the link's signals. A capture start empties
 * the grid, each new key adds a row, and the label is rewritten after either change and at a
 * capture stop.
 */
#include "session/ui/capturedkeysfeed.h"

#include "platform/ui/grid.h"
#include "session/eventlink.h"

#include <QLabel>

namespace vessar::session {

bool AppendCapturedKey(vessar::ui::StringGrid& grid, const QString& key, const QDateTime& now)
{
    // Row 0 is the header, so a match there does not make the key a duplicate.
    if (key.isEmpty() || grid.FindRow(2, key) >= 1)
        return false;
    const int row = grid.AddRow();
    grid.AddCheckBox(0, row, false);
    grid.SetCells(1, row, now.toString(QStringLiteral("dd.MM.yyyy H:mm")));
    grid.SetCells(2, row, key);
    return true;
}

QString CapturedKeysLabelText(const vessar::ui::StringGrid& grid)
{
    // RowCount includes the header: 4 rows give "из 3".
    return QStringLiteral("Выбрано ключей 0 из ") + QString::number(grid.RowCount() - 1);
}

CapturedKeysFeed::CapturedKeysFeed(EventLink* link, vessar::ui::StringGrid* grid, QLabel* label, QObject* parent)
    : QObject(parent), m_grid(grid), m_label(label)
{
    connect(link, &EventLink::captureStarted, this, &CapturedKeysFeed::onCaptureStarted);
    connect(link, &EventLink::captureStopped, this, &CapturedKeysFeed::onCaptureStopped);
    connect(link, &EventLink::keyCaptured, this, &CapturedKeysFeed::onKeyCaptured);
}

void CapturedKeysFeed::onCaptureStarted()
{
    if (m_grid)
        m_grid->Clear();
    updateLabel();
}

void CapturedKeysFeed::onCaptureStopped()
{
    if (m_grid)
        m_grid->viewport()->update();
    updateLabel();
}

void CapturedKeysFeed::onKeyCaptured(const QString& key)
{
    if (m_grid && AppendCapturedKey(*m_grid, key, QDateTime::currentDateTime()))
        updateLabel();
}

void CapturedKeysFeed::updateLabel()
{
    // Both are QPointers and turn null when their widget is destroyed, so late signals do no harm.
    if (m_grid && m_label)
        m_label->setText(CapturedKeysLabelText(*m_grid));
}

} // namespace vessar::session
