/*
 * Turns the columns of a controller row into the hexadecimal parameters of the setdvs task, and
 * decodes the temperature and guard blocks for display. Small encoders produce fixed-width pieces,
 * the block functions join them in a fixed order, and SetdvsParams picks the blocks that suit the
 * model and type before SetdvsCommandText wraps them in JSON. Position alone gives a byte its
 * meaning, so a piece of the wrong width would shift everything after it. The functions keep no
 * state between calls.
 */
#include "devices/controllersettingscodec.h"

#include "session/servercommands.h"

namespace vessar::devices {

// The CAN test comes first, so the model characters are not consulted for such a device. Otherwise
// the fifth and sixth characters decide, in either letter case: an id starting "00003b" gives 2.
int ControllerModelClass(const QString& id)
{
    if (IsCanController(id))
        return 5;
    const QString model = id.mid(4, 2).toUpper();
    if (model == QLatin1String("3B"))
        return 2;
    if (model == QLatin1String("3D"))
        return 4;
    if (model == QLatin1String("3A"))
        return 3;
    return 1;
}

bool IsModel3C(const QString& id) { return id.mid(4, 2).toUpper() == QLatin1String("3C"); }

QString HexDigits(qint64 value, int digits)
{
    // Shifting a 64-bit value by 64 is undefined, hence the separate case for 16 digits. The mask
    // keeps the width fixed: with two digits, -1 gives "FF" and 300 gives "2C".
    const quint64 mask = digits >= 16 ? ~quint64(0) : ((quint64(1) << (4 * digits)) - 1);
    return QStringLiteral("%1").arg(static_cast<quint64>(value) & mask, digits, 16, QLatin1Char('0')).toUpper();
}

namespace {

QString byte(int v) { return HexDigits(v, 2); }
// Any nonzero value counts as set, so -1 gives "01" rather than "FF".
QString flagByte(int v) { return v != 0 ? QStringLiteral("01") : QStringLiteral("00"); }
QString word(int v) { return HexDigits(v, 4); }

// The low digit of the option block's confirmation byte: the seconds, "A" from 10 on.
QChar waitDigit(int seconds) { return seconds >= 10 ? QLatin1Char('A') : QChar(QLatin1Char('0').unicode() + qBound(0, seconds, 9)); }

} // namespace

// The result equals the degrees times 16 as a 16-bit word: 80 gives "0500", and -40 gives 256 - 40
// = 216 = D8, hence "FD80".
QString TemperatureToHex(int degrees)
{
    if (degrees < 0)
        return QLatin1Char('F') + byte(256 - qAbs(degrees)) + QLatin1Char('0');
    return QLatin1Char('0') + byte(degrees) + QLatin1Char('0');
}

QString ReverseHexBytes(const QString& hex)
{
    QString t = hex;
    if (t.size() % 2 != 0)
        t.prepend(QLatin1Char('0'));
    QString out;
    out.reserve(t.size());
    for (int i = t.size() - 2; i >= 0; i -= 2)
        out += t.mid(i, 2);
    return out;
}

QString SoundCode(int vsd)
{
    if (vsd == 1)
        return QStringLiteral("0101");
    if (vsd == 2)
        return QStringLiteral("0202");
    return QStringLiteral("0000");
}

// The same position means different codes by model class: position 2 is "A1" for class 1 but "52"
// for the others, where positions 3 and 4 fall through to "00".
QString FireCode(const QString& id, int falarm)
{
    if (ControllerModelClass(id) == 1) {
        static const char* codes[] = {"0B", "A1", "A2", "0D"};
        if (falarm >= 1 && falarm <= 4)
            return QLatin1String(codes[falarm - 1]);
        return QStringLiteral("00");
    }
    if (falarm == 1)
        return QStringLiteral("51");
    if (falarm == 2)
        return QStringLiteral("52");
    return QStringLiteral("00");
}

// Port 80, thermo 1 and button 2 give 8 + 4 + 2 = 0x0E. A negative port leaves bit 3 clear, while
// PassThroughBlock still sends its absolute value, so the number survives with the request
// switched off.
int ConfirmationByte(int port, int thermo, int button)
{
    return (port > 0 ? 0x08 : 0) | (thermo != 0 ? 0x04 : 0) | (button & 0x03);
}

// 0x1D keeps all its bits, but 0x1C has mode 0 and becomes 0.
int ControlKeyByte(int flag8) { return (flag8 & 0x03) == 0 ? 0 : (flag8 & 0x1F); }

int KeyFilterDigit(int position)
{
    static const int digits[] = {1, 2, 4, 8};
    return position >= 0 && position < 4 ? digits[position] : 1;
}

// Inverse of KeyFilterDigit; digit 1 reaches position 0 through the default.
int KeyFilterPosition(int digit)
{
    switch (digit) {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 0;
    }
}

QString MainBlock(const DvsRow& r)
{
    return byte(r.vtype) + byte(r.vor) + byte(r.vbt) + flagByte(r.vgk) + byte(r.vbk) + byte(r.wint) + flagByte(r.flag2)
        + byte(r.vti) + byte(r.vto) + byte(r.vtc);
}

// Each reader's action and wait share one byte here, so waits from 10 seconds on all become "A":
// action 2 with 25 seconds gives "2A". Only the mode bits of flag8 fit this form;
// ExtendedOptionBlock carries the fuller values.
QString OptionBlock(const DvsRow& r)
{
    const QString fire = FireCode(r.id, r.falarm);
    return SoundCode(r.vsd) + QStringLiteral("00") + word(r.flag1) + byte(r.cfr_b) + flagByte(r.flag3) + byte(r.flag5)
        + QString::number(r.cfr_A1 & 0xF, 16).toUpper() + waitDigit(r.cfr_T1)
        + QString::number(r.cfr_A2 & 0xF, 16).toUpper() + waitDigit(r.cfr_T2) + flagByte(r.vot) + flagByte(r.flag6)
        + byte(r.flag7) + byte(r.flag8 & 0x03) + fire + byte(r.flag9);
}

// flag7 packs two filter digits, the high one for the first reader and the low one for the second.
// With flag7 0x24, cfr_T1 5 and cfr_T2 0, the filters are "02" and "00", because a zero wait
// suppresses the digit. The waits go as whole words, so 25 seconds is "0019".
QString ExtendedOptionBlock(const DvsRow& r)
{
    const auto filter = [](int seconds, int digit) {
        return seconds == 0 ? QStringLiteral("00") : QLatin1Char('0') + QString::number(digit & 0xF, 16).toUpper();
    };
    return QStringLiteral("03") + SoundCode(r.vsd) + word(r.flag1) + flagByte(r.flag3) + byte(r.flag5)
        + byte(ConfirmationByte(r.cfr_port, r.cfr_td, r.cfr_b)) + byte(ConfirmationByte(r.cfr_port2, r.cfr_td2, r.cfr_b2))
        + filter(r.cfr_T1, (r.flag7 >> 4) & 0xF) + byte(r.cfr_A1) + word(r.cfr_T1)
        + filter(r.cfr_T2, r.flag7 & 0xF) + byte(r.cfr_A2) + word(r.cfr_T2)
        + flagByte(r.vot) + flagByte(r.flag6) + byte(ControlKeyByte(r.flag8)) + FireCode(r.id, r.falarm) + byte(r.flag9);
}

// hst_o 255 switches the owner function off, and then both owner bytes are sent as 0. Otherwise
// hst_u only selects mode 01 (when 255) or 02; its value is not sent. The 18 closing zeros fill
// the block to 18 bytes.
QString PassThroughBlock(const DvsRow& r)
{
    const bool ownerOn = r.hst_o != 255;
    QString mode = QStringLiteral("00");
    if (ownerOn)
        mode = r.hst_u == 255 ? QStringLiteral("01") : QStringLiteral("02");
    return (r.thr == 1 ? QStringLiteral("DA") : QStringLiteral("00")) + mode + byte(ownerOn ? r.hst_o : 0)
        + byte(ownerOn ? r.hst_c : 0) + word(qAbs(r.cfr_port)) + word(qAbs(r.cfr_port2)) + flagByte(r.mmacoff)
        + QString(18, QLatin1Char('0'));
}

// Types 0 and 255 use fixed values and take only the reverse flag from the settings. The rest send
// the type less one, and 12 and 13 add keypad 1 or 2: type 13 with the default settings gives
// "000C004001020000".
QString ReaderHalf(const ReaderSettings& rd)
{
    const QString reverse = flagByte(rd.reverse ? 1 : 0);
    if (rd.type == 0)
        return QStringLiteral("010008300100") + reverse + QStringLiteral("00");
    if (rd.type == 255)
        return QStringLiteral("020008300100") + reverse + QStringLiteral("00");
    const int keypad = rd.type == 12 || rd.type == 13 ? rd.type - 11 : 0;
    return QStringLiteral("00") + byte(rd.type - 1) + byte(rd.shift) + byte(rd.bits) + flagByte(rd.crc ? 1 : 0)
        + byte(keypad) + reverse + QStringLiteral("00");
}

QString ReaderBlock(const ReaderSettings& reader1, const ReaderSettings& reader2)
{
    return ReaderHalf(reader1) + ReaderHalf(reader2);
}

// These texts equal ReaderBlock for two readers of type 255, or two of type 0, without reverse.
QString FixedReaderBlock(int vtype)
{
    if (vtype == 11)
        return QStringLiteral("02000830010000000200083001000000");
    if (vtype == 12 || vtype == 13)
        return QStringLiteral("01000830010000000100083001000000");
    return {};
}

// Words go low byte first. The default settings give "80FD", "0005", "01" and "3C00", 14 digits in
// all.
QString TemperatureBlock(const TemperatureSettings& t)
{
    return ReverseHexBytes(TemperatureToHex(t.lower)) + ReverseHexBytes(TemperatureToHex(t.upper)) + byte(t.step)
        + ReverseHexBytes(word(t.periodMinutes));
}

TemperatureSettings DecodeTemperatureBlock(const QString& block)
{
    TemperatureSettings t;
    if (block.size() != 14)
        return t;
    // Each conversion sets ok anew and each field falls back by itself, so a bad period does not
    // discard a good step.
    bool ok = false;
    const int period = ReverseHexBytes(block.mid(10, 4)).toInt(&ok, 16);
    t.periodMinutes = ok && period >= 1 && period <= 1440 ? period : 60;
    const int step = block.mid(8, 2).toInt(&ok, 16);
    t.step = ok && step >= 0 && step <= 50 ? step : 1;
    const int lower = HexToTemperature(ReverseHexBytes(block.mid(0, 4)));
    const int upper = HexToTemperature(ReverseHexBytes(block.mid(4, 4)));
    t.lower = lower >= -40 && lower <= 80 ? lower : -40;
    t.upper = upper >= -40 && upper <= 80 ? upper : 80;
    // Checked after the single bounds, so both are in range by now; equal bounds are kept.
    if (t.upper < t.lower) {
        t.lower = -40;
        t.upper = 80;
    }
    return t;
}

// untilDisarmed takes precedence over the minutes. Inputs 1 and 2, output 0 and 15 minutes give
// "0102000F".
QString GuardBlock(const GuardSettings& g)
{
    return byte(g.input3) + byte(g.input4) + byte(g.output)
        + (g.untilDisarmed ? QStringLiteral("FF") : byte(qBound(0, g.minutes, 60)));
}

GuardSettings DecodeGuardBlock(const QString& block)
{
    GuardSettings g;
    if (block.size() < 6)
        return g;
    const auto entry = [&](int at, int entries) {
        bool ok = false;
        const int v = block.mid(at, 2).toInt(&ok, 16);
        return ok && v < entries ? v : 0;
    };
    g.input3 = entry(0, 3);
    g.input4 = entry(2, 3);
    g.output = entry(4, 4);
    if (block.size() >= 8) {
        const QString time = block.mid(6, 2).toUpper();
        // FF must be recognised before the number is read, or it would count as 255 and be cut to
        // 60 minutes.
        if (time == QLatin1String("FF")) {
            g.untilDisarmed = true;
        } else {
            bool ok = false;
            const int minutes = time.toInt(&ok, 16);
            g.minutes = ok ? qMin(60, minutes) : 0;
        }
    }
    // An indicator output discards the time just read, so "010202FF" comes back with untilDisarmed
    // false.
    if (!GuardOutputHasTime(g.output)) {
        g.minutes = 0;
        g.untilDisarmed = false;
    }
    return g;
}

QStringList SetdvsParams(const DvsRow& row, const SetdvsOptions& options)
{
    const bool model3C = IsModel3C(row.id);
    QString readers;
    QString param6;
    if (!model3C) {
        readers = row.rfid.size() == 32 ? row.rfid : QString();
        // A thermo sensor uses param6 for its temperature block, so its pass-through values are
        // not sent even when the option asks for them.
        if (row.vtype == 13)
            param6 = row.temp_sens;
        else if (options.sendPassThrough)
            param6 = PassThroughBlock(row);
    }
    return {row.id,
            MainBlock(row),
            OptionBlock(row) + ExtendedOptionBlock(row),
            QString(),
            readers,
            param6,
            options.guardShown ? row.asec : QString()};
}

QString SetdvsCommandText(const QStringList& params, const QString& accessKey)
{
    vessar::session::JsonMembers members{{QStringLiteral("command"), QStringLiteral("setdvs")}};
    // value() yields an empty text for a missing index, so a short list still produces all seven
    // members.
    for (int i = 0; i < 7; ++i)
        members.append({QStringLiteral("param%1").arg(i + 1), params.value(i)});
    members.append({QStringLiteral("accesskey"), accessKey});
    return vessar::session::MakeJsonObjectText(members);
}

} // namespace vessar::devices
