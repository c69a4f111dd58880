/*
 * Turns the stored reader block of a controller into two reader views and keeps their type, check
 * sum and bit frame consistent while the operator edits them. DecodeReaderBlock sets each type
 * first, then its default frame, then the two-point rule, and lays the stored shift and bits over
 * the result last. PickReaderType applies the same rules to a type chosen by hand, and LimitShift
 * and LimitBits keep the bit window inside the frame. The selectable texts and values both come
 * from kTypes.
 */
#include "devices/readersettings.h"

namespace vessar::devices {

namespace {

struct TypeEntry {
    const char* text;
    int value;
};
// The order here is the order of the list, and a row number is not a type value: 11 stands before
// 10. Texts and values are built by walking this table with the same filter, so row i of one
// belongs to row i of the other.
const TypeEntry kTypes[] = {
    {"Dallas", 0},          {"Wiegand AUTO", 1},  {"Wiegand - 8", 2},   {"Wiegand - 16", 3},
    {"Wiegand - 26", 4},    {"Wiegand - 34", 5},  {"Wiegand - 37", 6},  {"Wiegand - 40", 7},
    {"Wiegand - 42", 8},    {"Wiegand - 56", 9},  {"Wiegand - 58", 11}, {"Wiegand - 64", 10},
    {"Кодовая панель 8 бит", 12}, {"Кодовая панель 4 бита", 13},
};

bool offered(int value, bool reader2, bool twoPoint) { return !(reader2 && twoPoint && value == 9); }

// The check sum of a type picked by the operator.
void pickCrc(ReaderView& v)
{
    switch (v.settings.type) {
    case 0:
    case 1:
        v.settings.crc = true;
        v.crcEnabled = false;
        break;
    case 2: case 3: case 7: case 9: case 10:
        v.settings.crc = false;
        v.crcEnabled = false;
        break;
    case kReaderNotUsed:
        v.settings.crc = false;
        v.crcEnabled = false;
        v.reverseEnabled = false;
        break;
    // The remaining types leave the check sum to the operator, so its current value is kept.
    default: v.crcEnabled = true; break;
    }
}

// The check sum of a stored non-Dallas type: from its flag, except the types that have none.
void storedCrc(ReaderView& v, QChar flag)
{
    const int t = v.settings.type;
    // The same types as in pickCrc have their check sum forced off; the two lists must stay in
    // step.
    if (t == 2 || t == 3 || t == 7 || t == 9 || t == 10) {
        v.settings.crc = false;
        v.crcEnabled = false;
    } else {
        v.settings.crc = flag == QLatin1Char('1');
        v.crcEnabled = true;
    }
}

void dallas(ReaderView& v)
{
    v.settings.type = kReaderDallas;
    v.settings.crc = true;
    v.crcEnabled = false;
}

void notUsed(ReaderView& v)
{
    v.settings.type = kReaderNotUsed;
    v.settings.crc = false;
    v.crcEnabled = false;
    v.reverseEnabled = false;
}

// Overwrites shift and bits with the defaults of the type, so stored values have to be written
// after this call.
void frame(ReaderView& v)
{
    const ReaderFrame f = ReaderFrameFor(v.settings.type);
    v.frameLength = f.length;
    v.settings.shift = f.shift;
    v.settings.bits = f.bits;
}

// An unreadable pair counts as 0; "1A" gives 26.
int hexAt(const QString& block, int at)
{
    bool ok = false;
    const int v = block.mid(at, 2).toInt(&ok, 16);
    return ok ? v : 0;
}

// The two-point rule: the second reader is left unused where the pair cannot serve it.
void twoPointRule(ReaderPair& p, int partnerVtype)
{
    // A second reader of type 0 is always switched off. Beside a first reader of type 0 or 14 only
    // type 14 or an unused reader stays; beside any other first reader the partner's vtype must be
    // 8, 9, 11 or 12. So type 4 on both readers with partner vtype 5 leaves the second one unused.
    const int r1 = p.reader1.settings.type;
    const int r2 = p.reader2.settings.type;
    bool off = r2 == 0;
    if (r1 == 0 || r1 == 14)
        off = off || (r2 != 14 && r2 != 0 && r2 != kReaderNotUsed);
    else
        off = off || !(partnerVtype == 8 || partnerVtype == 9 || partnerVtype == 11 || partnerVtype == 12);
    if (off) {
        notUsed(p.reader2);
        // The type has just changed, so the frame must be worked out again.
        frame(p.reader2);
    }
}

} // namespace

QStringList ReaderTypeTexts(bool reader2, bool twoPoint)
{
    QStringList out;
    for (const TypeEntry& e : kTypes)
        if (offered(e.value, reader2, twoPoint))
            out << QString::fromUtf8(e.text);
    if (reader2)
        out << QStringLiteral("Не используется");
    return out;
}

QVector<int> ReaderTypeValues(bool reader2, bool twoPoint)
{
    QVector<int> out;
    for (const TypeEntry& e : kTypes)
        if (offered(e.value, reader2, twoPoint))
            out << e.value;
    if (reader2)
        out << kReaderNotUsed;
    return out;
}

int SelectReaderByValue(int value, bool reader2, bool twoPoint)
{
    // A value the list does not offer becomes Dallas, for example 9 for the second reader of a
    // two-point controller.
    return ReaderTypeValues(reader2, twoPoint).contains(value) ? value : kReaderDallas;
}

ReaderFrame ReaderFrameFor(int type)
{
    switch (type) {
    // For Dallas the shift of 8 and the 48 bits fill the 56 of the frame; the other types start at
    // 0 and use its full length. Types 4, 5, 6 and 8 are two bits shorter than their label says:
    // "Wiegand - 26" has 24.
    case 0: return {56, 8, 48, false};
    case 1: return {64, 0, 64, true};
    case 2: return {8, 0, 8, true};
    case 3: return {16, 0, 16, true};
    case 4: return {24, 0, 24, true};
    case 5: return {32, 0, 32, true};
    case 6: return {35, 0, 35, true};
    case 7:
    case 8: return {40, 0, 40, true};
    case 9: return {56, 0, 56, true};
    case 10: return {64, 0, 64, true};
    case 11: return {58, 0, 58, true};
    default: return {64, 0, 64, false};
    }
}

ReaderPair DecodeReaderBlock(const QString& stored, int tpn, int partnerVtype)
{
    const bool twoPoint = tpn > 0;
    ReaderPair p;
    const QString block = stored.toUpper();
    if (block.isEmpty()) {
        if (!twoPoint) {
            p.reader1.settings.type = p.reader2.settings.type = kReaderWiegandAuto;
            p.reader1.settings.crc = p.reader2.settings.crc = true;
        } else {
            dallas(p.reader1);
            dallas(p.reader2);
        }
        frame(p.reader1);
        frame(p.reader2);
        // Must follow frame, which sets a shift of 8 for Dallas.
        if (twoPoint)
            p.reader1.settings.shift = p.reader2.settings.shift = 0;
        return p;
    }
    // Filling up to 32 characters makes every position read below exist even for a short block.
    // Each reader has 16 characters, so a field of the second reader lies 16 after the same field
    // of the first: the kind at 1 and 17, the check sum flag at 9 and 25.
    const QString padded = block.leftJustified(32, QLatin1Char('0'));
    p.reader1.settings.reverse = padded.mid(12, 2) != QLatin1String("00");
    p.reader2.settings.reverse = padded.mid(28, 2) != QLatin1String("00");

    const QChar kind1 = padded.at(1);
    if (kind1 == QLatin1Char('1') || (twoPoint && kind1 == QLatin1Char('2'))) {
        dallas(p.reader1);
    } else {
        // The stored number is one below the type value: "03" means 4, "Wiegand - 26". With two
        // points, kind 3 gives 14, which is not in the list, so SelectReaderByValue turns it into
        // Dallas.
        const int value = kind1 == QLatin1Char('3') ? (twoPoint ? 14 : 13) : hexAt(padded, 2) + 1;
        p.reader1.settings.type = SelectReaderByValue(value, false, twoPoint);
        if (p.reader1.settings.type == kReaderDallas)
            dallas(p.reader1);
        else
            storedCrc(p.reader1, padded.at(9));
    }

    const QChar kind2 = padded.at(17);
    // Kind 2 means unused here, whereas for the first reader of a two-point controller it means
    // Dallas.
    if (kind2 == QLatin1Char('2')) {
        notUsed(p.reader2);
    } else if (kind2 == QLatin1Char('1')) {
        dallas(p.reader2);
    } else if (kind2 == QLatin1Char('3')) {
        dallas(p.reader2);
        if (twoPoint) {
            p.reader2.settings.crc = false;
            p.reader2.crcEnabled = false;
        }
    } else if (twoPoint && padded.mid(18, 2) == QLatin1String("08")) {
        // "08" would be type 9, which is not offered here and would fall back to Dallas, so the
        // reader is marked unused instead.
        notUsed(p.reader2);
    } else {
        p.reader2.settings.type = SelectReaderByValue(hexAt(padded, 18) + 1, true, twoPoint);
        if (p.reader2.settings.type == kReaderDallas)
            dallas(p.reader2);
        else
            storedCrc(p.reader2, padded.at(25));
    }
    // The frames come before the stored values because storedFrame needs frameLength, and before
    // the two-point rule, which may replace the second reader's frame.
    frame(p.reader1);
    frame(p.reader2);
    if (twoPoint)
        twoPointRule(p, partnerVtype);

    const auto storedFrame = [&](ReaderView& v, int shiftAt, int bitsAt) {
        v.settings.shift = hexAt(padded, shiftAt);
        const int bits = hexAt(padded, bitsAt);
        // Stored bits of 0 stand for the full frame, so type 4 gets 24.
        v.settings.bits = bits == 0 ? v.frameLength : bits;
    };
    storedFrame(p.reader1, 4, 6);
    storedFrame(p.reader2, 20, 22);
    return p;
}

ReaderPair PickReaderType(ReaderPair p, int which, int type, int tpn, int partnerVtype)
{
    ReaderView& picked = which == 1 ? p.reader1 : p.reader2;
    picked.settings.type = type;
    // Enabled first, because the steps below switch it off again for an unused reader.
    picked.reverseEnabled = true;
    // This can switch off the second reader even when the first one was picked.
    if (tpn > 0)
        twoPointRule(p, partnerVtype);
    // When the rule has just refused the type picked for the second reader, notUsed has already
    // set its check sum and reverse state.
    if (!(which == 2 && p.reader2.settings.type == kReaderNotUsed && type != kReaderNotUsed))
        pickCrc(picked);
    frame(picked);
    return p;
}

void LimitShift(ReaderView& v)
{
    // The shift wins and the bits give way: in a frame of 24, shift 4 with 24 bits leaves 20 bits.
    // The shift stops at 23, so one bit always remains possible.
    v.settings.shift = qBound(0, v.settings.shift, v.frameLength - 1);
    if (v.settings.shift + v.settings.bits > v.frameLength)
        v.settings.bits = v.frameLength - v.settings.shift;
}

void LimitBits(ReaderView& v)
{
    // Here the bits win and the shift gives way: in a frame of 24, 22 bits with shift 4 move the
    // shift to 2.
    v.settings.bits = qBound(0, v.settings.bits, v.frameLength);
    if (v.settings.shift + v.settings.bits > v.frameLength)
        v.settings.shift = v.frameLength - v.settings.bits;
}

bool PartnerUsesWiegandReaders(const QString& partnerBlock)
{
    // Eighteen characters are needed for the second reader's kind at 16 and 17, so an empty or
    // short block answers false.
    return partnerBlock.size() >= 18 && partnerBlock.mid(0, 2) == QLatin1String("00")
        && partnerBlock.mid(16, 2) == QLatin1String("00");
}

} // namespace vessar::devices
