/*
 * A dialog that fetches one archive file from a video server and shows it as a single picture or
 * as a series of frames to play, step through and save. The caller sets address and path and then
 * shows the dialog; a short timer leads to onStart, which fetches on another thread and fills
 * m_frames. Playing runs from onPlay through repeated onPlayTick calls to finishPlay. Fetching and
 * playing share m_busy, which blocks the toolbar, the arrow keys and closing. Frame numbers count
 * from 1, positions in m_frames from 0.
 */
#include "monitoring/ui/photoarchivedialog.h"

#include "monitoring/photoseries.h"
#include "monitoring/ui/offthread.h"
#include "monitoring/ui/toolbarbutton.h"
#include "platform/dialogs/messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::monitoring {

namespace {

QFrame* makeSeparator(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

void error(const QString& text, QWidget* parent)
{
    vessar::ui::message(text, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                        vessar::ui::Button::Ok, parent);
}

} // namespace

PhotoArchiveDialog::PhotoArchiveDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form34"));
    setWindowTitle(QStringLiteral("Фотоархив"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("AdvToolBar1"));
    auto* bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    playButton = MakeToolBarButton(toolBar, "AdvToolBarButton1", QStringLiteral("Воспроизвести"), QStyle::SP_MediaPlay);
    previousButton = MakeToolBarButton(toolBar, "AdvToolBarButton2", QStringLiteral("Предыдущий кадр"), QStyle::SP_MediaSeekBackward);
    nextButton = MakeToolBarButton(toolBar, "AdvToolBarButton3", QStringLiteral("Следующий кадр"), QStyle::SP_MediaSeekForward);
    saveButton = MakeToolBarButton(toolBar, "AdvToolBarButton4", QStringLiteral("Сохранить текущий кадр"), QStyle::SP_DialogSaveButton);
    separator1 = makeSeparator(toolBar, "AdvToolBarSeparator1");
    separator2 = makeSeparator(toolBar, "AdvToolBarSeparator2");
    bar->addWidget(playButton);
    bar->addWidget(separator1);
    bar->addWidget(previousButton);
    bar->addWidget(nextButton);
    bar->addWidget(separator2);
    bar->addWidget(saveButton);
    bar->addStretch();
    lay->addWidget(toolBar);
    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(320, 240);
    // The label must not take its size from the pixmap: the pixmap is scaled to the label, so the
    // window could otherwise not be made smaller than the picture it shows.
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lay->addWidget(picture, 1);
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("AdvOfficeStatusBar1"));
    statusBar->setSizeGripEnabled(false);
    frameLabel = new QLabel(statusBar);
    statusBar->addWidget(frameLabel);
    lay->addWidget(statusBar);

    startTimer = new QTimer(this);
    startTimer->setObjectName(QStringLiteral("Timer1"));
    // The short delay lets the dialog appear before the fetch begins.
    startTimer->setInterval(100);
    startTimer->setSingleShot(true);
    autoplayTimer = new QTimer(this);
    autoplayTimer->setObjectName(QStringLiteral("Autoplay"));
    autoplayTimer->setInterval(500);
    autoplayTimer->setSingleShot(true);
    playTimer = new QTimer(this);
    playTimer->setObjectName(QStringLiteral("PlayTimer"));
    // Single-shot and started again after each frame, so a slow decode delays the next tick
    // instead of letting ticks pile up. Ten frames take about two seconds.
    playTimer->setInterval(200);
    playTimer->setSingleShot(true);

    connect(startTimer, &QTimer::timeout, this, &PhotoArchiveDialog::onStart);
    connect(autoplayTimer, &QTimer::timeout, this, &PhotoArchiveDialog::onPlay);
    connect(playTimer, &QTimer::timeout, this, &PhotoArchiveDialog::onPlayTick);
    connect(playButton, &QToolButton::clicked, this, &PhotoArchiveDialog::onPlay);
    connect(previousButton, &QToolButton::clicked, this, &PhotoArchiveDialog::onPrevious);
    connect(nextButton, &QToolButton::clicked, this, &PhotoArchiveDialog::onNext);
    connect(saveButton, &QToolButton::clicked, this, &PhotoArchiveDialog::onSave);
    resize(800, 640);
}

// Only stores the values; they are read in onStart, so call this before the dialog is shown.
void PhotoArchiveDialog::setArchive(const VideoServerAddress& address, const QString& path)
{
    m_address = address;
    m_path = path;
}

void PhotoArchiveDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; they must not fetch the file again.
    if (!e->spontaneous())
        startTimer->start();
}

QString PhotoArchiveDialog::frameText() const { return frameLabel->text(); }
// Also false when the bytes of a frame could not be decoded, as the pixmap is null then.
bool PhotoArchiveDialog::hasPicture() const { return !m_shown.isNull(); }

// Disabling the toolbar stops clicks only. Keys and closing don't pass through it, so their
// handlers test m_busy themselves.
void PhotoArchiveDialog::setBusy(bool busy)
{
    m_busy = busy;
    toolBar->setEnabled(!busy);
}

// The save button is left out on purpose: a single picture can be saved too.
void PhotoArchiveDialog::setPlayButtonsVisible(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{playButton, previousButton, nextButton, separator1, separator2})
        w->setVisible(on);
}

// Resets everything from an earlier showing, then fetches and shows the file. With an empty path
// it stops after the reset, at frame 0 of 0.
void PhotoArchiveDialog::onStart()
{
    startTimer->stop();
    m_frames.clear();
    m_shown = QPixmap();
    m_shownBytes.clear();
    picture->clear();
    m_current = m_total = 0;
    frameLabel->setText(QStringLiteral("Кадр 0 из 0"));
    previousButton->setEnabled(false);
    nextButton->setEnabled(false);
    if (m_path.isEmpty())
        return;
    // Kind 1 is a single picture, 2 a series, 0 neither; for 0 the play buttons keep their present
    // visibility.
    const int kind = ArchiveKind(m_path);
    if (kind != 0)
        setPlayButtonsVisible(kind == 2);
    // Must come before the fetch: the user interface goes on handling events during it, and a
    // close or a second start would otherwise get through.
    setBusy(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Copies for the worker thread, so that it never touches the dialog's members.
    const VideoServerAddress address = m_address;
    const QString path = m_path;
    // A file of no known kind has nothing to show: the viewer connects all the same, and fetches nothing.
    const ArchiveFetch fetch = RunOffUiThread(
        [address, path, kind] { return kind == 0 ? ConnectWithoutFetch(address) : FetchArchiveFile(address, path); });
    QApplication::restoreOverrideCursor();
    setBusy(false);
    bool autoplay = false;
    switch (fetch.status) {
    case VideoServerStatus::ConnectFailed:
        error(QStringLiteral("Ошибка соединения!"), this);
        return;
    case VideoServerStatus::NotFound:
        error(QStringLiteral("Файл не найден!"), this);
        return;
    case VideoServerStatus::Failed:
        // For a series any failure is reported as a missing file; otherwise the server's error
        // text is added.
        error(kind == 2 ? QStringLiteral("Файл не найден!") : QStringLiteral("Ошибка: ") + fetch.error, this);
        return;
    case VideoServerStatus::Ok:
        break;
    }
    if (kind == 0)
        return;
    if (kind == 1) {
        m_frames = {fetch.data};
        m_total = m_current = 1;
        showFrame(1);
    } else {
        // m_total stays 0 here, which makes showFrame write "?" for the total until the first play
        // has ended. A series without frames starts no play.
        m_frames = ParsePhotoSeries(fetch.data).frames;
        autoplay = !m_frames.isEmpty();
    }
    if (autoplay && playButton->isVisible())
        autoplayTimer->start();
}

// Takes a number from 1. One outside the series gives empty bytes, a null pixmap and a blank
// picture. The fetched bytes are kept beside the pixmap for onSave. m_current is not changed; that
// is the caller's part. Frame 3 reads "Кадр 3 из ?" while the total is 0 and "Кадр 3 из 5" when it
// is 5.
void PhotoArchiveDialog::showFrame(int number)
{
    m_shownBytes = m_frames.value(number - 1);
    QPixmap pix;
    pix.loadFromData(m_shownBytes);
    m_shown = pix;
    fitPicture();
    frameLabel->setText(QStringLiteral("Кадр ") + QString::number(number) + QStringLiteral(" из ")
                        + (m_total == 0 ? QStringLiteral("?") : QString::number(m_total)));
}

void PhotoArchiveDialog::fitPicture()
{
    // Scales from the full picture each time, not from the label's last pixmap, so repeated
    // resizing does not wear the image down.
    picture->setPixmap(m_shown.isNull() ? QPixmap()
                                        : m_shown.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void PhotoArchiveDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    fitPicture();
}

// Reached from the button and from the autoplay timer. Stopping the timer keeps a click within its
// half second from being followed by a second play. Each play begins at the first frame, which is
// shown at once by the direct call of onPlayTick.
void PhotoArchiveDialog::onPlay()
{
    autoplayTimer->stop();
    if (m_frames.isEmpty() || m_playing)
        return;
    m_playing = true;
    setBusy(true);
    m_playIndex = 0;
    onPlayTick();
}

void PhotoArchiveDialog::onPlayTick()
{
    if (!m_playing)
        return;
    // With three frames the ticks show 1, 2 and 3; the fourth raises the index to 4 and ends the
    // play, so the last frame also gets its 200 ms.
    ++m_playIndex;
    if (m_playIndex > m_frames.size()) {
        finishPlay();
        return;
    }
    showFrame(m_playIndex);
    playTimer->start();
}

// Leaves the position on the last frame: stepping back is possible when there is more than one,
// stepping forward is not. The total becomes known here, which opens a series to stepping.
void PhotoArchiveDialog::finishPlay()
{
    m_playing = false;
    m_total = m_current = static_cast<int>(m_frames.size());
    frameLabel->setText(QStringLiteral("Кадр %1 из %1").arg(m_total));
    previousButton->setEnabled(m_total > 1);
    nextButton->setEnabled(false);
    setBusy(false);
}

// Before the first play has ended m_current and m_total are both 0, so nothing happens. From 4 of
// 5 it goes to 5 and disables the button.
void PhotoArchiveDialog::onNext()
{
    if (m_busy || m_current >= m_total)
        return;
    ++m_current;
    if (m_current == m_total)
        nextButton->setEnabled(false);
    if (m_current > 1)
        previousButton->setEnabled(true);
    showFrame(m_current);
}

// The mirror of onNext: stops at frame 1, and enables the next button as soon as a later frame
// exists.
void PhotoArchiveDialog::onPrevious()
{
    if (m_busy || m_current < 2)
        return;
    --m_current;
    if (m_current == 1)
        previousButton->setEnabled(false);
    if (m_current < m_total)
        nextButton->setEnabled(true);
    showFrame(m_current);
}

// The arrow keys follow the buttons: one that is disabled or hidden, as for a single picture,
// makes its key go on to QDialog.
void PhotoArchiveDialog::keyPressEvent(QKeyEvent* e)
{
    if (!m_busy && e->key() == Qt::Key_Right && nextButton->isEnabled() && nextButton->isVisible()) {
        onNext();
        return;
    }
    if (!m_busy && e->key() == Qt::Key_Left && previousButton->isEnabled() && previousButton->isVisible()) {
        onPrevious();
        return;
    }
    // Swallows the arrows during a fetch or a play, so they don't reach the default handling.
    if (m_busy && (e->key() == Qt::Key_Right || e->key() == Qt::Key_Left))
        return;
    QDialog::keyPressEvent(e);
}

// Writes the bytes as they were fetched, without encoding the picture again, so the quality is
// kept and a typed suffix does not convert the format.
void PhotoArchiveDialog::onSave()
{
    if (m_shown.isNull())
        return;
    QString name = vessar::ui::saveFileName(QStringLiteral("Сохранить текущий кадр"), {},
                                            QStringLiteral("JPEG Image File (*.jpg)"), this);
    if (name.isEmpty())
        return;
    // "frame" becomes "frame.jpg"; a name that already has a suffix is left alone.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".jpg");
    QFile f(name);
    // Writes are buffered, so a full disk may show only at the flush; it is therefore checked
    // along with the number of bytes written.
    if (!f.open(QIODevice::WriteOnly) || f.write(m_shownBytes) != m_shownBytes.size() || !f.flush())
        error(QStringLiteral("Не удалось сохранить кадр в файл %1: %2").arg(name, f.errorString()), this);
}

void PhotoArchiveDialog::closeEvent(QCloseEvent* e)
{
    if (m_busy) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape reaches this method without a close event, so the busy test is needed here as well as in
// closeEvent. The two timers are stopped lest they fire on a closed dialog; playTimer needs no
// stop, since it runs only while m_busy is set.
void PhotoArchiveDialog::done(int result)
{
    if (m_busy) // a fetch or a play is under way
        return;
    autoplayTimer->stop();
    startTimer->stop();
    m_frames.clear();
    QDialog::done(result);
}

} // namespace vessar::monitoring
