/*
 * Splits twelve hexadecimal digits over six small line edits and joins them again without
 * separators. The widget is the event filter of its own fields, so a key press is judged here
 * before the field sees it; setText and clear write to the fields directly and skip that check.
 */
#include "devices/ui/macaddressedit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace vessar::devices {

MacAddressEdit::MacAddressEdit(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            lay->addWidget(new QLabel(QStringLiteral(":"), this));
        fields[i] = new QLineEdit(this);
        fields[i]->setProperty("tag", i + 1);
        fields[i]->setMaxLength(2);
        fields[i]->setFixedWidth(fields[i]->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 14);
        fields[i]->setAlignment(Qt::AlignCenter);
        fields[i]->installEventFilter(this);
        lay->addWidget(fields[i]);
    }
    lay->addStretch(1);
}

int MacAddressEdit::indexOf(QObject* o) const
{
    for (int i = 0; i < 6; ++i)
        if (fields[i] == o)
            return i;
    return -1;
}

QString MacAddressEdit::text() const
{
    QString out;
    for (QLineEdit* f : fields)
        out += f->text();
    return out;
}

// Cuts the text into pairs: "001a2b" gives 00, 1A and 2B, and the last three fields become empty
// because mid() past the end returns nothing.
void MacAddressEdit::setText(const QString& digits)
{
    for (int i = 0; i < 6; ++i)
        fields[i]->setText(digits.mid(i * 2, 2).toUpper());
}

void MacAddressEdit::clear()
{
    for (QLineEdit* f : fields)
        f->clear();
}

bool MacAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int i = indexOf(watched);
    if (i < 0 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QLineEdit* f = fields[i];
    if (key->key() == Qt::Key_Left && f->cursorPosition() == 0 && !f->hasSelectedText() && i > 0) {
        fields[i - 1]->setFocus();
        fields[i - 1]->setCursorPosition(fields[i - 1]->text().size());
        return true;
    }
    if (key->key() == Qt::Key_Right && f->cursorPosition() == f->text().size() && !f->hasSelectedText() && i < 5) {
        fields[i + 1]->setFocus();
        fields[i + 1]->setCursorPosition(0);
        return true;
    }
    // Returning false hands the key to the field, which does the deleting, cursor movement or
    // focus change itself.
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Left
        || key->key() == Qt::Key_Right || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
        || key->key() == Qt::Key_Home || key->key() == Qt::Key_End)
        return false;
    const QString typed = key->text().toUpper();
    if (typed.size() != 1)
        return false; // shortcuts and modifiers go their way
    const QChar c = typed.at(0);
    const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    // A swallowed key leaves the field unchanged; with a selection a full field still accepts a
    // digit, because insert() replaces the selected part.
    if (!hex || (f->text().size() >= 2 && !f->hasSelectedText()))
        return true;
    f->insert(QString(c));
    // Selecting the next field's content lets the next digit overwrite it, so an old address can
    // be typed over without deleting.
    if (f->text().size() == 2 && i < 5) {
        fields[i + 1]->setFocus();
        fields[i + 1]->selectAll();
    }
    // The digit is already inserted, so the event must stop here or the field would enter it
    // twice.
    return true;
}

} // namespace vessar::devices
