/*
 * Lets the operator choose, hear and apply one sound file per event kind. The constructor makes a
 * row for each entry of EventSoundKinds() and files its widgets in arrays indexed by the kind,
 * through which the other methods find them. Showing the window reloads the paths from
 * EventSounds, and onApply hands all the texts back to it. Both ways of closing, accept and
 * reject, stop a running preview.
 */
#include "monitoring/ui/soundsettingsdialog.h"

#include "platform/dialogs/messages.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace vessar::monitoring {

SoundSettingsDialog::SoundSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form44"));
    setWindowTitle(QStringLiteral("Настройка звукового сопровождения событий"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const EventSoundInfo& info : EventSoundKinds()) {
        // The lambdas below outlive the loop, so they capture this copy of the kind and not the
        // info reference.
        const EventSoundKind kind = info.kind;
        // The carriage returns go first: in "a \r\nb" one stands between the space and the line
        // feed, and only after its removal does " \n" match, leaving "a\nb".
        auto* label = new QLabel(QString::fromUtf8(info.caption).remove(QLatin1Char('\r')).replace(QStringLiteral(" \n"), QStringLiteral("\n")), this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(info.edit));
        edit->setMinimumWidth(380);
        QAction* choose = edit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        choose->setToolTip(QStringLiteral("..."));
        connect(choose, &QAction::triggered, this, [this, kind] { onChooseFile(kind); });
        auto* play = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), QString(), this);
        play->setObjectName(QString::fromLatin1(info.button));
        play->setToolTip(QStringLiteral("Проиграть"));
        connect(play, &QPushButton::clicked, this, [this, kind] { onPlay(kind); });
        // The kind's numeric value is the array index, so it must lie below kEventSoundKindCount.
        // A kind absent from EventSoundKinds() would leave a null pointer here.
        m_edits[static_cast<int>(kind)] = edit;
        m_play[static_cast<int>(kind)] = play;
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(play, row, 2);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    applyButton = new QPushButton(QStringLiteral("Применить"), this);
    applyButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("AdvGlowButton2"));
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    // After the loop, row is the first free row; the buttons span all three columns.
    grid->addLayout(buttons, row, 0, 1, 3);
    connect(applyButton, &QPushButton::clicked, this, &SoundSettingsDialog::onApply);
    connect(cancelButton, &QPushButton::clicked, this, &SoundSettingsDialog::onCancel);

    // A second start of the output; the window opens whatever it says.
    if (!EventSounds::instance().startOutputAgain())
        vessar::ui::message(QString::fromUtf8(kSoundInitFailedText), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
}

// Runs at every showing, since the dialog object is reused. Where a kind's file exists its path
// replaces text left from an earlier, cancelled session; the other edits keep what they hold.
void SoundSettingsDialog::showEvent(QShowEvent* e)
{
    const EventSounds& sounds = EventSounds::instance();
    for (const EventSoundInfo& info : EventSoundKinds())
        if (QFileInfo::exists(sounds.filePath(info.kind)))
            fileEdit(info.kind)->setText(sounds.filePath(info.kind));
    QDialog::showEvent(e);
}

void SoundSettingsDialog::onChooseFile(EventSoundKind kind)
{
    const QString name = vessar::ui::openFileName(QStringLiteral("Выбор файла"), QFileInfo(fileEdit(kind)->text()).path(),
                                                  QStringLiteral("MPEG Layer 3 (*.mp3)"), this);
    // An empty name leaves the edit unchanged.
    if (!name.isEmpty())
        fileEdit(kind)->setText(name);
}

// Plays the path now in the edit, so a file can be heard before it is applied.
void SoundSettingsDialog::onPlay(EventSoundKind kind) { EventSounds::instance().preview(fileEdit(kind)->text()); }

void SoundSettingsDialog::onApply()
{
    QMap<EventSoundKind, QString> chosen;
    // Every kind is passed on, edited or not, with empty texts included.
    for (const EventSoundInfo& info : EventSoundKinds())
        chosen.insert(info.kind, fileEdit(info.kind)->text());
    // A folder failure is reported alone and hides the per-file failures, which otherwise appear
    // joined in one message. The dialog closes in either case.
    const SoundApplyResult r = EventSounds::instance().apply(chosen);
    if (r.folderFailed)
        vessar::ui::message(QString::fromUtf8(kSoundFolderFailedText), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
    else if (!r.failures.isEmpty())
        vessar::ui::message(r.failures.join(QLatin1Char('\r')), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
    EventSounds::instance().stopPreview();
    accept();
}

void SoundSettingsDialog::onCancel() { reject(); }

// Escape and the window's close button reach QDialog through reject() as well, so stopping the
// preview here covers them along with the cancel button. accept() does not come this way, so
// onApply stops the preview itself.
void SoundSettingsDialog::reject()
{
    EventSounds::instance().stopPreview();
    QDialog::reject();
}

} // namespace vessar::monitoring
