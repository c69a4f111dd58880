#pragma once
// The event text table: what the operator reads for an event (qualifier `evnh` and code `evn`),
// the reader text by the controller's reader orientation, and what the live handler does with it
// (sound, camera pop-up, refusal flag, hint colour). The live monitoring grid and the event
// journal both decode through DecodeEventText; the temperature events carry their sensor words,
// which DecodeTemperatures and DecodeInputLimits turn into text.
#include <QColor>
#include <QString>

#include <optional>

namespace vessar::monitoring {

// The event sounds, named after their sound files (PlayEventSound family).
enum class EventSound { None, Pass, Denied, Unknown, Alarm, Fire, Gerkon, Timeout };

// "pass", "denied", "unknown", "alarm", "fire", "gerkon", "timeout"; empty for None.
QString EventSoundName(EventSound sound);

// A camera pop-up request: the reader (1 or 2; 0 = the controller's common camera, break-in) and
// the event kind, numbered as the camera bindings' list "Открывать окно на событие:":
// 1 "доступ разрешен", 2 "проход", 3 "отказ в доступе (ключ)", 4 "... (лимит проходов)",
// 5 "... (график)", 6 "... (режим)", 7 "... (повторный проход)", 8 "неизвестный ключ";
// kind 0 goes with reader 0 (break-in).
struct CameraRequest {
    int reader = 0;
    int kind = 0;
    friend bool operator==(const CameraRequest&, const CameraRequest&) = default;
};

// Which colour an event's hint on the live plan takes (see EventHintColour).
enum class EventHintKind {
    Other,
    Passage,     // 00/03, 00/05
    RefusedKey,  // 01/02, 01/04, 02/02, 02/04: a refused or unregistered key
    BreakIn,     // 00/01
};

struct DecodedEvent {
    bool matched = false;     // false: no row of the table; text is "[qualifier][code]"
    QString text;             // grid column "Событие"
    QString readerText;       // grid column "Считыватель": reader, housing or sensor text
    // 1 or 2 for the events bound to reader 1 or reader 2 (the journal's "reader" column);
    // 0 for the reader-housing events and every event without a reader text.
    int readerSide = 0;
    EventSound sound = EventSound::None;
    std::optional<CameraRequest> camera;
    bool refusal = false;     // handed to the photo monitor
    EventHintKind hint = EventHintKind::Other;
};

struct EventTextOptions {
    // settings.ini [dops] brask1507 = "1": the edition with other texts for the alarm-loop inputs.
    bool brask1507Mode = false;
    // The event journal's form: reader texts for an orientation other than 1 and 2 are short
    // ("сч. 1", "сч. 1.2"), and a pair without a row is written with its numbers in decimal.
    bool journal = false;
};

// qualifier and code: two hexadecimal digits each ("00", "0A"; either case). vor: the controller's
// reader orientation (1, 2, anything else = not set). sensorWords: 16 hexadecimal digits for the
// temperature events (0303, 0302, 0402, 0403), otherwise ignored. A pair without a row, or texts
// that are not two hexadecimal digits, give "[" + qualifier + "][" + code + "]" as passed
// (journal: the numbers in decimal) and nothing else.
DecodedEvent DecodeEventText(const QString& qualifier, const QString& code, int vor,
                             const QString& sensorWords, const EventTextOptions& options = {});
// The same keyed by numbers (the journal reads `evnh` and `evn` as integers); values outside
// 0..255 match no row. The unmatched text has two upper-case hexadecimal digits per number, or
// decimal numbers in the journal's form.
DecodedEvent DecodeEventText(int qualifier, int code, int vor, const QString& sensorWords,
                             const EventTextOptions& options = {});

// Sensor words: 16 hexadecimal digits, four per input, input 1 last. For input n = 1 .. count
// (count 2 or 4): "[tn=X]" for the word 7FFF (no sensor), else "[tn=" + degrees + "°]".
// A text that is not exactly 16 characters long gives "error".
QString DecodeTemperatures(const QString& sensorWords, int count);
// H = digits 13-14, L = digits 15-16; for input n = 1 .. count: "[tn>H]" when bit n-1 of H is set,
// then "[tn<L]" when bit n-1 of L is set. Not exactly 16 characters gives "error".
QString DecodeInputLimits(const QString& sensorWords, int count);

// Background colour of an event's hint beside its controller on the live plan: with a key,
// light green for a passage, salmon red for a refused or unregistered key, yellow otherwise;
// without a key, red for a break-in, light grey otherwise.
QColor EventHintColour(EventHintKind hint, bool withKey);

} // namespace vessar::monitoring
