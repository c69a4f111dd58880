/*
 * Gives the card's pages a hidden named edit and a routine that decodes picture bytes into a
 * label.
 */
#include "people/ui/cardpagewidgets.h"

#include "platform/dialogs/messages.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace vessar::people {

QLineEdit* CardHiddenEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setVisible(false);
    return e;
}

void ShowCardPicture(QLabel* view, const QByteArray& bytes)
{
    QImage img;
    if (bytes.isEmpty() || !img.loadFromData(bytes)) {
        view->clear();
        if (!bytes.isEmpty())
            vessar::ui::error(QStringLiteral("Не удалось прочитать изображение."), view);
        return;
    }
    // Fitted to the label's size at this moment and not again on a resize; a 400 by 400 picture in
    // a 180 by 240 label becomes 180 by 180.
    view->setPixmap(QPixmap::fromImage(img).scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace vessar::people
