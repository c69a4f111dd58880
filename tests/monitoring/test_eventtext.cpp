// The event text table: every row's texts and reactions, the reader texts by orientation, the
// temperature and limit decoders, and the pairs that have no row.
#include "monitoring/eventtext.h"

#include <QLocale>
#include <QSet>
#include <gtest/gtest.h>

#include <vector>

using namespace vessar::monitoring;

namespace {

// Checks the event decoder against hand-kept tables of expected results. The arrays come first,
// grouped by what a row needs to state: a reader side, reader texts, reactions or just a text. The
// tests loop over them through Decode, which turns numbers into two-digit hex text, or call the
// numeric form of DecodeEventText directly. PairsWithARow merges the same arrays into one set, and
// the sweep over the 65536 pairs uses it to decide which must match. A row added to the decoder
// but to no array here therefore fails the sweep, and so does a row dropped from the decoder.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Two is a minimum width, not a limit: 10 gives "0A", but 256 gives "100". Upper case matters
// because the results are compared with the decoder's bracketed fallback text.
QString Hex2(int value) { return QStringLiteral("%1").arg(value, 2, 16, QChar(u'0')).toUpper(); }

// Unique only while the code stays within 0 to 255. 03/04 gives 3 * 256 + 4 = 772, but a code of
// 256 under qualifier 0 would collide with code 0 under qualifier 1.
int PairKey(int qualifier, int code) { return qualifier * 256 + code; }

using enum EventSound;

// ---- The table as the operator knows it ----------------------------------------------------

// Events bound to reader 1 or 2. cameraKind 0: no camera request (else reader = side).
struct SideRow {
    int q, c;
    const char* text;
    // Serves twice: it is the expected readerSide, and it picks the reader 1 or reader 2 column of
    // kSideTexts. A value other than 1 would be read as reader 2 there.
    int side;
    EventSound sound;
    int cameraKind;
    bool refusal;
    // Rows that leave this out expect Other. Being a refusal does not imply RefusedKey: the pass
    // limit, schedule, mode and repeated pass refusals expect Other, while the refused and unknown
    // keys set it explicitly.
    EventHintKind hint = EventHintKind::Other;
};
// The side is written out because no single rule yields it from the pair. Under 00 the codes 02
// and 03 belong to reader 1 and 04 and 05 to reader 2; under 09 the codes 01 and 02 do the job;
// for 03/08 and 83/08 the code is the same and the qualifier tells the readers apart.
const SideRow kSideRows[] = {
    {0x00, 0x02, "доступ разрешен", 1, None, 1, false},
    {0x00, 0x03, "проход", 1, Pass, 2, false, EventHintKind::Passage},
    {0x00, 0x04, "доступ разрешен", 2, None, 1, false},
    {0x00, 0x05, "проход", 2, Pass, 2, false, EventHintKind::Passage},
    {0x01, 0x02, "отказ в доступе (ключ)", 1, Denied, 3, true, EventHintKind::RefusedKey},
    {0x01, 0x04, "отказ в доступе (ключ)", 2, Denied, 3, true, EventHintKind::RefusedKey},
    {0x08, 0x02, "отказ в доступе (лимит проходов)", 1, Denied, 4, true},
    {0x08, 0x04, "отказ в доступе (лимит проходов)", 2, Denied, 4, true},
    {0x05, 0x02, "отказ в доступе (график)", 1, Denied, 5, true},
    {0x05, 0x04, "отказ в доступе (график)", 2, Denied, 5, true},
    {0x06, 0x02, "отказ в доступе (режим)", 1, Denied, 6, true},
    {0x06, 0x04, "отказ в доступе (режим)", 2, Denied, 6, true},
    {0x07, 0x02, "отказ в доступе (повторный проход)", 1, Denied, 7, true},
    {0x07, 0x04, "отказ в доступе (повторный проход)", 2, Denied, 7, true},
    {0x02, 0x02, "неизвестный ключ", 1, Unknown, 8, true, EventHintKind::RefusedKey},
    {0x02, 0x04, "неизвестный ключ", 2, Unknown, 8, true, EventHintKind::RefusedKey},
    {0x09, 0x01, "открытие с пульта", 1, None, 0, false},
    {0x09, 0x02, "открытие с пульта", 2, None, 0, false},
    {0x2F, 0x02, "подтвержден аппаратно", 1, None, 0, false},
    {0x2F, 0x04, "подтвержден аппаратно", 2, None, 0, false},
    {0x03, 0x08, "подтвержден программно", 1, None, 0, false},
    {0x83, 0x08, "подтвержден программно", 2, None, 0, false},
    {0x4F, 0x02, "не подтвержден аппаратно", 1, None, 0, false},
    {0x4F, 0x04, "не подтвержден аппаратно", 2, None, 0, false},
    {0x03, 0x09, "не подтвержден программно", 1, None, 0, false},
    {0x83, 0x09, "не подтвержден программно", 2, None, 0, false},
    {0x6F, 0x02, "подтвержден по таймауту", 1, None, 0, false},
    {0x6F, 0x04, "подтвержден по таймауту", 2, None, 0, false},
    {0x8F, 0x02, "не подтвержден по таймауту", 1, None, 0, false},
    {0x8F, 0x04, "не подтвержден по таймауту", 2, None, 0, false},
    {0xCF, 0x02, "ожидание подтверждения доступа", 1, None, 0, false},
    {0xCF, 0x04, "ожидание подтверждения доступа", 2, None, 0, false},
    {0xD1, 0x02, "ожидание контрольного ключа", 1, None, 0, false},
    {0xD1, 0x04, "ожидание контрольного ключа", 2, None, 0, false},
};

// Reader-bound rows that take every code of their qualifier; the text ends with the code's value.
enum class CodeValue { PassesLeft, Temperature };
// There is no code field, because PairsWithARow enters these qualifiers with each of the 256
// codes. A qualifier listed here must not need a separate text for one particular code.
struct AnyCodeRow {
    int q;
    // Keeps its trailing space or equals sign, since the test appends the value directly:
    // "осталось проходов: " and "115" make the whole text.
    const char* prefix;
    CodeValue value;
    int side;
};
// With the code used up as a value, the qualifier alone carries both the outcome and the reader:
// 9F and AF are the confirmed pair for readers 1 and 2, BF and DF the unconfirmed one.
const AnyCodeRow kAnyCodeRows[] = {
    {0x77, "осталось проходов: ", CodeValue::PassesLeft, 1},
    {0x66, "осталось проходов: ", CodeValue::PassesLeft, 2},
    {0x9F, "подтвержден T=", CodeValue::Temperature, 1},
    {0xAF, "подтвержден T=", CodeValue::Temperature, 2},
    {0xBF, "не подтвержден T=", CodeValue::Temperature, 1},
    {0xDF, "не подтвержден T=", CodeValue::Temperature, 2},
};

// Holds reader texts per row instead of using kSideTexts, because these events name a reader while
// their readerSide stays 0.
struct HousingRow {
    int q, c;
    const char* text;
    // Expected for orientation 1 both live and in the journal; the same holds for vor2. Only the
    // text for other orientations has a separate journal form.
    const char* vor1;
    const char* vor2;
    const char* other;
    const char* journalOther;
};
// An even code is the opened housing and the odd one after it the closed housing. Codes 04 and 05
// concern the first reader, 06 and 07 the second. The qualifier shows only in the texts for other
// orientations, where 03 gives 1.1 and 1.2 and 83 gives 2.1 and 2.2; for orientations 1 and 2 both
// qualifiers read alike.
const HousingRow kHousingRows[] = {
    {0x03, 0x04, "корпус считывателя открыт", "вход 1", "выход 1", "считыватель 1.1", "сч. 1.1"},
    {0x03, 0x05, "корпус считывателя закрыт", "вход 1", "выход 1", "считыватель 1.1", "сч. 1.1"},
    {0x03, 0x06, "корпус считывателя открыт", "выход 2", "вход 2", "считыватель 1.2", "сч. 1.2"},
    {0x03, 0x07, "корпус считывателя закрыт", "выход 2", "вход 2", "считыватель 1.2", "сч. 1.2"},
    {0x83, 0x04, "корпус считывателя открыт", "вход 1", "выход 1", "считыватель 2.1", "сч. 2.1"},
    {0x83, 0x05, "корпус считывателя закрыт", "вход 1", "выход 1", "считыватель 2.1", "сч. 2.1"},
    {0x83, 0x06, "корпус считывателя открыт", "выход 2", "вход 2", "считыватель 2.2", "сч. 2.2"},
    {0x83, 0x07, "корпус считывателя закрыт", "выход 2", "вход 2", "считыватель 2.2", "сч. 2.2"},
};

// Temperature events: sensor words with inputs 1 0190 (25°), 2 01A0 (26°), 3 and 4 absent; limit
// words with H = 05 (inputs 1 and 3 above) and L = FA (inputs 2 and 4 below, bits 4-7 unused).
const char* const kWords = "7FFF7FFF01A00190";
// In bits, 05 is 0101, so inputs 1 and 3 are above. FA is 1111 1010, whose low half sets bits 1
// and 3, so inputs 2 and 4 are below.
const char* const kLimitWords = "00000000000005FA";  // H = 05, L = FA
struct SensorRow {
    int q, c;
    const char* text;
    const char* readerText;
};
// The qualifier sets how many inputs are listed, two for 03 and four for 04, and the code sets how
// the words are read, 03 as temperatures and 02 as limits. Words count from the right, so the last
// one is input 1: 0190 is 400, and 400 / 16 = 25°.
const SensorRow kSensorRows[] = {
    {0x03, 0x03, "температура", "[t1=25°][t2=26°]"},
    {0x04, 0x03, "температура", "[t1=25°][t2=26°][t3=X][t4=X]"},
    {0x03, 0x02, "температура (выход за предел)", "[t1>H][t2<L]"},
    {0x04, 0x02, "температура (выход за предел)", "[t1>H][t2<L][t3>H][t4<L]"},
};

struct ReactionRow {
    int q, c;
    const char* text;
    EventSound sound;
    // An empty value means that no camera is asked for, whereas CameraRequest{0, 0} is a real
    // request whose two numbers are zero. The break-in row expects the latter, so the two must not
    // be treated as equal.
    std::optional<CameraRequest> camera;
    bool refusal;
    EventHintKind hint = EventHintKind::Other;
};
// The pair decides, not the qualifier. 6F/6F is the refusal for lack of places, while 6F/02 and
// 6F/04 in kSideRows are confirmations by timeout; D0 likewise has an open contact here and its
// closing and tamper events in kPlainRows.
const ReactionRow kReactionRows[] = {
    {0x00, 0x01, "ВЗЛОМ", Alarm, CameraRequest{0, 0}, false, EventHintKind::BreakIn},
    {0xFA, 0xFA, "ПОЖАРНАЯ ТРЕВОГА", Fire, std::nullopt, false},
    {0x65, 0x65, "потеря связи с контроллером", Timeout, std::nullopt, false},
    {0xD0, 0xD0, "геркон разомкнут", Gerkon, std::nullopt, false},
    {0xD0, 0xD1, "геркон №2 разомкнут", Gerkon, std::nullopt, false},
    {0x6F, 0x6F, "отказ в доступе (лимит мест)", Denied, std::nullopt, true},
};

struct PlainRow {
    int q, c;
    const char* text;
};
// These rows expect no reader, sound, camera, refusal or special hint. 09/09 carries the same text
// as 09/01 and 09/02 in kSideRows, but unlike them it is bound to no reader.
const PlainRow kPlainRows[] = {
    {0x00, 0x08, "нажата кнопка"},
    {0x00, 0x09, "проход по кнопке"},
    {0x03, 0x00, "проверьте подключение D0 сч.1"},
    {0x03, 0x01, "проверьте подключение D1 сч.1"},
    {0x83, 0x00, "проверьте подключение D0 сч.2"},
    {0x83, 0x01, "проверьте подключение D1 сч.2"},
    {0x09, 0x09, "открытие с пульта"},
    {0x0A, 0x02, "отказ в доступе дверь1"},
    {0x0A, 0x04, "отказ в доступе дверь2"},
    {0x0A, 0x08, "нажата кнопка (программно)"},
    {0x0B, 0x02, "ВЗЛОМ дверь1"},
    {0x0B, 0x04, "ВЗЛОМ дверь2"},
    {0x0C, 0x02, "нажата кнопка дверь1"},
    {0x0C, 0x04, "нажата кнопка дверь2"},
    {0x0E, 0x02, "счетчик-1"},
    {0x0E, 0x04, "счетчик-2"},
    {0x5A, 0x00, "системная карта \"контроль\""},
    {0x5A, 0x01, "системная карта \"открыт\""},
    {0x5A, 0x02, "системная карта \"закрыт\""},
    {0xC8, 0xC8, "контроллер переведен в режим \"контроль\""},
    {0xC9, 0xC9, "контроллер переведен в режим \"открыт\""},
    {0xCA, 0xCA, "контроллер переведен в режим \"закрыт\""},
    {0xD0, 0x00, "закрытие корпуса (тампер)"},
    {0xD0, 0x01, "открытие корпуса (тампер)"},
    {0xD0, 0xC0, "геркон замкнут"},
    {0xD0, 0xC1, "геркон №2 замкнут"},
    {0xFE, 0x80, "самодиагностика выполнена"},
    {0xFF, 0x80, "контроллер включен"},
    {0xE3, 0x00, "ПК OK"},
};

// Qualifier 04; brask: the text of the brask1507 edition (nullptr: the same text).
struct StatusRow {
    int c;
    const char* text;
    const char* brask = nullptr;
};
// Codes 02 and 03 are left out because 04/02 and 04/03 are the four-input temperature events in
// kSensorRows. Codes 30 to 33 appear in no table, so the sweep expects their bracketed codes.
const StatusRow kStatusRows[] = {
    {0x00, "доступ окончен"},
    {0x01, "доступ одобрен"},
    {0x04, "ТШ: тревога ВХ1", "ТШ: тревога КНП"},
    {0x05, "ТШ: норма ВХ1", "ТШ: норма КНП"},
    {0x06, "ТШ: тревога ВХ2", "ТШ: тревога ГКН"},
    {0x07, "ТШ: норма ВХ2", "ТШ: норма ГКН"},
    {0x08, "ТШ: тревога ВХ3", "ТШ: тревога 220"},
    {0x09, "ТШ: норма ВХ3", "ТШ: норма 220"},
    {0x0A, "ТШ: тревога ВХ4", "ТШ: тревога БАТ"},
    {0x0B, "ТШ: норма ВХ4", "ТШ: норма БАТ"},
    {0x0C, "ТШ: тревога ВХ5", "ТШ: тревога ОХР"},
    {0x0D, "ТШ: норма ВХ5", "ТШ: норма ОХР"},
    {0x0E, "ТШ: постановка на контроль У"},
    {0x0F, "ТШ: снятие с контроля У"},
    {0x10, "ТШ: постановка на контроль Л"},
    {0x11, "ТШ: снятие с контроля Л"},
    {0x12, "модем: включение"},
    {0x13, "модем: отключение"},
    {0x14, "модем: ошибка PIN"},
    {0x15, "модем: ошибка PUK"},
    {0x16, "модем: неизвестная ошибка"},
    {0x17, "модем: готов к работе"},
    {0x18, "потеря связи Ethernet"},
    {0x19, "связь Ethernet восстановлена"},
    {0x1A, "модем: нет рег. сети"},
    {0x1B, "модем: отказ рег. сети"},
    {0x1C, "модем: нет рег. GPRS"},
    {0x1D, "модем: отказ рег. GPRS"},
    {0x1E, "отладка: вход 1 замкнут"},
    {0x1F, "отладка: вход 1 разомкнут"},
    {0x20, "отладка: вход 2 замкнут"},
    {0x21, "отладка: вход 2 разомкнут"},
    {0x22, "отладка: вход 3 замкнут"},
    {0x23, "отладка: вход 3 разомкнут"},
    {0x24, "отладка: вход 4 замкнут"},
    {0x25, "отладка: вход 4 разомкнут"},
    {0x26, "отладка: вход 5 замкнут"},
    {0x27, "отладка: вход 5 разомкнут"},
    {0x28, "отладка: замок 1 включен"},
    {0x29, "отладка: замок 1 выключен"},
    {0x2A, "отладка: замок 2 включен"},
    {0x2B, "отладка: замок 2 выключен"},
    {0x2C, "системная карта \"постановка на охрану + закрыт\""},
    {0x2D, "системная карта \"снятие с охраны + контроль\""},
    {0x2E, "системная карта \"постановка на охрану\""},
    {0x2F, "системная карта \"снятие с охраны\""},
    {0x34, "геркон норма"},
    {0x35, "геркон норма дверь1"},
    {0x36, "геркон норма дверь2"},
    {0x37, "канал связи GPRS"},
    {0x38, "канал связи Ethernet"},
    {0x39, "программный ключ"},
    {0x3A, "ошибка резервного сектора"},
    {0x3B, "замок 1: неисправность питания"},
    {0x3C, "замок 2: неисправность питания"},
    {0x3D, "сч. 1: неисправность питания"},
    {0x3E, "сч. 2: неисправность питания"},
    {0x3F, "замок 1: питание восстановлено"},
    {0x40, "замок 2: питание восстановлено"},
    {0x41, "сч. 1: питание восстановлено"},
    {0x42, "сч. 2: питание восстановлено"},
};

// Sub-device panels E1 and E2: every code but 00.
const int kPanelQualifiers[] = {0xE1, 0xE2};

// Every pair that has a row.
QSet<int> PairsWithARow()
{
    // Being a set, it answers only whether a pair has a row. A pair entered twice is held once, so
    // a duplicate between two arrays would not show up here.
    QSet<int> pairs;
    for (const auto& r : kSideRows) pairs.insert(PairKey(r.q, r.c));
    for (const auto& r : kHousingRows) pairs.insert(PairKey(r.q, r.c));
    for (const auto& r : kSensorRows) pairs.insert(PairKey(r.q, r.c));
    for (const auto& r : kReactionRows) pairs.insert(PairKey(r.q, r.c));
    for (const auto& r : kPlainRows) pairs.insert(PairKey(r.q, r.c));
    for (const auto& r : kStatusRows) pairs.insert(PairKey(0x04, r.c));
    // The rows bound to a qualifier alone are spread over the whole byte, so 77/00 to 77/FF are
    // 256 separate entries.
    for (int code = 0; code < 256; ++code) {
        for (const auto& r : kAnyCodeRows) pairs.insert(PairKey(r.q, code));
        // With no bit set there is nothing to list, so E1/00 and E2/00 stay out and are expected
        // to fall back to "[E1][00]" and "[E2][00]".
        if (code != 0)
            for (int q : kPanelQualifiers) pairs.insert(PairKey(q, code));
    }
    return pairs;
}

// Journal output differs from live output in two ways tested below: generic reader names are
// shortened to "сч. 1", and a pair without a row shows its numbers in decimal.
const EventTextOptions kJournal{.brask1507Mode = false, .journal = true};

// Goes through the text form of DecodeEventText, so q and c must lie within 0 to 255: 256 would
// become the three-digit "100", which the decoder does not read as a byte. Tests of numbers
// outside that range call the numeric form directly.
DecodedEvent Decode(int q, int c, int vor = 0, const QString& words = {},
                    const EventTextOptions& options = {})
{
    return DecodeEventText(Hex2(q), Hex2(c), vor, words, options);
}

// Reader text of reader `side` for orientations 1, 2, 0 and 7, live and in the journal.
struct SideText { int vor; const char* reader1; const char* reader2; const char* journal1; const char* journal2; };
// Orientation 1 makes reader 1 the entrance and 2 swaps the roles. Values 0 and 7 expect identical
// texts, which pins that an unlisted orientation falls back to the numbered reader names instead
// of failing.
const SideText kSideTexts[] = {
    {1, "вход", "выход", "вход", "выход"},
    {2, "выход", "вход", "выход", "вход"},
    {0, "считыватель 1", "считыватель 2", "сч. 1", "сч. 2"},
    {7, "считыватель 1", "считыватель 2", "сч. 1", "сч. 2"},
};

// Uses EXPECT throughout, so one call reports each of the four reactions that is wrong. The label
// is needed because the failure line points into this helper and not at the row being tested.
void ExpectNoReaction(const DecodedEvent& e, const QString& where)
{
    EXPECT_EQ(e.sound, None) << where.toStdString();
    EXPECT_FALSE(e.camera.has_value()) << where.toStdString();
    EXPECT_FALSE(e.refusal) << where.toStdString();
    EXPECT_EQ(e.hint, EventHintKind::Other) << where.toStdString();
}

} // namespace

// Crosses the rows with the orientations, so a text or reaction that wrongly depends on
// orientation fails under a label such as "0003 vor 2". The reactions are compared on the live
// result; the journal result is checked for its texts and side.
TEST(EventText, ReaderBoundRowsGiveTextReaderTextAndReactions)
{
    for (const auto& r : kSideRows) {
        for (const auto& t : kSideTexts) {
            const QString where = Hex2(r.q) + Hex2(r.c) + " vor " + QString::number(t.vor);
            const DecodedEvent live = Decode(r.q, r.c, t.vor);
            EXPECT_TRUE(live.matched) << where.toStdString();
            EXPECT_EQ(live.text, Q(r.text)) << where.toStdString();
            EXPECT_EQ(live.readerText, Q(r.side == 1 ? t.reader1 : t.reader2)) << where.toStdString();
            EXPECT_EQ(live.readerSide, r.side) << where.toStdString();
            EXPECT_EQ(live.sound, r.sound) << where.toStdString();
            // The expected camera request is built from the row: 00/03 has side 1 and kind 2,
            // giving CameraRequest{1, 2}. An empty optional is unequal to any request, so a
            // missing one fails as well as a wrong one.
            if (r.cameraKind > 0)
                EXPECT_EQ(live.camera, (CameraRequest{r.side, r.cameraKind})) << where.toStdString();
            else
                EXPECT_FALSE(live.camera.has_value()) << where.toStdString();
            EXPECT_EQ(live.refusal, r.refusal) << where.toStdString();
            EXPECT_EQ(live.hint, r.hint) << where.toStdString();

            // Passes the numbers themselves, so this test also covers the numeric form of the
            // decoder.
            const DecodedEvent journal = DecodeEventText(r.q, r.c, t.vor, {}, kJournal);
            EXPECT_EQ(journal.text, Q(r.text)) << where.toStdString();
            EXPECT_EQ(journal.readerText, Q(r.side == 1 ? t.journal1 : t.journal2)) << where.toStdString();
            EXPECT_EQ(journal.readerSide, r.side) << where.toStdString();
        }
    }
}

TEST(EventText, AnyCodeRowsCarryTheCodeValue)
{
    // The decoder's temperatures use the decimal separator of the system locale. Expected values
    // are written with a point and converted, otherwise the test would fail on a machine whose
    // locale uses a comma.
    const QString sep = QLocale::system().decimalPoint();
    struct Code { int code; const char* passes; const char* degrees; };
    // The same code is read in two ways. As passes it is the plain number, 0x73 being 115. As a
    // temperature it counts tenths of a degree above 25: 115 / 10 + 25 = 36.5, so the range runs
    // from 25.0 to 50.5.
    const Code codes[] = {
        {0x00, "0", "25.0"}, {0x0A, "10", "26.0"}, {0x73, "115", "36.5"}, {0xFF, "255", "50.5"},
    };
    for (const auto& r : kAnyCodeRows) {
        for (const auto& c : codes) {
            const QString where = Hex2(r.q) + Hex2(c.code);
            const QString value = r.value == CodeValue::PassesLeft
                ? Q(c.passes)
                : Q(c.degrees).replace(u'.', sep) + Q(" °C");
            const DecodedEvent e = Decode(r.q, c.code, 1);
            EXPECT_TRUE(e.matched) << where.toStdString();
            EXPECT_EQ(e.text, Q(r.prefix) + value) << where.toStdString();
            EXPECT_EQ(e.readerText, Q(r.side == 1 ? "вход" : "выход")) << where.toStdString();
            EXPECT_EQ(e.readerSide, r.side) << where.toStdString();
            ExpectNoReaction(e, where);
        }
    }
}

// The reader text is filled in but readerSide must stay 0, so code that needs a reader number
// cannot take it from the presence of a reader text.
TEST(EventText, ReaderHousingTextsAreFixedPerOrientation)
{
    for (const auto& r : kHousingRows) {
        struct Vor { int vor; const char* live; const char* journal; };
        // Orientations 0 and 3 both expect the generic names, 0 as the unset value and 3 as one
        // just past the known range.
        const Vor vors[] = {{1, r.vor1, r.vor1}, {2, r.vor2, r.vor2}, {0, r.other, r.journalOther},
                            {3, r.other, r.journalOther}};
        for (const auto& v : vors) {
            const QString where = Hex2(r.q) + Hex2(r.c) + " vor " + QString::number(v.vor);
            const DecodedEvent live = Decode(r.q, r.c, v.vor);
            EXPECT_EQ(live.text, Q(r.text)) << where.toStdString();
            EXPECT_EQ(live.readerText, Q(v.live)) << where.toStdString();
            EXPECT_EQ(live.readerSide, 0) << where.toStdString();
            ExpectNoReaction(live, where);
            const DecodedEvent journal = DecodeEventText(r.q, r.c, v.vor, {}, kJournal);
            EXPECT_EQ(journal.readerText, Q(v.journal)) << where.toStdString();
            EXPECT_EQ(journal.readerSide, 0) << where.toStdString();
        }
    }
}

TEST(EventText, TemperatureEventsShowTheSensorText)
{
    for (const auto& r : kSensorRows) {
        const QString where = Hex2(r.q) + Hex2(r.c);
        // Must agree with kSensorRows, where code 02 marks the limit events. Feeding those rows
        // kWords instead would have the last word 0190 read as H = 01 and L = 90, which gives
        // another reader text.
        const bool limits = r.c == 0x02;
        const DecodedEvent e = Decode(r.q, r.c, 1, Q(limits ? kLimitWords : kWords));
        EXPECT_EQ(e.text, Q(r.text)) << where.toStdString();
        EXPECT_EQ(e.readerText, Q(r.readerText)) << where.toStdString();
        EXPECT_EQ(e.readerSide, 0) << where.toStdString();
        ExpectNoReaction(e, where);
        // Without sensor words the sensor text says so; the event text stays.
        const DecodedEvent bare = Decode(r.q, r.c, 1, {});
        EXPECT_EQ(bare.text, Q(r.text)) << where.toStdString();
        EXPECT_EQ(bare.readerText, "error") << where.toStdString();
    }
}

TEST(EventText, ReactionRowsHaveNoReaderText)
{
    for (const auto& r : kReactionRows) {
        const QString where = Hex2(r.q) + Hex2(r.c);
        // The orientation is varied although no reader is expected, to prove that it adds no
        // reader text and changes no reaction in these rows.
        for (int vor : {0, 1, 2}) {
            const DecodedEvent e = Decode(r.q, r.c, vor);
            EXPECT_EQ(e.text, Q(r.text)) << where.toStdString();
            EXPECT_TRUE(e.readerText.isEmpty()) << where.toStdString();
            EXPECT_EQ(e.readerSide, 0) << where.toStdString();
            EXPECT_EQ(e.sound, r.sound) << where.toStdString();
            EXPECT_EQ(e.camera, r.camera) << where.toStdString();
            EXPECT_EQ(e.refusal, r.refusal) << where.toStdString();
            EXPECT_EQ(e.hint, r.hint) << where.toStdString();
        }
    }
}

TEST(EventText, PlainAndStatusRowsGiveOnlyTheirText)
{
    for (const auto& r : kPlainRows) {
        const QString where = Hex2(r.q) + Hex2(r.c);
        // Runs both editions because these texts must not vary with brask1507Mode; among the
        // tables only kStatusRows has alternative texts.
        for (bool brask : {false, true}) {
            const DecodedEvent e = Decode(r.q, r.c, 1, {}, {.brask1507Mode = brask});
            EXPECT_TRUE(e.matched) << where.toStdString();
            EXPECT_EQ(e.text, Q(r.text)) << where.toStdString();
            EXPECT_TRUE(e.readerText.isEmpty()) << where.toStdString();
            ExpectNoReaction(e, where);
        }
    }
    for (const auto& r : kStatusRows) {
        const QString where = "04" + Hex2(r.c);
        const DecodedEvent normal = Decode(0x04, r.c, 1);
        EXPECT_EQ(normal.text, Q(r.text)) << where.toStdString();
        EXPECT_TRUE(normal.readerText.isEmpty()) << where.toStdString();
        ExpectNoReaction(normal, where);
        const DecodedEvent brask = Decode(0x04, r.c, 1, {}, {.brask1507Mode = true});
        // A row without a brask text must give its normal text in that edition too, so a null
        // pointer here means "unchanged" and not "no text".
        EXPECT_EQ(brask.text, Q(r.brask ? r.brask : r.text)) << where.toStdString();
    }
}

TEST(EventText, SubDevicePanelsListTheSetBits)
{
    struct Case { int q, c; const char* text; };
    // Each set bit is listed from the lowest up, and the second panel continues the numbering at
    // D9. 0x24 is 0010 0100, bits 2 and 5, hence D3 D6 on E1; 0x80 is bit 7, hence D16 on E2. The
    // space after the last entry is part of the expected text.
    const Case cases[] = {
        {0xE1, 0x81, "ПК#1 D1 D8 "},
        {0xE1, 0x01, "ПК#1 D1 "},
        {0xE1, 0xFF, "ПК#1 D1 D2 D3 D4 D5 D6 D7 D8 "},
        {0xE1, 0x24, "ПК#1 D3 D6 "},
        {0xE2, 0x01, "ПК#2 D9 "},
        {0xE2, 0x80, "ПК#2 D16 "},
        {0xE2, 0x81, "ПК#2 D9 D16 "},
        {0xE3, 0x00, "ПК OK"},
        {0xE1, 0x00, "[E1][00]"},
        {0xE2, 0x00, "[E2][00]"},
        {0xE3, 0x01, "[E3][01]"},
    };
    for (const auto& c : cases) {
        const DecodedEvent e = Decode(c.q, c.c, 1);
        EXPECT_EQ(e.text, Q(c.text)) << c.text;
        EXPECT_TRUE(e.readerText.isEmpty()) << c.text;
        ExpectNoReaction(e, Q(c.text));
    }
}

// Every pair outside the table falls to "[qualifier][code]", and no pair of the table does; the
// brask1507 edition changes the texts of 04/04..0D only.
TEST(EventText, EveryOtherPairShowsItsCodes)
{
    const QSet<int> withRow = PairsWithARow();
    for (int q = 0; q < 256; ++q) {
        for (int c = 0; c < 256; ++c) {
            const QString where = Hex2(q) + Hex2(c);
            const DecodedEvent e = Decode(q, c, 1, Q(kWords));
            // ASSERT ends the test at the first disagreement between decoder and tables, so a
            // missing any-code row gives one failure instead of 256.
            ASSERT_EQ(e.matched, withRow.contains(PairKey(q, c))) << where.toStdString();
            if (!e.matched) {
                EXPECT_EQ(e.text, '[' + Hex2(q) + "][" + Hex2(c) + ']') << where.toStdString();
                EXPECT_TRUE(e.readerText.isEmpty()) << where.toStdString();
                EXPECT_EQ(e.readerSide, 0) << where.toStdString();
                ExpectNoReaction(e, where);
                // The journal fallback is decimal and unpadded, while the live one is two-digit
                // hex: 1F/33 reads "[31][51]" here and "[1F][33]" live.
                EXPECT_EQ(DecodeEventText(q, c, 1, {}, kJournal).text,
                          '[' + QString::number(q) + "][" + QString::number(c) + ']')
                    << where.toStdString();
            }
            // The bounds follow the rows of kStatusRows that have a second text. Giving another
            // code a brask text means changing this range as well.
            const bool brasked = q == 0x04 && c >= 0x04 && c <= 0x0D;
            const DecodedEvent b = Decode(q, c, 1, Q(kWords), {.brask1507Mode = true});
            // Works in both directions: inside the range the two editions must differ, and outside
            // it they must be equal, including the fallback texts.
            EXPECT_EQ(b.text == e.text, !brasked) << where.toStdString();
            // Numbers and texts key the same row.
            EXPECT_EQ(DecodeEventText(q, c, 1, Q(kWords)).text, e.text) << where.toStdString();
        }
    }
}

TEST(EventText, UnreadablePairsAndNumbersOutsideAByte)
{
    struct Case { const char* q; const char* c; const char* text; bool matched; };
    // A part counts as a number only if it is exactly two hex digits in either case. Anything else
    // is put between the brackets as it came, so "0" and "3" give "[0][3]", not "[00][03]", and do
    // not find the row of 00/03.
    const Case cases[] = {
        {"1F", "33", "[1F][33]", false},
        {"00", "03", "проход", true},
        {"0a", "02", "отказ в доступе дверь1", true},  // lower case reads the same
        {"0", "3", "[0][3]", false},                   // not two digits
        {"", "", "[][]", false},
        {"0G", "03", "[0G][03]", false},
        {"000", "03", "[000][03]", false},
    };
    for (const auto& c : cases) {
        for (const auto& options : {EventTextOptions{}, kJournal}) {
            const DecodedEvent e = DecodeEventText(Q(c.q), Q(c.c), 1, {}, options);
            EXPECT_EQ(e.matched, c.matched) << c.q << "/" << c.c;
            // 1F/33 is readable but has no row, so its text depends on the options and is left out
            // of this shared comparison; its journal form is checked after the loop. QLatin1String
            // makes this compare characters, where two plain char pointers would compare
            // addresses.
            if (c.matched || c.q != QLatin1String("1F")) {
                EXPECT_EQ(e.text, Q(c.text)) << c.q << "/" << c.c;
            }
        }
    }
    EXPECT_EQ(DecodeEventText(Q("1F"), Q("33"), 1, {}, kJournal).text, "[31][51]");
    // Numbers must not be cut down to a byte. 256 would become 0 and find the passage row 00/03;
    // instead it shows as "[100][03]". In the same way 0x103 must stay 259 and not turn into code
    // 03.
    EXPECT_EQ(DecodeEventText(256, 3, 1, {}).text, "[100][03]");
    EXPECT_FALSE(DecodeEventText(-1, 3, 1, {}).matched);
    EXPECT_EQ(DecodeEventText(256, 3, 1, {}, kJournal).text, "[256][3]");
    EXPECT_EQ(DecodeEventText(0, 0x103, 1, {}, kJournal).text, "[0][259]");
}

TEST(EventText, TemperatureWords)
{
    struct Case { const char* words; int count; const char* text; };
    // Sixteen hex digits hold four signed 16-bit words in sixteenths of a degree, input 1 last.
    // FEC0 is -320, so -20°, and FFF0 is -16, so -1°. 7FFF stands for an absent sensor and prints
    // X, while inputs beyond the count are not printed. A length other than 16 gives "error".
    const Case cases[] = {
        {"7FFF7FFF01A00190", 2, "[t1=25°][t2=26°]"},
        {"7FFF7FFF01A00190", 4, "[t1=25°][t2=26°][t3=X][t4=X]"},
        {"FEC0FFF000000190", 4, "[t1=25°][t2=0°][t3=-1°][t4=-20°]"},
        {"000000000000fec0", 2, "[t1=-20°][t2=0°]"},    // lower case
        {"7FFF7FFF01A0019", 2, "error"},                // 15 characters
        {"7FFF7FFF01A001900", 2, "error"},              // 17 characters
        {"", 4, "error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTemperatures(Q(c.words), c.count), Q(c.text)) << c.words << " " << c.count;
}

TEST(EventText, InputLimitBits)
{
    struct Case { const char* words; int count; const char* text; };
    // In the last word the high byte marks inputs above the limit and the low byte those below,
    // bit 0 being input 1. 080C has 08 (bit 3) and 0C (bits 2 and 3), giving t3<L, t4>H, t4<L:
    // ordered by input, with H before L. No set bit gives an empty text, which is distinct from
    // "error".
    const Case cases[] = {
        {"0000000000000102", 2, "[t1>H][t2<L]"},
        {"0000000000000303", 2, "[t1>H][t1<L][t2>H][t2<L]"},
        {"000000000000FFFF", 4, "[t1>H][t1<L][t2>H][t2<L][t3>H][t3<L][t4>H][t4<L]"},
        {"000000000000FFFF", 2, "[t1>H][t1<L][t2>H][t2<L]"},
        {"000000000000F0F0", 4, ""},           // only bits 0-3 are read
        {"FFFFFFFFFFFF0000", 4, ""},           // only the last word holds the limits
        {"000000000000080C", 4, "[t3<L][t4>H][t4<L]"},
        {"00000000000001", 2, "error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeInputLimits(Q(c.words), c.count), Q(c.text)) << c.words << " " << c.count;
}

TEST(EventText, SoundNamesAndHintColours)
{
    struct SoundCase { EventSound sound; const char* name; };
    // None maps to an empty name, so a caller can tell "no sound" from the name alone.
    const SoundCase sounds[] = {
        {None, ""}, {Pass, "pass"}, {Denied, "denied"}, {Unknown, "unknown"}, {Alarm, "alarm"},
        {Fire, "fire"}, {Gerkon, "gerkon"}, {Timeout, "timeout"},
    };
    for (const auto& s : sounds)
        EXPECT_EQ(EventSoundName(s.sound), Q(s.name)) << s.name;

    // Colour numbers hold blue, green and red from the high byte down.
    const auto colour = [](unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, bgr >> 16); };
    struct HintCase { EventHintKind hint; bool withKey; QColor colour; };
    // Worked through, 782750 is 0x0BF19E: red 158, green 241, blue 11. With a key, break-in and
    // other events share yellow; without one, break-in has a colour of its own and the remaining
    // three kinds share another, so the key flag changes the colour for each kind.
    const HintCase hints[] = {
        {EventHintKind::Passage, true, colour(782750)},
        {EventHintKind::RefusedKey, true, colour(7309047)},
        {EventHintKind::BreakIn, true, QColor(0xFF, 0xFF, 0x00)},
        {EventHintKind::Other, true, QColor(0xFF, 0xFF, 0x00)},
        {EventHintKind::BreakIn, false, colour(5067261)},
        {EventHintKind::Passage, false, colour(13752013)},
        {EventHintKind::RefusedKey, false, colour(13752013)},
        {EventHintKind::Other, false, colour(13752013)},
    };
    for (const auto& h : hints)
        EXPECT_EQ(EventHintColour(h.hint, h.withKey), h.colour)
            << int(h.hint) << " " << h.withKey;
}
