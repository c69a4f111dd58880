#pragma once
// Small pieces the person card's pages share: the hidden edits that carry a page's state under a
// documented name, and a stored picture shown in a label.
#include <QByteArray>

class QLabel;
class QLineEdit;
class QWidget;

namespace vessar::people {

// A hidden edit named `name` on the page.
QLineEdit* CardHiddenEdit(QWidget* parent, const char* name);
// Shows the picture's bytes fitted into the label; empty bytes clear it, bytes that are no picture
// clear it with "Не удалось прочитать изображение.".
void ShowCardPicture(QLabel* view, const QByteArray& bytes);

} // namespace vessar::people
