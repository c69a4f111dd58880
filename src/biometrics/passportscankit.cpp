/*
 * Asks for a picture file on behalf of the kits and fits an unframed portrait onto a white card.
 */
#include "biometrics/passportscankit.h"

#include "platform/dialogs/messages.h"

#include <QPainter>

namespace vessar::biometrics {

QString AskPassportPictureFile()
{
    return vessar::ui::openFileName(QStringLiteral("Загрузить изображение с диска"), {},
                                    QStringLiteral("Изображения (*.png *.jpg *.jpeg *.bmp *.tif *.tiff);;Все файлы (*)"));
}

QImage FitPortraitToCard(const QImage& portrait, int sizeFactor)
{
    // A factor below 1 counts as 1, so the card cannot be empty.
    const int n = qMax(1, sizeFactor);
    QImage card(400 * n, 534 * n, QImage::Format_RGB32);
    card.fill(Qt::white);
    if (portrait.isNull())
        return card;
    const QImage scaled = portrait.scaled(card.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&card);
    // At factor 1 a 300 x 300 portrait scales to 400 x 400 and starts at y = (534 - 400) / 2 = 67.
    p.drawImage((card.width() - scaled.width()) / 2, (card.height() - scaled.height()) / 2, scaled);
    return card;
}

} // namespace vessar::biometrics
