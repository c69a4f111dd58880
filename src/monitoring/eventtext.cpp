// The event text table and its decoders.
#include "monitoring/eventtext.h"

#include "devices/controllers.h"
#include "platform/text/numbers.h"

#include <QLocale>

#include <array>
#include <iterator>

using vessar::text::HexToInt64;
using vessar::text::HexToInt64Def;
namespace vessar::monitoring {

namespace {

// How a row's event text is made.
enum class TextRule : quint8 {
    Fixed,        // the row's text
    PassesLeft,   // text + the code as a decimal number
    Temperature,  // text + (code / 10 + 25, one decimal) + " °C"
    PanelBits,    // text + "D<n> " for every set bit of the code, n = firstInput + bit
};

// What goes into the reader column.
enum class ReaderRule : quint8 {
    None,
    Side,          // reader 1 or 2 by the orientation: "вход", "выход", "считыватель N"
    Housing,       // reader housing of a reader unit: "вход 1", "выход 2", "считыватель U.R"
    Temperatures,  // DecodeTemperatures(sensor words, sensorCount)
    InputLimits,   // DecodeInputLimits(sensor words, sensorCount)
};

using enum EventSound;
using enum EventHintKind;

// One entry of the event table: a range of codes under one qualifier, with its texts and
// reactions. The defaults describe an event without reader, sound, camera or refusal, so each
// builder below sets just what differs.
struct Row {
    quint8 qualifier = 0;
    quint8 codeFrom = 0;   // the row matches every code from codeFrom to codeTo
    quint8 codeTo = 0;
    const char* text = "";
    const char* brask1507Text = nullptr;  // replaces text while the brask1507 edition is on
    TextRule textRule = TextRule::Fixed;
    ReaderRule readerRule = ReaderRule::None;
    quint8 side = 0;         // Side: 1 or 2; Housing: the reader of the unit, 1 or 2
    quint8 unit = 0;         // Housing: the reader unit (1 for qualifier 03, 2 for 83)
    quint8 sensorCount = 0;  // Temperatures, InputLimits
    quint8 firstInput = 0;   // PanelBits
    EventSound sound = None;
    // Signed, because 0 is a real value here (the controller's common camera) and absence needs a
    // value of its own.
    qint8 cameraReader = -1; // -1: no camera request
    quint8 cameraKind = 0;
    bool refusal = false;
    EventHintKind hint = Other;
};

// The full range of a code byte, for qualifiers whose code carries a number instead of naming an
// event.
constexpr int AnyCodeFrom = 0x00, AnyCodeTo = 0xFF;

// An event bound to reader `side`; cameraKind 0 requests no camera.
constexpr Row Side(int q, int c, const char* text, int side, EventSound sound = None,
                   int cameraKind = 0, bool refusal = false, EventHintKind hint = Other)
{
    Row r;
    r.qualifier = quint8(q);
    r.codeFrom = r.codeTo = quint8(c);
    r.text = text;
    r.readerRule = ReaderRule::Side;
    r.side = quint8(side);
    r.sound = sound;
    // With kind 0 cameraReader keeps its -1, and DecodeRow makes no request. The passage row of
    // reader 1 passes kind 2 and so asks for reader 1, kind 2.
    if (cameraKind > 0) {
        r.cameraReader = qint8(side);
        r.cameraKind = quint8(cameraKind);
    }
    r.refusal = refusal;
    r.hint = hint;
    return r;
}

// A reader-bound event of every code of the qualifier, its text made by the rule.
constexpr Row SideAnyCode(int q, const char* text, TextRule rule, int side)
{
    // Code 0 is a placeholder that the widened range replaces on the next lines. Such a row takes
    // up the whole qualifier, so no other row may use it.
    Row r = Side(q, 0, text, side);
    r.codeFrom = AnyCodeFrom;
    r.codeTo = AnyCodeTo;
    r.textRule = rule;
    return r;
}

// Borrows the side field for the reader within the unit. DecodeRow does not pass it on as
// readerSide for these rows, so housing events give just a reader text.
constexpr Row Housing(int q, int c, const char* text, int unit, int reader)
{
    Row r;
    r.qualifier = quint8(q);
    r.codeFrom = r.codeTo = quint8(c);
    r.text = text;
    r.readerRule = ReaderRule::Housing;
    r.unit = quint8(unit);
    r.side = quint8(reader);
    return r;
}

// count is the number of inputs to print, 2 or 4 in the table; the words themselves arrive with
// the event.
constexpr Row Sensors(int q, int c, const char* text, ReaderRule rule, int count)
{
    Row r;
    r.qualifier = quint8(q);
    r.codeFrom = r.codeTo = quint8(c);
    r.text = text;
    r.readerRule = rule;
    r.sensorCount = quint8(count);
    return r;
}

// For events with a sound but no reader text; no camera is requested unless the caller adds one,
// as BreakInRow does.
constexpr Row Reaction(int q, int c, const char* text, EventSound sound, bool refusal = false)
{
    Row r;
    r.qualifier = quint8(q);
    r.codeFrom = r.codeTo = quint8(c);
    r.text = text;
    r.sound = sound;
    r.refusal = refusal;
    return r;
}

constexpr Row BreakInRow(int q, int c, const char* text)
{
    Row r = Reaction(q, c, text, Alarm);
    // Reader 0 passes the test for a camera in DecodeRow, so a request is made even though its
    // kind is 0. That differs from Side, where kind 0 means no request.
    r.cameraReader = 0;  // the controller's common camera
    r.cameraKind = 0;
    r.hint = BreakIn;
    return r;
}

// Sub-device panel: every code but 00, one item per set bit.
constexpr Row Panel(int q, const char* text, int firstInput)
{
    Row r;
    r.qualifier = quint8(q);
    // Code 00 has no bit set and would give the heading alone. It is left out, so the pair E1 00
    // matches no row and is shown as "[E1][00]".
    r.codeFrom = 0x01;
    r.codeTo = AnyCodeTo;
    r.text = text;
    r.textRule = TextRule::PanelBits;
    r.firstInput = quint8(firstInput);
    return r;
}

// Text only; the base for Status as well.
constexpr Row Plain(int q, int c, const char* text)
{
    Row r;
    r.qualifier = quint8(q);
    r.codeFrom = r.codeTo = quint8(c);
    r.text = text;
    return r;
}

// Qualifier 04: controller status and diagnostics.
constexpr Row Status(int c, const char* text, const char* brask1507Text = nullptr)
{
    // brask1507Text stays null for rows that read the same in both editions, and EventTextOf then
    // falls back to text.
    Row r = Plain(0x04, c, text);
    r.brask1507Text = brask1507Text;
    return r;
}

// clang-format off
constexpr Row kRows[] = {
    // Events bound to a reader.
    Side(0x00, 0x02, "доступ разрешен", 1, None, 1),
    Side(0x00, 0x03, "проход", 1, Pass, 2, false, Passage),
    Side(0x00, 0x04, "доступ разрешен", 2, None, 1),
    Side(0x00, 0x05, "проход", 2, Pass, 2, false, Passage),
    Side(0x01, 0x02, "отказ в доступе (ключ)", 1, Denied, 3, true, RefusedKey),
    Side(0x01, 0x04, "отказ в доступе (ключ)", 2, Denied, 3, true, RefusedKey),
    Side(0x08, 0x02, "отказ в доступе (лимит проходов)", 1, Denied, 4, true),
    Side(0x08, 0x04, "отказ в доступе (лимит проходов)", 2, Denied, 4, true),
    Side(0x05, 0x02, "отказ в доступе (график)", 1, Denied, 5, true),
    Side(0x05, 0x04, "отказ в доступе (график)", 2, Denied, 5, true),
    Side(0x06, 0x02, "отказ в доступе (режим)", 1, Denied, 6, true),
    Side(0x06, 0x04, "отказ в доступе (режим)", 2, Denied, 6, true),
    Side(0x07, 0x02, "отказ в доступе (повторный проход)", 1, Denied, 7, true),
    Side(0x07, 0x04, "отказ в доступе (повторный проход)", 2, Denied, 7, true),
    Side(0x02, 0x02, "неизвестный ключ", 1, Unknown, 8, true, RefusedKey),
    Side(0x02, 0x04, "неизвестный ключ", 2, Unknown, 8, true, RefusedKey),
    Side(0x09, 0x01, "открытие с пульта", 1),
    Side(0x09, 0x02, "открытие с пульта", 2),
    SideAnyCode(0x77, "осталось проходов: ", TextRule::PassesLeft, 1),
    SideAnyCode(0x66, "осталось проходов: ", TextRule::PassesLeft, 2),
    Side(0x2F, 0x02, "подтвержден аппаратно", 1),
    Side(0x2F, 0x04, "подтвержден аппаратно", 2),
    Side(0x03, 0x08, "подтвержден программно", 1),
    Side(0x83, 0x08, "подтвержден программно", 2),
    Side(0x4F, 0x02, "не подтвержден аппаратно", 1),
    Side(0x4F, 0x04, "не подтвержден аппаратно", 2),
    Side(0x03, 0x09, "не подтвержден программно", 1),
    Side(0x83, 0x09, "не подтвержден программно", 2),
    Side(0x6F, 0x02, "подтвержден по таймауту", 1),
    Side(0x6F, 0x04, "подтвержден по таймауту", 2),
    Side(0x8F, 0x02, "не подтвержден по таймауту", 1),
    Side(0x8F, 0x04, "не подтвержден по таймауту", 2),
    SideAnyCode(0x9F, "подтвержден T=", TextRule::Temperature, 1),
    SideAnyCode(0xAF, "подтвержден T=", TextRule::Temperature, 2),
    SideAnyCode(0xBF, "не подтвержден T=", TextRule::Temperature, 1),
    SideAnyCode(0xDF, "не подтвержден T=", TextRule::Temperature, 2),
    Side(0xCF, 0x02, "ожидание подтверждения доступа", 1),
    Side(0xCF, 0x04, "ожидание подтверждения доступа", 2),
    Side(0xD1, 0x02, "ожидание контрольного ключа", 1),
    Side(0xD1, 0x04, "ожидание контрольного ключа", 2),

    // Reader housings: unit 1 (qualifier 03) and unit 2 (qualifier 83), readers 1 and 2.
    Housing(0x03, 0x04, "корпус считывателя открыт", 1, 1),
    Housing(0x03, 0x05, "корпус считывателя закрыт", 1, 1),
    Housing(0x03, 0x06, "корпус считывателя открыт", 1, 2),
    Housing(0x03, 0x07, "корпус считывателя закрыт", 1, 2),
    Housing(0x83, 0x04, "корпус считывателя открыт", 2, 1),
    Housing(0x83, 0x05, "корпус считывателя закрыт", 2, 1),
    Housing(0x83, 0x06, "корпус считывателя открыт", 2, 2),
    Housing(0x83, 0x07, "корпус считывателя закрыт", 2, 2),

    // Temperature inputs: the reader column carries the sensor text.
    Sensors(0x03, 0x03, "температура", ReaderRule::Temperatures, 2),
    Sensors(0x04, 0x03, "температура", ReaderRule::Temperatures, 4),
    Sensors(0x03, 0x02, "температура (выход за предел)", ReaderRule::InputLimits, 2),
    Sensors(0x04, 0x02, "температура (выход за предел)", ReaderRule::InputLimits, 4),

    // Reactions without a reader text.
    BreakInRow(0x00, 0x01, "ВЗЛОМ"),
    Reaction(0xFA, 0xFA, "ПОЖАРНАЯ ТРЕВОГА", Fire),
    Reaction(0x65, 0x65, "потеря связи с контроллером", Timeout),
    Reaction(0xD0, 0xD0, "геркон разомкнут", Gerkon),
    Reaction(0xD0, 0xD1, "геркон №2 разомкнут", Gerkon),
    Reaction(0x6F, 0x6F, "отказ в доступе (лимит мест)", Denied, true),

    // Sub-device panels.
    Panel(0xE1, "ПК#1 ", 1),
    Panel(0xE2, "ПК#2 ", 9),
    Plain(0xE3, 0x00, "ПК OK"),

    // Plain events.
    Plain(0x00, 0x08, "нажата кнопка"),
    Plain(0x00, 0x09, "проход по кнопке"),
    Plain(0x03, 0x00, "проверьте подключение D0 сч.1"),
    Plain(0x03, 0x01, "проверьте подключение D1 сч.1"),
    Plain(0x83, 0x00, "проверьте подключение D0 сч.2"),
    Plain(0x83, 0x01, "проверьте подключение D1 сч.2"),
    Plain(0x09, 0x09, "открытие с пульта"),
    Plain(0x0A, 0x02, "отказ в доступе дверь1"),
    Plain(0x0A, 0x04, "отказ в доступе дверь2"),
    Plain(0x0A, 0x08, "нажата кнопка (программно)"),
    Plain(0x0B, 0x02, "ВЗЛОМ дверь1"),
    Plain(0x0B, 0x04, "ВЗЛОМ дверь2"),
    Plain(0x0C, 0x02, "нажата кнопка дверь1"),
    Plain(0x0C, 0x04, "нажата кнопка дверь2"),
    Plain(0x0E, 0x02, "счетчик-1"),
    Plain(0x0E, 0x04, "счетчик-2"),
    Plain(0x5A, 0x00, "системная карта \"контроль\""),
    Plain(0x5A, 0x01, "системная карта \"открыт\""),
    Plain(0x5A, 0x02, "системная карта \"закрыт\""),
    Plain(0xC8, 0xC8, "контроллер переведен в режим \"контроль\""),
    Plain(0xC9, 0xC9, "контроллер переведен в режим \"открыт\""),
    Plain(0xCA, 0xCA, "контроллер переведен в режим \"закрыт\""),
    Plain(0xD0, 0x00, "закрытие корпуса (тампер)"),
    Plain(0xD0, 0x01, "открытие корпуса (тампер)"),
    Plain(0xD0, 0xC0, "геркон замкнут"),
    Plain(0xD0, 0xC1, "геркон №2 замкнут"),
    Plain(0xFE, 0x80, "самодиагностика выполнена"),
    Plain(0xFF, 0x80, "контроллер включен"),

    // Controller status and diagnostics (codes 02 and 03 are the temperature rows above).
    Status(0x00, "доступ окончен"),
    Status(0x01, "доступ одобрен"),
    Status(0x04, "ТШ: тревога ВХ1", "ТШ: тревога КНП"),
    Status(0x05, "ТШ: норма ВХ1", "ТШ: норма КНП"),
    Status(0x06, "ТШ: тревога ВХ2", "ТШ: тревога ГКН"),
    Status(0x07, "ТШ: норма ВХ2", "ТШ: норма ГКН"),
    Status(0x08, "ТШ: тревога ВХ3", "ТШ: тревога 220"),
    Status(0x09, "ТШ: норма ВХ3", "ТШ: норма 220"),
    Status(0x0A, "ТШ: тревога ВХ4", "ТШ: тревога БАТ"),
    Status(0x0B, "ТШ: норма ВХ4", "ТШ: норма БАТ"),
    Status(0x0C, "ТШ: тревога ВХ5", "ТШ: тревога ОХР"),
    Status(0x0D, "ТШ: норма ВХ5", "ТШ: норма ОХР"),
    Status(0x0E, "ТШ: постановка на контроль У"),
    Status(0x0F, "ТШ: снятие с контроля У"),
    Status(0x10, "ТШ: постановка на контроль Л"),
    Status(0x11, "ТШ: снятие с контроля Л"),
    Status(0x12, "модем: включение"),
    Status(0x13, "модем: отключение"),
    Status(0x14, "модем: ошибка PIN"),
    Status(0x15, "модем: ошибка PUK"),
    Status(0x16, "модем: неизвестная ошибка"),
    Status(0x17, "модем: готов к работе"),
    Status(0x18, "потеря связи Ethernet"),
    Status(0x19, "связь Ethernet восстановлена"),
    Status(0x1A, "модем: нет рег. сети"),
    Status(0x1B, "модем: отказ рег. сети"),
    Status(0x1C, "модем: нет рег. GPRS"),
    Status(0x1D, "модем: отказ рег. GPRS"),
    Status(0x1E, "отладка: вход 1 замкнут"),
    Status(0x1F, "отладка: вход 1 разомкнут"),
    Status(0x20, "отладка: вход 2 замкнут"),
    Status(0x21, "отладка: вход 2 разомкнут"),
    Status(0x22, "отладка: вход 3 замкнут"),
    Status(0x23, "отладка: вход 3 разомкнут"),
    Status(0x24, "отладка: вход 4 замкнут"),
    Status(0x25, "отладка: вход 4 разомкнут"),
    Status(0x26, "отладка: вход 5 замкнут"),
    Status(0x27, "отладка: вход 5 разомкнут"),
    Status(0x28, "отладка: замок 1 включен"),
    Status(0x29, "отладка: замок 1 выключен"),
    Status(0x2A, "отладка: замок 2 включен"),
    Status(0x2B, "отладка: замок 2 выключен"),
    Status(0x2C, "системная карта \"постановка на охрану + закрыт\""),
    Status(0x2D, "системная карта \"снятие с охраны + контроль\""),
    Status(0x2E, "системная карта \"постановка на охрану\""),
    Status(0x2F, "системная карта \"снятие с охраны\""),
    Status(0x34, "геркон норма"),
    Status(0x35, "геркон норма дверь1"),
    Status(0x36, "геркон норма дверь2"),
    Status(0x37, "канал связи GPRS"),
    Status(0x38, "канал связи Ethernet"),
    Status(0x39, "программный ключ"),
    Status(0x3A, "ошибка резервного сектора"),
    Status(0x3B, "замок 1: неисправность питания"),
    Status(0x3C, "замок 2: неисправность питания"),
    Status(0x3D, "сч. 1: неисправность питания"),
    Status(0x3E, "сч. 2: неисправность питания"),
    Status(0x3F, "замок 1: питание восстановлено"),
    Status(0x40, "замок 2: питание восстановлено"),
    Status(0x41, "сч. 1: питание восстановлено"),
    Status(0x42, "сч. 2: питание восстановлено"),
};
// clang-format on

// Row number of every (qualifier, code) pair; -1 where no row matches.
using PairIndex = std::array<qint16, 256 * 256>;

PairIndex BuildPairIndex()
{
    PairIndex index;
    // 0 is a valid row number, so empty slots need -1.
    index.fill(-1);
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const Row& row = kRows[i];
        // The counter is an int on purpose: a quint8 would wrap from 255 to 0, and the loop of a
        // row ending at FF would not finish.
        for (int code = row.codeFrom; code <= row.codeTo; ++code) {
            // The slot is qualifier * 256 + code: qualifier 04 with code 18 (hexadecimal) is 4 *
            // 256 + 24 = 1048. FindRow must compute it the same way.
            qint16& slot = index[row.qualifier * 256 + code];
            // Two rows for one pair stop a debug build at the first look-up. In a release build
            // the assertion is gone and the later row would win, so a new row must be checked
            // against the any-code and panel ranges too.
            Q_ASSERT_X(slot < 0, "BuildPairIndex", "two rows match one pair");
            // Row numbers are stored in 16 bits, which limits the table to 32768 rows.
            slot = qint16(i);
        }
    }
    return index;
}

const Row* FindRow(int qualifier, int code)
{
    // Built once, at the first call, and only read afterwards; C++ makes this initialisation
    // thread-safe. Each later look-up costs one array access, however long the table grows.
    static const PairIndex index = BuildPairIndex();
    // The numeric DecodeEventText passes its arguments on unchecked, so this test is what keeps
    // the index inside the array.
    if (qualifier < 0 || qualifier > 0xFF || code < 0 || code > 0xFF)
        return nullptr;
    const qint16 i = index[qualifier * 256 + code];
    return i < 0 ? nullptr : &kRows[i];
}

// The table's texts are narrow literals read as UTF-8, so the source file has to stay in that
// encoding.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// "вход" or "выход" for reader 1 or 2 of a controller with orientation 1 or 2; empty otherwise.
QString DirectionWord(int reader, int vor)
{
    // Any reader other than 1 is treated as reader 2; the table holds just these two.
    if (vor == 1)
        return reader == 1 ? QStringLiteral("вход") : QStringLiteral("выход");
    if (vor == 2)
        return reader == 1 ? QStringLiteral("выход") : QStringLiteral("вход");
    return {};
}

QString ReaderName(bool journal)
{
    return journal ? QStringLiteral("сч. ") : QStringLiteral("считыватель ");
}

QString SideText(int side, int vor, bool journal)
{
    // A known orientation replaces the reader number: side 2 with vor 1 gives "выход". With vor 0
    // it is "считыватель 2", or "сч. 2" in the journal.
    const QString word = DirectionWord(side, vor);
    return word.isEmpty() ? ReaderName(journal) + QString::number(side) : word;
}

QString HousingText(int unit, int reader, int vor, bool journal)
{
    // Unit 2, reader 1 gives "вход 1" with vor 1 and "считыватель 2.1" with vor 0. The unit is
    // named only in the second form.
    const QString word = DirectionWord(reader, vor);
    if (!word.isEmpty())
        return word + u' ' + QString::number(reader);
    return ReaderName(journal) + QString::number(unit) + u'.' + QString::number(reader);
}

// Code / 10 + 25 with one decimal, in the system's decimal separator (00 -> 25.0, FF -> 50.5).
QString CodeTemperatureText(int code)
{
    // Counting in whole tenths avoids floating-point rounding: code 73 (hexadecimal) is 115, plus
    // 250 is 365, printed as 36 and 5 around the separator.
    const int tenths = code + 250;
    return QString::number(tenths / 10) + QLocale::system().decimalPoint()
        + QString::number(tenths % 10);
}

QString EventTextOf(const Row& row, int code, bool brask1507Mode)
{
    // The edition's text is used only when the mode is on and the row has one; the rule below then
    // adds to whichever text was chosen.
    QString text = Utf8(brask1507Mode && row.brask1507Text ? row.brask1507Text : row.text);
    switch (row.textRule) {
    case TextRule::Fixed:
        break;
    case TextRule::PassesLeft:
        // The code is printed in decimal, so 0A shows as 10 passes left.
        text += QString::number(code);
        break;
    case TextRule::Temperature:
        text += CodeTemperatureText(code) + QStringLiteral(" °C");
        break;
    case TextRule::PanelBits:
        // Inputs are listed from the lowest bit up. Code 05 in the second panel, whose firstInput
        // is 9, has bits 0 and 2 set and gives "ПК#2 D9 D11 ", with a space after the last item.
        for (int bit = 0; bit < 8; ++bit)
            if (code & (1 << bit))
                text += u'D' + QString::number(row.firstInput + bit) + u' ';
        break;
    }
    return text;
}

// Four words of four hexadecimal digits, the width to which ParseEventFrame pads the sensor words.
// Both decoders below refuse any other length.
constexpr int SensorWordsLength = 16;

} // namespace

// These words double as file stems: EventSoundKindOf looks them up in the sound table, so changing
// one here without its stem there silences that sound.
QString EventSoundName(EventSound sound)
{
    switch (sound) {
    case None: return {};
    case Pass: return QStringLiteral("pass");
    case Denied: return QStringLiteral("denied");
    case Unknown: return QStringLiteral("unknown");
    case Alarm: return QStringLiteral("alarm");
    case Fire: return QStringLiteral("fire");
    case Gerkon: return QStringLiteral("gerkon");
    case Timeout: return QStringLiteral("timeout");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

QString DecodeTemperatures(const QString& sensorWords, int count)
{
    // An event of a temperature pair that comes without sensor words is empty here and also shows
    // "error" in the reader column.
    if (sensorWords.size() != SensorWordsLength)
        return QStringLiteral("error");
    QString text;
    // The cap matters: a fifth input would start at a negative position, before the first word.
    for (int n = 1; n <= qMin(count, 4); ++n) {
        // Input n is the word at characters 17 - 4n .. 20 - 4n: input 1 is the last word.
        const QString word = sensorWords.mid(SensorWordsLength - 4 * n, 4).toUpper();
        text += QStringLiteral("[t") + QString::number(n) + u'=';
        // The word 7FFF is shown as X instead of being converted to a temperature. In
        // "000000007FFF0110" input 1 is 0110 and input 2 is 7FFF, so the second item reads
        // "[t2=X]".
        text += word == QLatin1String("7FFF") ? QStringLiteral("X]")
                                              : QString::number(devices::HexToTemperature(word)) + u'°' + u']';
    }
    return text;
}

QString DecodeInputLimits(const QString& sensorWords, int count)
{
    if (sensorWords.size() != SensorWordsLength)
        return QStringLiteral("error");
    // Only the last word is used: its first byte holds the upper-limit bits, its second byte the
    // lower-limit bits, with bit 0 for input 1.
    const qint64 high = HexToInt64(sensorWords.mid(12, 2));
    const qint64 low = HexToInt64(sensorWords.mid(14, 2));
    QString text;
    // "0000000000000201" has high 2 and low 1, which gives "[t1<L][t2>H]". The two tests are
    // independent, so an input with both bits set is listed twice, and without any set bit the
    // text is empty.
    for (int n = 1; n <= qMin(count, 4); ++n) {
        const qint64 bit = qint64(1) << (n - 1);
        if (high & bit)
            text += QStringLiteral("[t") + QString::number(n) + QStringLiteral(">H]");
        if (low & bit)
            text += QStringLiteral("[t") + QString::number(n) + QStringLiteral("<L]");
    }
    return text;
}

namespace {

// The row's texts and reactions; matched stays false (and the text empty) without a row.
DecodedEvent DecodeRow(int qualifier, int code, int vor, const QString& sensorWords,
                       const EventTextOptions& options)
{
    DecodedEvent event;
    const Row* row = FindRow(qualifier, code);
    // Each caller tests matched and puts its own bracketed text in place of the empty one.
    if (!row)
        return event;
    event.matched = true;
    event.text = EventTextOf(*row, code, options.brask1507Mode);
    switch (row->readerRule) {
    case ReaderRule::None:
        break;
    case ReaderRule::Side:
        event.readerText = SideText(row->side, vor, options.journal);
        // Set for rows bound to a reader side only; the other reader rules leave the default, even
        // where the row's side field is filled.
        event.readerSide = row->side;
        break;
    case ReaderRule::Housing:
        event.readerText = HousingText(row->unit, row->side, vor, options.journal);
        break;
    case ReaderRule::Temperatures:
        event.readerText = DecodeTemperatures(sensorWords, row->sensorCount);
        break;
    case ReaderRule::InputLimits:
        event.readerText = DecodeInputLimits(sensorWords, row->sensorCount);
        break;
    }
    event.sound = row->sound;
    // The row's -1 becomes an absent request, so users of the event need not know that marker.
    if (row->cameraReader >= 0)
        event.camera = CameraRequest{row->cameraReader, row->cameraKind};
    event.refusal = row->refusal;
    event.hint = row->hint;
    return event;
}

// Two hexadecimal digits (either case) -> 0..255; anything else -> -1.
int ByteOfHexText(const QString& text)
{
    // The length test comes first, because longer text such as "100" can be valid hexadecimal and
    // still lie outside a byte.
    if (text.size() != 2)
        return -1;
    // The default of -1 turns text that is not hexadecimal into the same refusal as a wrong
    // length, without an exception.
    const qint64 value = HexToInt64Def(text.toUpper(), -1);
    return value < 0 ? -1 : int(value);
}

QString UnmatchedText(const QString& qualifier, const QString& code)
{
    return u'[' + qualifier + QStringLiteral("][") + code + u']';
}

} // namespace

DecodedEvent DecodeEventText(const QString& qualifier, const QString& code, int vor,
                             const QString& sensorWords, const EventTextOptions& options)
{
    const int q = ByteOfHexText(qualifier);
    const int c = ByteOfHexText(code);
    // The journal shows an unmatched pair in decimal, which the numeric overload does: "E1" and
    // "00" become "[225][0]". This call cannot come back here, since the two overloads differ in
    // their argument types.
    if (q >= 0 && c >= 0 && options.journal)
        return DecodeEventText(q, c, vor, sensorWords, options);
    DecodedEvent event;
    if (q >= 0 && c >= 0)
        event = DecodeRow(q, c, vor, sensorWords, options);
    // Covers both an unknown pair and text that is not two hexadecimal digits. The texts are shown
    // exactly as received, so "100" with "02" gives "[100][02]".
    if (!event.matched)
        event.text = UnmatchedText(qualifier, code);
    return event;
}

DecodedEvent DecodeEventText(int qualifier, int code, int vor, const QString& sensorWords,
                             const EventTextOptions& options)
{
    DecodedEvent event = DecodeRow(qualifier, code, vor, sensorWords, options);
    if (!event.matched) {
        // Outside the journal the numbers get two upper-case hexadecimal digits, the form the text
        // overload receives from event frames: 225 and 0 give "[E1][00]".
        const auto number = [&](int value) {
            return options.journal ? QString::number(value)
                                   : QStringLiteral("%1").arg(value, 2, 16, QChar(u'0')).toUpper();
        };
        event.text = UnmatchedText(number(qualifier), number(code));
    }
    return event;
}

QColor EventHintColour(EventHintKind hint, bool withKey)
{
    // The key decides which hints count. With a key a break-in falls to the default yellow;
    // without one a passage or a refused key is light grey, and only a break-in stands out.
    if (withKey) {
        switch (hint) {
        // The decimal numbers beside the colours hold the same bytes in blue, green, red order:
        // 782750 is 0BF19E in hexadecimal, while QColor takes red first. Swap the outer bytes when
        // comparing the two.
        case Passage: return QColor(0x9E, 0xF1, 0x0B);     // 782750: light green
        case RefusedKey: return QColor(0xF7, 0x86, 0x6F);  // 7309047: salmon red
        default: return QColor(0xFF, 0xFF, 0x00);          // yellow
        }
    }
    if (hint == BreakIn)
        return QColor(0xFD, 0x51, 0x4D);  // 5067261: red
    return QColor(0xCD, 0xD6, 0xD1);      // 13752013: light grey
}

} // namespace vessar::monitoring
