#pragma once
// The person card's " Фото " page: the photo (Image4), whether it is the person's own (Edit29) and
// its buttons. The picture the save writes is kept here, with whether the operator changed it.
#include "people/personcard.h"

#include <QByteArray>
#include <QWidget>

class QImage;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vessar::people {

class CardPhotoPage : public QWidget {
    Q_OBJECT
public:
    explicit CardPhotoPage(QWidget* parent = nullptr);

    // An empty page: "Нет фотографии", nothing kept, the buttons off.
    void reset();
    // The stored photo of the person.
    void load(const QString& personId);
    // The default photo of a new person (person "0"), when there is one.
    void showDefault();
    void setPhoto(const PhotoState& photo);
    // A new own photo from its full-size picture.
    void take(const QImage& fullSize);

    const QByteArray& bytes() const { return m_bytes; }
    bool changed() const { return m_changed; }
    // The photo as the save writes it.
    PhotoState state() const;

    QLabel* photoView;           // Image4
    QLineEdit* ownPhoto;         // Edit29 (hidden)
    QPushButton* photoDelete;    // AdvGlowButton18
    QPushButton* photoRotate;    // AdvGlowButton95
    QPushButton* photoSave;      // AdvGlowButton19

private:
    QByteArray m_bytes;
    bool m_changed = false;
};

} // namespace vessar::people
