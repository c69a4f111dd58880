#pragma once
// "Обработка фотографии": the operator frames a picture for a person photo, cutting it by moving
// and zooming or stretching it whole, turned and mirrored; "Применить" hands the result to the
// window that opened it.
#include "people/photoframing.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace vessar::people {

class FramingView;

// Who opened the window and takes its result.
enum class FramingTarget { Card = 1, AbbyyPassport = 2, PassVisPassport = 3, Hikvision = 4, Dahua = 5, Uface = 6, Tank = 7 };

// What "Применить" gives: for the card and the passport windows the picture n x 400 by
// n x 534 (full); for a face page the framing at 400 x 534 (full) and the 480 x 640 face (face).
struct FramedPhoto {
    QImage full;
    QImage face;
};
using FramedPhotoReceiver = std::function<void(FramingTarget target, const FramedPhoto& photo)>;

// The passport windows and the face pages register what takes their target's result.
void SetFramedPhotoReceiver(FramingTarget target, FramedPhotoReceiver receiver);
FramedPhotoReceiver framedPhotoReceiver(FramingTarget target);

class PhotoFramingDialog : public QDialog {
    Q_OBJECT
public:
    PhotoFramingDialog(const QImage& picture, int sizeFactor, QWidget* parent = nullptr);

    FramingTarget target = FramingTarget::Card;
    // Takes the result; unset: the receiver registered for the target.
    FramedPhotoReceiver receiver;

    PhotoFraming& framing() { return m_framing; }
    void setMode(PhotoFraming::Mode mode); // RadioGroup1Click
    void onTurn();                         // AdvGlowButton2Click
    void onMirror();                       // AdvGlowButton3Click
    void onApply();                        // AdvGlowButton122Click
    FramedPhoto result() const;

    FramingView* cropView;    // ImageEn2
    QLabel* hint;             // the label under the frame
    QRadioButton* cropChoice; // "Обрезать"
    QRadioButton* fillChoice; // "Заполнить"
    QPushButton* turnButton;
    QPushButton* mirrorButton;
    QPushButton* applyButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* e) override;

private:
    PhotoFraming m_framing;
};

} // namespace vessar::people
