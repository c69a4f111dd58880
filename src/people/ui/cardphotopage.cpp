/*
 * Keeps a person's photo as encoded bytes and shows it scaled in a label. The hidden ownPhoto edit
 * tells whose picture it is: "1" for the person's own, "0" for another one, empty for none. Photos
 * from the database pass through setPhoto(), a new image comes in by take(), and state() gives
 * back bytes and ownership. load() leaves m_changed alone, so reset() has to come before it for
 * the next person.
 */
#include "people/ui/cardphotopage.h"

#include "people/photoprocessing.h"
#include "people/ui/cardpagewidgets.h"
#include "session/dbconnections.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::people {

CardPhotoPage::CardPhotoPage(QWidget* parent)
    : QWidget(parent)
{
    QWidget* page = this;
    auto* v = new QVBoxLayout(page);
    photoView = new QLabel(page);
    photoView->setObjectName(QStringLiteral("Image4"));
    photoView->setFixedSize(180, 240);
    photoView->setFrameShape(QFrame::Box);
    photoView->setAlignment(Qt::AlignCenter);
    ownPhoto = CardHiddenEdit(page, "Edit29");
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), page);
        b->setObjectName(QString::fromUtf8(name));
        b->setEnabled(false);
        buttons->addWidget(b);
        return b;
    };
    photoDelete = button("AdvGlowButton18", "Удалить фотографию");
    photoRotate = button("AdvGlowButton95", "Повернуть на 90°");
    photoSave = button("AdvGlowButton19", "Сохранить в файл");
    buttons->addStretch(1);
    v->addWidget(photoView);
    v->addLayout(buttons);
    v->addStretch(1);
    connect(photoDelete, &QPushButton::clicked, this, [this] {
        // Deleting puts the picture stored under id "0" in place, and with own false all three
        // buttons go off. m_changed is set even when there is no such picture.
        const PhotoState def = ReadPhoto(vessar::session::pFIBDatabase2(), QStringLiteral("0"));
        setPhoto({def.bytes, false});
        m_changed = true;
    });
}

void CardPhotoPage::reset()
{
    // Each person starts from an empty photo page, so nothing of the previous person stays.
    photoView->clear();
    photoView->setText(QStringLiteral("Нет фотографии"));
    ownPhoto->clear();
    m_bytes.clear();
    m_changed = false;
    photoDelete->setEnabled(false);
    photoRotate->setEnabled(false);
    photoSave->setEnabled(false);
}

void CardPhotoPage::load(const QString& personId)
{
    setPhoto(ReadPhoto(vessar::session::pFIBDatabase2(), personId));
}

void CardPhotoPage::showDefault()
{
    const PhotoState def = ReadPhoto(vessar::session::pFIBDatabase2(), QStringLiteral("0"));
    // Without a default picture the page stays as it is. m_changed is not touched, so showing the
    // default does not count as a change.
    if (!def.bytes.isEmpty())
        setPhoto({def.bytes, false});
}

void CardPhotoPage::take(const QImage& fullSize)
{
    // The full-size image is what gets encoded and kept; just the label shows the one stretched to
    // its size.
    m_bytes = EncodeJpeg(fullSize);
    m_changed = true;
    ownPhoto->setText(QStringLiteral("1"));
    photoView->setPixmap(QPixmap::fromImage(StretchBitmap(fullSize, photoView->size())));
    photoDelete->setEnabled(true);
    photoRotate->setEnabled(true);
    photoSave->setEnabled(true);
}

void CardPhotoPage::setPhoto(const PhotoState& photo)
{
    m_bytes = photo.bytes;
    ownPhoto->setText(photo.bytes.isEmpty() && !photo.own ? QString() : (photo.own ? QStringLiteral("1") : QStringLiteral("0")));
    photoDelete->setEnabled(photo.own);
    photoRotate->setEnabled(photo.own);
    photoSave->setEnabled(photo.own);
    ShowCardPicture(photoView, photo.bytes);
    // ShowCardPicture() leaves no pixmap for empty or unreadable bytes. The text has to be set
    // after that call, which clears the label in those cases.
    if (photoView->pixmap().isNull())
        photoView->setText(QStringLiteral("Нет фотографии"));
}

PhotoState CardPhotoPage::state() const
{
    return PhotoState{m_bytes, ownPhoto->text() == QLatin1String("1")};
}

} // namespace vessar::people
