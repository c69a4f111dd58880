#pragma once
// The eight event sound kinds, their files "sound/<kind>.mp3" beside the program, whether the
// audio output started and which files were found, the event sound (one stream: a new sound cuts
// the last) and the preview of the settings window, and the replacement of sound files.
#include "monitoring/eventtext.h"
#include "platform/media/soundplayer.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace vessar::monitoring {

// In the order of the settings window's rows.
enum class EventSoundKind { Alarm, Pass, Denied, Unknown, Fire, Gerkon, Timeout, Confirmw };
inline constexpr int kEventSoundKindCount = 8;

struct EventSoundInfo {
    EventSoundKind kind;
    const char* stem;     // file name without ".mp3"
    const char* caption;  // the settings window's row caption
    const char* edit;     // objectName of the row's file edit
    const char* button;   // objectName of the row's play button
};
const std::array<EventSoundInfo, kEventSoundKindCount>& EventSoundKinds();
const EventSoundInfo& EventSoundInfoOf(EventSoundKind kind);
// By file stem ("pass", "confirmw", ...).
std::optional<EventSoundKind> EventSoundKindByName(const QString& stem);
// The kind of a live event's sound (None has none).
std::optional<EventSoundKind> EventSoundKindOf(EventSound sound);

// What "Применить" did.
struct SoundApplyResult {
    bool folderFailed = false;       // the sound folder could not be made: nothing copied
    QList<EventSoundKind> copied;    // in the order they were copied
    QStringList failures;            // one operator text per file that could not be replaced
};

class EventSounds {
public:
    // The process's sounds.
    static EventSounds& instance();

    // The audio output (the program installs the real one; tests a recording one).
    void setPlayer(std::shared_ptr<vessar::media::SoundPlayer> player);
    vessar::media::SoundPlayer* player() const { return m_player.get(); }
    // The folder the program lies in ("sound" is made below it).
    void setProgramDir(const QString& dir);
    QString soundDir() const;
    QString filePath(EventSoundKind kind) const;

    // The sound step of the main window's creation: SoundReady and each file's presence.
    void prepare();
    bool ready() const { return m_ready; }
    bool present(EventSoundKind kind) const { return m_present[static_cast<int>(kind)]; }
    // After the settings window: kinds whose file now exists become present (never the reverse).
    void refreshPresent();

    // PlayEventSound: when the kind's file exists, the last event sound stops and this one plays;
    // a missing file leaves a playing sound alone.
    void play(EventSoundKind kind);
    // What the live events and the confirmation window call: the kind plays when it is present.
    void playIfPresent(EventSoundKind kind);

    // The settings window's second start of the output; false when it fails.
    bool startOutputAgain();
    void preview(const QString& file);
    void stopPreview();

    // "Применить": the sound folder is made when missing; then every chosen file that exists and
    // is not already the kind's file replaces it (through a temporary file, so a failed copy
    // leaves the old sound whole). chosen: the text of each row's edit.
    SoundApplyResult apply(const QMap<EventSoundKind, QString>& chosen);

    // Back to the state before prepare() (tests).
    void reset();

private:
    std::shared_ptr<vessar::media::SoundPlayer> m_player;
    QString m_programDir;
    bool m_ready = false;
    std::array<bool, kEventSoundKindCount> m_present{};
};

inline constexpr char kSoundInitFailedText[] = "Ошибка инициализации проигрывателя";
inline constexpr char kSoundFolderFailedText[] = "Ошибка создания папки";

} // namespace vessar::monitoring
