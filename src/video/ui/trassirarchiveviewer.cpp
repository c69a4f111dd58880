/*
 * Loads an archive clip by playing it once, keeps its frames as JPEG data and then turns into a
 * frame-by-frame viewer. openClip starts the player; onStreamOpened starts the tick timer, onFrame
 * collects pictures, and either the last tick or a lost stream leads to endLoading, which fills
 * the slider. From then on onTrackChanged picks the frame and onSaveFrame writes it out with the
 * event details. m_loading lets the player's reports through only while a clip loads, and m_loaded
 * does the same for slider moves.
 */
#include "video/ui/trassirarchiveviewer.h"

#include "platform/dialogs/messages.h"
#include "platform/ui/videoplayer.h"
#include "video/log.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QStyle>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::video {

namespace {
const QColor kStripNormal(226, 235, 250);
const QColor kStripEvent(255, 234, 170);
const QString kJpegFilter = QStringLiteral("JPEG Image File (*.jpg)");
const QString kPngFilter = QStringLiteral("PNG Image File (*.png)");
} // namespace

TrassirArchiveViewer::TrassirArchiveViewer(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TForm63"));
    setWindowTitle(QStringLiteral("Trassir просмотр архива"));
    resize(731, 608);
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    saveButton = new QToolButton(bar);
    saveButton->setText(QStringLiteral("Сохранить кадр"));
    saveButton->setToolTip(QStringLiteral("Сохранить кадр"));
    saveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    saveButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(saveButton);
    lay->addWidget(bar);

    videoStack = new QStackedWidget(this);
    player = new vessar::media::VideoPlayer(videoStack);
    player->setFrameCapture(true); // every frame of the clip is kept
    player->setKeepAspect(true);
    pictureView = new QLabel(videoStack);
    pictureView->setAlignment(Qt::AlignCenter);
    pictureView->setMinimumSize(1, 1);
    // With the size hint ignored, a large pixmap cannot push the label, and with it the dialog, to
    // grow.
    pictureView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    videoStack->addWidget(player);
    videoStack->addWidget(pictureView);
    lay->addWidget(videoStack, 1);

    progress = new QProgressBar(this);
    progress->setRange(0, 100);
    progress->setFormat(QStringLiteral("%p%"));
    lay->addWidget(progress);
    trackBar = new QSlider(Qt::Horizontal, this);
    trackBar->setTickPosition(QSlider::TicksBelow);
    lay->addWidget(trackBar);

    infoStrip = new QFrame(this);
    infoStrip->setAutoFillBackground(true);
    auto* info = new QGridLayout(infoStrip);
    auto value = [this] {
        auto* l = new QLabel(infoStrip);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    timeValue = value();
    eventValue = value();
    userValue = value();
    controllerValue = value();
    info->addWidget(new QLabel(QStringLiteral("Время события:"), infoStrip), 0, 0);
    info->addWidget(timeValue, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("Событие:"), infoStrip), 1, 0);
    info->addWidget(eventValue, 1, 1);
    info->addWidget(new QLabel(QStringLiteral("Пользователь:"), infoStrip), 0, 2);
    info->addWidget(userValue, 0, 3);
    info->addWidget(new QLabel(QStringLiteral("Контроллер:"), infoStrip), 1, 2);
    info->addWidget(controllerValue, 1, 3);
    info->setColumnStretch(1, 1);
    info->setColumnStretch(3, 1);
    lay->addWidget(infoStrip);

    tickTimer = new QTimer(this);
    // Together with the progress range of 0 to 100 this sets the loading time: 100 ticks of 100 ms
    // are ten seconds. A change to either one changes how much of the clip is collected.
    tickTimer->setInterval(100);
    connect(tickTimer, &QTimer::timeout, this, &TrassirArchiveViewer::onTick);
    connect(trackBar, &QSlider::valueChanged, this, &TrassirArchiveViewer::onTrackChanged);
    connect(saveButton, &QToolButton::clicked, this, &TrassirArchiveViewer::onSaveFrame);
    connect(player, &vessar::media::VideoPlayer::opened, this, &TrassirArchiveViewer::onStreamOpened);
    connect(player, &vessar::media::VideoPlayer::lost, this, [this](const QString& reason) {
        qCInfo(lcVideo) << "archive clip ended:" << reason;
        onStreamLost();
    });
    connect(player, &vessar::media::VideoPlayer::frameReady, this, &TrassirArchiveViewer::onFrame);
}

// Kept as well as shown, because onSaveFrame draws the same details onto the saved picture.
void TrassirArchiveViewer::setEventInfo(const FrameCaption& info)
{
    m_info = info;
    timeValue->setText(info.time);
    eventValue->setText(info.event);
    userValue->setText(info.user);
    controllerValue->setText(info.controller);
}

void TrassirArchiveViewer::paintStrip(const QColor& colour)
{
    QPalette pal = infoStrip->palette();
    pal.setColor(QPalette::Window, colour);
    infoStrip->setPalette(pal);
}

// Reads the colour back from the palette, so paintStrip is the one place that decides the state.
bool TrassirArchiveViewer::stripHighlighted() const
{
    return infoStrip->palette().color(QPalette::Window) == kStripEvent;
}

// Resets what the previous clip left behind, since the same dialog serves one clip after another.
// Both flags are set before play(), so that frames of the new clip are accepted and slider signals
// are ignored until endLoading.
void TrassirArchiveViewer::openClip(const QUrl& address)
{
    m_source = address;
    paintStrip(kStripNormal);
    videoStack->setCurrentWidget(player);
    saveButton->setEnabled(false);
    trackBar->hide();
    progress->show();
    progress->setValue(0);
    m_frames.clear();
    m_shown = QImage();
    pictureView->clear();
    m_loaded = false;
    m_loading = true;
    m_ticks = 0;
    // The ticks wait for onStreamOpened, so the time spent connecting does not count against the
    // ten seconds.
    tickTimer->stop();
    // Qt applies a change of modality only when a window is shown, so this comes before show().
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    player->stop();
    player->setSource(address.toString());
    player->play();
}

void TrassirArchiveViewer::onStreamOpened()
{
    if (!m_loading)
        return;
    m_ticks = 0;
    tickTimer->start();
}

void TrassirArchiveViewer::onStreamLost()
{
    if (!m_loading)
        return;
    tickTimer->stop();
    endLoading();
}

// Each frame is compressed on arrival, as a whole clip of raw images would take far more memory.
void TrassirArchiveViewer::onFrame(const QImage& frame)
{
    if (!m_loading || frame.isNull())
        return;
    m_frames << ArchiveFrameJpeg(frame);
}

// Ticks 1 to 100 move the bar; tick 101 goes past the maximum and ends the loading.
void TrassirArchiveViewer::onTick()
{
    ++m_ticks;
    if (m_ticks > progress->maximum()) {
        endLoading();
        return;
    }
    progress->setValue(m_ticks);
}

// Runs when the time is up or the stream is lost, so a clip that breaks off early still shows the
// frames it delivered. With no usable frame it returns before m_loaded is set: the slider stays
// hidden and saving stays disabled.
void TrassirArchiveViewer::endLoading()
{
    tickTimer->stop();
    player->stop();
    m_loading = false;
    progress->hide();
    // Frames are whole JPEG pictures by construction; one that does not decode is dropped.
    QVector<QByteArray> kept;
    for (const QByteArray& f : std::as_const(m_frames))
        if (!QImage::fromData(f, "JPEG").isNull())
            kept << f;
    m_frames = kept;
    if (m_frames.isEmpty())
        return;
    m_shown = QImage::fromData(m_frames.first(), "JPEG");
    pictureView->setPixmap(QPixmap::fromImage(m_shown).scaled(pictureView->size().expandedTo(QSize(320, 240)),
                                                             Qt::KeepAspectRatio, Qt::SmoothTransformation));
    videoStack->setCurrentWidget(pictureView);
    const int n = m_frames.size();
    // Makes onTrackChanged swallow the first change it gets, which comes from the set-up below and
    // not from the operator.
    m_remembered = -1;
    m_loaded = true;
    // One position more than there are frames: 0 stands for no frame, and 1 to n are the frames.
    // The call may itself emit valueChanged, when a value left at 80 is cut to a new maximum of
    // 50; that change is the one swallowed, and the later move to 0 then equals the remembered
    // position.
    trackBar->setRange(0, n);
    // A clip of one frame gives 0.5, which may round to 0, and QSlider takes 0 as "choose an
    // interval yourself"; qMax prevents that.
    trackBar->setTickInterval(qMax(1, RoundHalfEven(n / 2.0)));
    trackBar->show();
    trackBar->setEnabled(true);
    saveButton->setEnabled(true);
    // setValue(0) emits nothing when the slider is at 0 already, so the handler is called
    // directly. Either way m_remembered ends at 0 and the first frame stays on screen.
    if (trackBar->value() == 0)
        onTrackChanged(0); // the set-up's own change
    else
        trackBar->setValue(0);
}

// Repaints the strip and the picture only for a real move: changes before loading has finished,
// the set-up's own change and a repeated position are dropped.
void TrassirArchiveViewer::onTrackChanged(int position)
{
    if (!m_loaded)
        return;
    if (m_remembered < 0) {
        m_remembered = 0;
        return;
    }
    if (position == m_remembered)
        return;
    m_remembered = position;
    paintStrip(ArchiveHighlighted(position, trackBar->maximum()) ? kStripEvent : kStripNormal);
    showFrame(position);
}

// Positions count from 1 and the list from 0, so position 1 shows m_frames[0]. Going back to 0
// leaves the view blank and m_shown null, which also makes onSaveFrame do nothing.
void TrassirArchiveViewer::showFrame(int position)
{
    pictureView->clear();
    m_shown = QImage();
    if (position < 1 || position > m_frames.size())
        return;
    m_shown = QImage::fromData(m_frames.at(position - 1), "JPEG");
    pictureView->setPixmap(QPixmap::fromImage(m_shown).scaled(pictureView->size().expandedTo(QSize(320, 240)),
                                                             Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Saves m_shown, the decoded frame in its own size, and not the pixmap scaled to fit the view.
void TrassirArchiveViewer::onSaveFrame()
{
    if (m_shown.isNull())
        return;
    QString name = vessar::ui::saveFileName(QStringLiteral("Сохранить кадр"), {}, kJpegFilter + QStringLiteral(";;") + kPngFilter,
                                            this);
    if (name.isEmpty())
        return;
    // The dialog gives the chosen filter's extension: ".png" is PNG, everything else JPEG.
    const bool png = QFileInfo(name).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    // A name without an extension was judged as JPEG above, so it gets the matching one: "gate"
    // becomes "gate.jpg". Any other extension is left as typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".jpg");
    const QImage out = CaptionedFrame(m_shown, m_info);
    if (!out.save(name, png ? "PNG" : "JPEG")) {
        qCWarning(lcVideo) << "frame not saved to" << name;
        vessar::ui::message(QStringLiteral("Не удалось сохранить кадр в файл ") + name, QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
    }
}

// The dialog outlives the close, so the frames are released here; squeeze() also gives back the
// capacity that clear() may keep. With m_loading off, later reports from the player are ignored.
void TrassirArchiveViewer::closeEvent(QCloseEvent* e)
{
    tickTimer->stop();
    player->stop();
    m_loading = false;
    m_frames.clear();
    m_frames.squeeze();
    QDialog::closeEvent(e);
}

} // namespace vessar::video
