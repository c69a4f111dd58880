/*
 * Maps event sound kinds to MP3 files and plays, previews and replaces those files through an
 * installed player. The table in EventSoundKinds ties each kind to its file stem, and filePath
 * builds on it for playing, presence checks and copying alike. The player has to be set before
 * prepare(), which starts the output and records which files exist; playIfPresent relies on these
 * flags, while play looks at the disk itself. After apply() has copied files, refreshPresent()
 * brings the flags up to date.
 */
#include "monitoring/eventsounds.h"

#include "monitoring/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vessar::monitoring {

const std::array<EventSoundInfo, kEventSoundKindCount>& EventSoundKinds()
{
    // The rows must stand in the order of the enum, because EventSoundInfoOf uses the enum value
    // as the index.
    static const std::array<EventSoundInfo, kEventSoundKindCount> kinds{{
        {EventSoundKind::Alarm, "alarm", "Взлом:", "UnitAdvEditBtn1", "AdvGlowButton3"},
        {EventSoundKind::Pass, "pass", "Проход:", "UnitAdvEditBtn2", "AdvGlowButton4"},
        {EventSoundKind::Denied, "denied", "Отказ в доступе:", "UnitAdvEditBtn3", "AdvGlowButton5"},
        {EventSoundKind::Unknown, "unknown", "Неизвестный ключ:", "UnitAdvEditBtn8", "AdvGlowButton10"},
        {EventSoundKind::Fire, "fire", "Пожарная тревога:", "UnitAdvEditBtn4", "AdvGlowButton6"},
        {EventSoundKind::Gerkon, "gerkon", "Геркон разомкнут:", "UnitAdvEditBtn5", "AdvGlowButton7"},
        {EventSoundKind::Timeout, "timeout", "Потеря связи \r\nс контроллером:", "UnitAdvEditBtn7", "AdvGlowButton9"},
        {EventSoundKind::Confirmw, "confirmw", "Окно подтверждения \r\nдоступа:", "UnitAdvEditBtn6", "AdvGlowButton8"},
    }};
    return kinds;
}

const EventSoundInfo& EventSoundInfoOf(EventSoundKind kind) { return EventSoundKinds()[static_cast<int>(kind)]; }

std::optional<EventSoundKind> EventSoundKindByName(const QString& stem)
{
    for (const EventSoundInfo& i : EventSoundKinds())
        if (stem == QLatin1String(i.stem))
            return i.kind;
    return std::nullopt;
}

std::optional<EventSoundKind> EventSoundKindOf(EventSound sound)
{
    // The two enums are joined by text: EventSoundName must return exactly the file stem, as
    // "gerkon" does. No EventSound leads to Confirmw; that kind is asked for directly.
    return sound == EventSound::None ? std::nullopt : EventSoundKindByName(EventSoundName(sound));
}

EventSounds& EventSounds::instance()
{
    static EventSounds sounds;
    return sounds;
}

void EventSounds::setPlayer(std::shared_ptr<vessar::media::SoundPlayer> player) { m_player = std::move(player); }

void EventSounds::setProgramDir(const QString& dir) { m_programDir = dir; }

QString EventSounds::soundDir() const
{
    // Without a set folder the running program's own folder is used. The path is cleaned so that
    // apply() can compare paths as text.
    const QString base = m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir;
    return QDir::cleanPath(base + QStringLiteral("/sound"));
}

QString EventSounds::filePath(EventSoundKind kind) const
{
    return soundDir() + QLatin1Char('/') + QLatin1String(EventSoundInfoOf(kind).stem) + QStringLiteral(".mp3");
}

void EventSounds::prepare()
{
    // Both are cleared first, so when the player is missing or its output fails to start, nothing
    // from an earlier call remains and playIfPresent stays silent.
    m_ready = false;
    m_present.fill(false);
    if (!m_player || !m_player->startOutput())
        return;
    m_ready = true;
    refreshPresent();
}

void EventSounds::refreshPresent()
{
    // Flags are only raised here; a file deleted since then keeps its flag until the next
    // prepare() or reset(), and play() then finds it missing.
    for (const EventSoundInfo& i : EventSoundKinds())
        if (QFileInfo::exists(filePath(i.kind)))
            m_present[static_cast<int>(i.kind)] = true;
}

void EventSounds::play(EventSoundKind kind)
{
    const QString file = filePath(kind);
    // Tested before the player is called, since starting a sound would cut the one that is
    // playing.
    if (!m_player || !QFileInfo::exists(file))
        return;
    if (!m_player->play(vessar::media::SoundStream::Event, file))
        qCWarning(lcMonitoring) << "sound: cannot play" << file;
}

void EventSounds::playIfPresent(EventSoundKind kind)
{
    // A file added after prepare() is not heard through this method until refreshPresent() has
    // run.
    if (m_ready && present(kind))
        play(kind);
}

bool EventSounds::startOutputAgain() { return m_player && m_player->startOutput(); }

void EventSounds::preview(const QString& file)
{
    // isFile() also refuses a folder, which a hand-typed path may name.
    if (!m_player || !QFileInfo(file).isFile())
        return;
    if (!m_player->play(vessar::media::SoundStream::Preview, file))
        qCWarning(lcMonitoring) << "sound: cannot preview" << file;
}

void EventSounds::stopPreview()
{
    if (m_player)
        m_player->stop(vessar::media::SoundStream::Preview);
}

SoundApplyResult EventSounds::apply(const QMap<EventSoundKind, QString>& chosen)
{
    SoundApplyResult result;
    // mkpath() also succeeds when the folder is already there, so a failure means there is nowhere
    // to copy to.
    if (!QDir().mkpath(soundDir())) {
        result.folderFailed = true;
        return result;
    }
    // This differs from the enum's order and sets the order of both copied and failures.
    const EventSoundKind order[] = {EventSoundKind::Alarm,  EventSoundKind::Pass,     EventSoundKind::Denied,
                                    EventSoundKind::Fire,   EventSoundKind::Gerkon,   EventSoundKind::Confirmw,
                                    EventSoundKind::Timeout, EventSoundKind::Unknown};
    for (EventSoundKind kind : order) {
        const QString source = chosen.value(kind);
        const QString target = filePath(kind);
        // Rows with an empty text or without a real file are passed over without a failure entry.
        // Copying a file onto itself is skipped as well; the source path is cleaned first, as the
        // target already is.
        if (source.isEmpty() || !QFileInfo(source).isFile() || QDir::cleanPath(source) == target)
            continue;
        QFile in(source);
        // QSaveFile writes to a temporary file, and commit() puts it in the target's place as the
        // last step.
        QSaveFile out(target);
        QString error;
        if (!in.open(QIODevice::ReadOnly))
            error = in.errorString();
        else if (!out.open(QIODevice::WriteOnly))
            error = out.errorString();
        else if (out.write(in.readAll()) < 0 || in.error() != QFileDevice::NoError)
            error = out.errorString();
        else if (!out.commit())
            error = out.errorString();
        if (!error.isEmpty()) {
            out.cancelWriting();
            qCWarning(lcMonitoring) << "sound: cannot replace" << target << "from" << source << error;
            result.failures << QStringLiteral("Не удалось заменить файл %1 файлом %2: %3").arg(target, source, error);
            // One failed file does not stop the remaining ones.
            continue;
        }
        result.copied << kind;
    }
    return result;
}

// Releases this object's share of the player; other holders keep it alive.
void EventSounds::reset()
{
    m_player.reset();
    m_programDir.clear();
    m_ready = false;
    m_present.fill(false);
}

} // namespace vessar::monitoring
