/*
 * Lets the operator frame a picture and passes the rendered result on. The framing state lives in
 * m_framing: the mode, turn and mirror handlers change it and then refresh cropView. On apply,
 * result() renders that state in the form the target needs, and the photo goes to the dialog's own
 * receiver or else to the one registered for the target, so target and receiver have to be set
 * before the operator applies.
 */
#include "people/ui/photoframingdialog.h"

#include "people/ui/framingview.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vessar::people {

namespace {
// A function-local static is built on first use, so a receiver can be registered even during
// another file's static initialisation.
QHash<int, FramedPhotoReceiver>& framingReceivers()
{
    static QHash<int, FramedPhotoReceiver> r;
    return r;
}
} // namespace

void SetFramedPhotoReceiver(FramingTarget target, FramedPhotoReceiver receiver)
{
    // A second registration for the same target replaces the first.
    framingReceivers().insert(int(target), std::move(receiver));
}

FramedPhotoReceiver framedPhotoReceiver(FramingTarget target)
{
    // A target nobody registered gives an empty function, which onApply tests before calling.
    return framingReceivers().value(int(target));
}

PhotoFramingDialog::PhotoFramingDialog(const QImage& picture, int sizeFactor, QWidget* parent)
    : QDialog(parent)
    , m_framing(picture, sizeFactor)
{
    setObjectName(QStringLiteral("TForm45"));
    setWindowTitle(QStringLiteral("Обработка фотографии"));
    auto* v = new QVBoxLayout(this);
    cropView = new FramingView(m_framing, this);
    cropView->setObjectName(QStringLiteral("ImageEn2"));
    const QString hintText = QStringLiteral("Используйте мышь для перемещения и изменения масштаба фотографии ");
    cropView->setToolTip(hintText);
    v->addWidget(cropView, 0, Qt::AlignHCenter);
    hint = new QLabel(hintText, this);
    hint->setAlignment(Qt::AlignCenter);
    v->addWidget(hint);
    auto* modes = new QHBoxLayout;
    cropChoice = new QRadioButton(QStringLiteral("Обрезать"), this);
    fillChoice = new QRadioButton(QStringLiteral("Заполнить"), this);
    auto* group = new QButtonGroup(this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    group->addButton(cropChoice);
    group->addButton(fillChoice);
    cropChoice->setChecked(true);
    modes->addWidget(cropChoice);
    modes->addWidget(fillChoice);
    modes->addStretch(1);
    turnButton = new QPushButton(QStringLiteral("Повернуть изображение"), this);
    turnButton->setObjectName(QStringLiteral("AdvGlowButton2"));
    mirrorButton = new QPushButton(QStringLiteral("Отразить изображение"), this);
    mirrorButton->setObjectName(QStringLiteral("AdvGlowButton3"));
    modes->addWidget(turnButton);
    modes->addWidget(mirrorButton);
    v->addLayout(modes);
    auto* buttons = new QHBoxLayout;
    applyButton = new QPushButton(QStringLiteral("Применить"), this);
    applyButton->setObjectName(QStringLiteral("AdvGlowButton122"));
    cancelButton = new QPushButton(QStringLiteral("Отменить"), this);
    cancelButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    buttons->addStretch(1);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    v->addLayout(buttons);

    // clicked comes from the operator and not from setChecked, so the setChecked calls in setMode
    // don't call it again.
    connect(cropChoice, &QRadioButton::clicked, this, [this] { setMode(PhotoFraming::Mode::Crop); });
    connect(fillChoice, &QRadioButton::clicked, this, [this] { setMode(PhotoFraming::Mode::Fill); });
    connect(turnButton, &QPushButton::clicked, this, [this] { onTurn(); });
    connect(mirrorButton, &QPushButton::clicked, this, [this] { onMirror(); });
    connect(applyButton, &QPushButton::clicked, this, [this] { onApply(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_framing.fitForOpening();
}

void PhotoFramingDialog::showEvent(QShowEvent* e)
{
    // Runs at each show event, before the base class handles it, so a dialog that is hidden and
    // shown again restarts its framing too.
    m_framing.startShowing();
    cropView->update();
    QDialog::showEvent(e);
}

void PhotoFramingDialog::setMode(PhotoFraming::Mode mode)
{
    if (m_framing.mode == mode)
        return;
    m_framing.mode = mode;
    const bool fill = mode == PhotoFraming::Mode::Fill;
    // The buttons are an exclusive group: Qt ignores unticking the ticked one, and ticking the
    // other clears it. Either order of these two calls therefore ends with the right choice, also
    // when setMode is called from code.
    cropChoice->setChecked(!fill);
    fillChoice->setChecked(fill);
    cropView->setFillMode(fill);
    hint->setVisible(!fill);
}

void PhotoFramingDialog::onTurn()
{
    m_framing.turn();
    cropView->update();
}

void PhotoFramingDialog::onMirror()
{
    m_framing.mirror();
    cropView->update();
}

FramedPhoto PhotoFramingDialog::result() const
{
    // Card and passport targets get one picture from renderCard in either mode and a null face.
    // The face pages, for example Dahua, get a face in both modes, but full is a null image in
    // Fill mode, so their receivers must check it.
    switch (target) {
    case FramingTarget::Card:
    case FramingTarget::AbbyyPassport:
    case FramingTarget::PassVisPassport:
        return {m_framing.renderCard(), {}};
    default:
        return {m_framing.mode == PhotoFraming::Mode::Crop
                    ? m_framing.render(QSize(PhotoFraming::kFrameWidth, PhotoFraming::kFrameHeight))
                    : QImage(),
                m_framing.renderFace()};
    }
}

void PhotoFramingDialog::onApply()
{
    const FramedPhoto photo = result();
    // The dialog's own receiver wins over the registered one. With neither, the photo is dropped
    // and the dialog still closes as accepted.
    const FramedPhotoReceiver take = receiver ? receiver : framedPhotoReceiver(target);
    if (take)
        take(target, photo);
    // Comes after the receiver, which therefore runs while the dialog is still open.
    accept();
}

} // namespace vessar::people
