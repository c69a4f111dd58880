/*
 * Runs one capture request at a terminal picked from a list and keeps the answer as a photo or as
 * template text. The caller sets finger when a finger is wanted, calls prepare() and then runs the
 * dialog. onStart() builds the command text, locks the controls and hands the text to wait, whose
 * signals bring control back here. The signal handlers that finish a request go through
 * endRequest(), which undoes what onStart() locked. A finger answer closes the dialog at once,
 * while a face answer waits for the operator to confirm it.
 */
#include "biometrics/ui/terminalcapturedialog.h"

#include "biometrics/terminalfamily.h"
#include "biometrics/terminaltaskwait.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::biometrics {

namespace {

void plain(const QString& text, QWidget* parent)
{
    vessar::ui::message(text, {}, vessar::ui::Icon::None, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, parent);
}

// The fingers as the hand picture names them, thumb to little finger, right hand then left.
const char* const kFingerNames[10] = {"Правый большой", "Правый указательный", "Правый средний", "Правый безымянный",
                                      "Правый мизинец", "Левый большой", "Левый указательный", "Левый средний",
                                      "Левый безымянный", "Левый мизинец"};

} // namespace

// Both kinds create preview and useButton, so prepare() and onStart() can touch them without
// asking for the kind. The arrows exist for the finger kind alone and stay null for the face.
TerminalCaptureDialog::TerminalCaptureDialog(Kind k, QWidget* parent) : QDialog(parent), kind(k)
{
    const bool face = kind == Kind::Face;
    setObjectName(face ? QStringLiteral("TForm80") : QStringLiteral("TForm81"));
    setWindowTitle(face ? QStringLiteral("Получить фотографию с терминала Hikvision")
                        : QStringLiteral("Получить отпечаток с терминала Hikvision"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    // Holds the controls that must be locked during a request. The progress bar is added to the
    // outer layout instead, so disabling the panel leaves it enabled.
    panel = new QWidget(this);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Терминал:"), panel));
    terminalBox = new QComboBox(panel);
    terminalBox->setMinimumWidth(260);
    top->addWidget(terminalBox, 1);
    startButton = new QPushButton(QStringLiteral("Начать"), panel);
    top->addWidget(startButton);
    v->addLayout(top);
    preview = new QLabel(panel);
    useButton = new QPushButton(QStringLiteral("Использовать данную фотографию"), panel);
    if (face) {
        preview->setObjectName(QStringLiteral("ImageEnView1"));
        preview->setFixedSize(240, 320);
        preview->setAlignment(Qt::AlignCenter);
        preview->setFrameShape(QFrame::StyledPanel);
        v->addWidget(preview, 0, Qt::AlignHCenter);
        v->addWidget(useButton);
        useButton->hide();
    } else {
        preview->hide();
        useButton->hide();
        // The hand: one arrow per finger, only the chosen one shown.
        auto* handBox = new QGridLayout;
        handBox->setColumnMinimumWidth(1, 40);
        for (int i = 0; i < 10; ++i) {
            auto* name = new QLabel(QString::fromUtf8(kFingerNames[i]), panel);
            arrows[i] = new QLabel(QStringLiteral("\u25c0"), panel);
            arrows[i]->setObjectName(QStringLiteral("arr%1").arg(i + 1));
            QSizePolicy keep = arrows[i]->sizePolicy();
            keep.setRetainSizeWhenHidden(true); // the hand keeps its shape whichever arrow shows
            arrows[i]->setSizePolicy(keep);
            // i / 5 picks the hand and i % 5 the row: i = 2 goes to row 2, columns 0 and 1, and i
            // = 7 to row 2, columns 2 and 3.
            handBox->addWidget(name, i % 5, (i / 5) * 2);
            handBox->addWidget(arrows[i], i % 5, (i / 5) * 2 + 1);
        }
        v->addLayout(handBox);
    }
    if (face)
        useButton->show();
    outer->addWidget(panel);
    progress = new QProgressBar(this);
    progress->setRange(0, 30000);
    progress->setTextVisible(false);
    outer->addWidget(progress);
    connect(startButton, &QPushButton::clicked, this, [this] { onStart(); });
    connect(useButton, &QPushButton::clicked, this, [this] { onUsePhoto(); });

    wait = new TerminalTaskWait(TerminalFamily::hikvision(), this);
    // Each turn adds 100, so with the default range of 30000 the bar is full after 300 turns; qMin
    // holds it at the maximum if more follow.
    connect(wait, &TerminalTaskWait::turned, this, [this] { progress->setValue(qMin(progress->maximum(), progress->value() + 100)); });
    connect(wait, &TerminalTaskWait::commandFailed, this, [this](const QString& text) {
        endRequest();
        plain(text, this);
    });
    // This ending unlocks the dialog without a message, unlike the failure handlers around it.
    connect(wait, &TerminalTaskWait::notTask, this, [this](const QString&) { endRequest(); });
    connect(wait, &TerminalTaskWait::succeeded, this, [this](const QString& params) { onResult(params); });
    connect(wait, &TerminalTaskWait::failed, this, [this](const QString& answer) {
        endRequest();
        plain(answer, this);
    });
    connect(wait, &TerminalTaskWait::timedOut, this, [this] {
        endRequest();
        plain(QStringLiteral("Превышен интервал ожидания для запроса"), this);
    });
}

void TerminalCaptureDialog::prepare()
{
    // A dialog object may be shown many times, so a wait left from an earlier run is stopped
    // before the old result is cleared.
    wait->stop();
    panel->setEnabled(true);
    photo = QImage();
    templateText.clear();
    preview->clear();
    useButton->setEnabled(false);
    // The range follows timeoutMs, so a caller that wants another limit sets it before prepare().
    progress->setRange(0, timeoutMs);
    progress->setValue(0);
    // finger counts from 1 and the array from 0: finger 7 shows arrows[6]. The null test skips the
    // face kind.
    for (int i = 0; i < 10; ++i)
        if (arrows[i])
            arrows[i]->setVisible(i + 1 == finger);
    // If this read throws, the old result is already cleared, while terminals and the box still
    // hold the same earlier list.
    terminals = ReadCaptureTerminals(vessar::session::pFIBDatabase1(), kind == Kind::Face);
    terminalBox->clear();
    // Rows are added in the order of terminals, so onStart() can use the row number as the index
    // into it.
    for (const CaptureTerminal& t : terminals)
        terminalBox->addItem(t.name);
    terminalBox->setCurrentIndex(terminals.isEmpty() ? -1 : 0);
    startButton->setEnabled(!terminals.isEmpty());
}

void TerminalCaptureDialog::onStart()
{
    const int at = terminalBox->currentIndex();
    // Index -1 means an empty list. A second start during a running wait would push another
    // override cursor, and endRequest() pops one per request.
    if (at < 0 || at >= terminals.size() || wait->isRunning())
        return;
    const CaptureTerminal& t = terminals[at];
    progress->setValue(0);
    // Qt stacks override cursors, so this call needs exactly one restore, made by endRequest().
    QApplication::setOverrideCursor(Qt::WaitCursor);
    panel->setEnabled(false);
    preview->clear();
    photo = QImage();
    useButton->setEnabled(false);
    const QString key = vessar::session::state().serverAccessKey();
    const QString json = kind == Kind::Face
        ? TerminalCommandText(TerminalFamily::hikvision(), QStringLiteral("getface"), t.ip, t.port, key)
        : TerminalCommandText(TerminalFamily::hikvision(), QStringLiteral("getfinger"), t.ip, t.port, key, QString::number(finger));
    wait->start(json, timeoutMs);
}

void TerminalCaptureDialog::onResult(const QString& params)
{
    // Runs before the checks below, so a refusal message appears with the normal cursor and the
    // operator can start again.
    endRequest();
    if (kind == Kind::Finger) {
        const QString text = params.trimmed().toUpper();
        // A text that is no template would be stored as broken bytes: refused like an empty one.
        if (!IsTemplateText(text)) {
            plain(QStringLiteral("Некорректный размер"), this);
            return;
        }
        // Stored before accept(), because the caller reads templateText once the dialog has
        // returned.
        templateText = text;
        accept();
        return;
    }
    // Every pair of the photo text belongs to the picture; a text that gives no picture is refused.
    QImage picture;
    const auto bytes = DecodePhotoText(params);
    // The decoded bytes are tested before they are dereferenced; text that does not decode and
    // bytes that are no picture get the same refusal.
    if (!bytes || !picture.loadFromData(*bytes)) {
        plain(QStringLiteral("Некорректный размер фотографии"), this);
        return;
    }
    // Keeps the picture at full size; the scaled copy below is for the preview alone.
    photo = picture;
    preview->setPixmap(QPixmap::fromImage(picture).scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    useButton->setEnabled(true);
}

void TerminalCaptureDialog::onUsePhoto()
{
    // The photo is handed over before the dialog closes, so the receiver has it by the time the
    // caller's exec() returns.
    if (!photo.isNull() && usePhoto)
        usePhoto(photo);
    accept();
}

void TerminalCaptureDialog::reject()
{
    // The cursor is restored only when a request was running; otherwise nothing was pushed and the
    // restore could remove a cursor set elsewhere.
    if (wait->isRunning()) {
        wait->stop();
        endRequest();
    }
    QDialog::reject();
}

// The counterpart of the locking in onStart(), to be called once per started request.
void TerminalCaptureDialog::endRequest()
{
    progress->setValue(0);
    QApplication::restoreOverrideCursor();
    panel->setEnabled(true);
}

} // namespace vessar::biometrics
