/*
 * Watches four line edits through an event filter and keeps what is typed in them a valid time of
 * day. A key press is checked before the edit receives it, and the finished text is clamped when
 * the key is released. interval() then turns the four texts into minutes.
 */
#include "access/ui/intervaltimeedits.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace vessar::access {

IntervalTimeEdits::IntervalTimeEdits(QLineEdit* startHour, QLineEdit* startMinute, QLineEdit* endHour,
                                     QLineEdit* endMinute, QObject* parent)
    : QObject(parent), m_startHour(startHour), m_startMinute(startMinute), m_endHour(endHour), m_endMinute(endMinute)
{
    for (QLineEdit* e : {m_startHour, m_startMinute, m_endHour, m_endMinute})
        e->installEventFilter(this);
    reset();
}

void IntervalTimeEdits::reset()
{
    m_startHour->setText(QStringLiteral("00"));
    m_startMinute->setText(QStringLiteral("00"));
    m_endHour->setText(QStringLiteral("24"));
    m_endMinute->setText(QStringLiteral("00"));
}

// Minutes are counted from the start of the day: 08 and 30 give 8 * 60 + 30 = 510, and the initial
// end of 24 and 00 gives 1440.
MinuteInterval IntervalTimeEdits::interval() const
{
    return {TimeEditValue(m_startHour->text()) * 60 + TimeEditValue(m_startMinute->text()),
            TimeEditValue(m_endHour->text()) * 60 + TimeEditValue(m_endMinute->text())};
}

bool IntervalTimeEdits::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease) {
        // By the release the press has already placed the cursor, so the selection stays and the
        // next digit replaces the old value.
        edit->selectAll();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return false; // moving about is no typing
        default:
            break;
        }
        // Keys that produce no text, such as Shift, are passed to the rule as a null character.
        const QChar ch = key->text().isEmpty() ? QChar() : key->text().at(0);
        // Returning true swallows the key press, so the edit never sees a refused character.
        if (!TimeEditAcceptsKey(ch, key->key() == Qt::Key_Backspace, int(edit->text().size()), edit->hasSelectedText()))
            return true;
    } else if (event->type() == QEvent::KeyRelease) {
        const TimeEdit which = edit == m_startHour ? TimeEdit::StartHour
            : edit == m_startMinute                ? TimeEdit::StartMinute
            : edit == m_endHour                    ? TimeEdit::EndHour
                                                   : TimeEdit::EndMinute;
        // At release the typed digit is already in the text, so the whole value can be checked,
        // not just the last key.
        const QString clamped = ClampTimeEdit(which, edit->text());
        // setText moves the cursor to the end, so it is called only when the value really changed.
        if (clamped != edit->text())
            edit->setText(clamped);
        // Whichever end edit was typed in, 24 forces the minutes to 00: 24 and 30 becomes 24 and
        // 00, so the end cannot pass 1440.
        if ((edit == m_endHour || edit == m_endMinute) && m_endHour->text() == QLatin1String("24"))
            m_endMinute->setText(QStringLiteral("00"));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vessar::access
