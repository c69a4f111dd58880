// The "setdvs" wire form of a controller's settings, byte by byte, and the stored blocks read back
// as the property pages show them.
#include "devices/controllersettingscodec.h"

#include <gtest/gtest.h>

using namespace vessar::devices;

namespace {

// Expected texts are written byte by byte with blanks between the bytes.
QString hex(const char* spaced) { return QString::fromLatin1(spaced).remove(QLatin1Char(' ')); }

DvsRow row3B()
{
    DvsRow r;
    r.id = QStringLiteral("00113B000001");
    r.vtype = 1; r.vor = 1; r.vbt = 1; r.vgk = 1; r.vbk = 0; r.wint = 0; r.flag2 = 1;
    r.vti = 30; r.vto = 10; r.vtc = 15;
    r.vsd = 1; r.flag1 = 5; r.cfr_b = 1; r.flag3 = 1; r.flag5 = 2;
    r.cfr_A1 = 1; r.cfr_T1 = 12; r.cfr_A2 = 0; r.cfr_T2 = 5;
    r.vot = 1; r.flag6 = 0; r.flag7 = 0x48; r.flag8 = 21; r.falarm = 2; r.flag9 = 3;
    r.cfr_port = 7000; r.cfr_td = 1; r.cfr_port2 = -7001; r.cfr_td2 = 0; r.cfr_b2 = 2;
    r.thr = 1; r.hst_o = 1; r.hst_c = 2; r.hst_u = 255; r.mmacoff = 0;
    r.rfid = ReaderBlock({4, 0, 24, true, false}, {255, 0, 64, false, false});
    r.asec = QStringLiteral("01020132");
    return r;
}

DvsRow row3C()
{
    DvsRow r;
    r.id = QStringLiteral("00113C000002");
    r.vtype = 1; r.vor = 1; r.vti = 10; r.falarm = 4; r.flag7 = 0x11;
    r.rfid = QStringLiteral("01000830010000000100083001000000");
    r.temp_sens = QStringLiteral("C0FE9001023C00");
    return r;
}

} // namespace

TEST(SetdvsText, ByteExactForA3BAndA3CController)
{
    const QString expected3B = QStringLiteral(
        "{\"command\":\"setdvs\",\"param1\":\"00113B000001\",\"param2\":\"%1\",\"param3\":\"%2\",\"param4\":\"\","
        "\"param5\":\"%3\",\"param6\":\"%4\",\"param7\":\"01020132\",\"accesskey\":\"K1\"}")
        .arg(hex("01 01 01 01 00 00 01 1E 0A 0F"),
             hex("0101 00 0005 01 01 02 1A 05 01 00 48 01 52 03") +
                 hex("03 0101 0005 01 02 0D 02 04 01 000C 08 00 0005 01 00 15 52 03"),
             hex("00 03 00 18 01 00 00 00  02 00 08 30 01 00 00 00"),
             hex("DA 01 01 02 1B58 1B59 00  00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(SetdvsCommandText(SetdvsParams(row3B(), {true, true}), QStringLiteral("K1")), expected3B);

    // 3C: no reader, pass-through or temperature block even when the row holds them; a wait of 0
    // sends 00 in place of the key filter while the option block keeps flag7.
    const QString expected3C = QStringLiteral(
        "{\"command\":\"setdvs\",\"param1\":\"00113C000002\",\"param2\":\"%1\",\"param3\":\"%2\",\"param4\":\"\","
        "\"param5\":\"\",\"param6\":\"\",\"param7\":\"\",\"accesskey\":\"K2\"}")
        .arg(hex("01 01 00 00 00 00 00 0A 00 00"),
             hex("0000 00 0000 00 00 00 00 00 00 00 11 00 0D 00") +
                 hex("03 0000 0000 00 00 00 00 00 00 0000 00 00 0000 00 00 00 0D 00"));
    EXPECT_EQ(SetdvsCommandText(SetdvsParams(row3C(), {true, false}), QStringLiteral("K2")), expected3C);
}

TEST(SetdvsParams, OptionalBlocksFollowTypeAndChanges)
{
    DvsRow r = row3B();
    // Untouched pass-through values and no guard tab: param6 and param7 empty.
    QStringList p = SetdvsParams(r, {false, false});
    EXPECT_EQ(p.value(5), QString());
    EXPECT_EQ(p.value(6), QString());
    EXPECT_EQ(p.size(), 7);
    // A thermo sensor sends its temperature block whether or not anything changed.
    r.vtype = 13;
    r.temp_sens = QStringLiteral("C0FE9001023C00");
    EXPECT_EQ(SetdvsParams(r, {false, false}).value(5), r.temp_sens);
    EXPECT_EQ(SetdvsParams(r, {true, false}).value(5), r.temp_sens);
    // A reader block that is not 32 digits goes empty.
    r.rfid = QStringLiteral("0100083001");
    EXPECT_EQ(SetdvsParams(r, {}).value(4), QString());
}

TEST(SetdvsBlocks, SmallEncoders)
{
    // Waits of 10 seconds and more: "A" in the option block, in full in the extended block.
    DvsRow r = row3C();
    r.cfr_T1 = 600; r.cfr_A1 = 1; r.cfr_T2 = 9;
    EXPECT_EQ(OptionBlock(r).mid(16, 4), QStringLiteral("1A09"));
    EXPECT_EQ(ExtendedOptionBlock(r).mid(18, 8), hex("01 01 0258"));

    struct { const char* id; int falarm; const char* code; } fire[] = {
        {"00113C000001", 1, "0B"}, {"00113C000001", 2, "A1"}, {"00113C000001", 3, "A2"}, {"00113C000001", 4, "0D"},
        {"00113C000001", 0, "00"}, {"00113B000001", 1, "51"}, {"00113B000001", 2, "52"}, {"00113B000001", 3, "00"},
        {"00113A000001", 1, "51"}, {"00113D000001", 2, "52"},
        // Any other model is offered the five-entry list: what it chose is what it sends.
        {"00113E000001", 3, "A2"}, {"00113E000001", 4, "0D"},
    };
    for (const auto& f : fire)
        EXPECT_EQ(FireCode(QLatin1String(f.id), f.falarm), QLatin1String(f.code)) << f.id << " " << f.falarm;

    EXPECT_EQ(ControlKeyByte(21), 21);        // mode 1 with PIN1 and PIN3
    EXPECT_EQ(ControlKeyByte(4 | 8 | 16), 0); // PIN bits dropped without a mode
    EXPECT_EQ(ConfirmationByte(7000, 1, 2), 0x0E);
    EXPECT_EQ(ConfirmationByte(-7000, 0, 1), 0x01);
    EXPECT_EQ(SoundCode(2), QStringLiteral("0202"));
    EXPECT_EQ(SoundCode(3), QStringLiteral("0000"));

    struct { ReaderSettings reader; const char* half; } readers[] = {
        {{0, 0, 48, true, true}, "01 00 08 30 01 00 01 00"},
        {{255, 0, 64, false, true}, "02 00 08 30 01 00 01 00"},
        {{5, 2, 30, false, false}, "00 04 02 1E 00 00 00 00"},
        {{12, 0, 64, true, false}, "00 0B 00 40 01 01 00 00"},
        {{13, 0, 64, false, true}, "00 0C 00 40 00 02 01 00"},
    };
    for (const auto& c : readers)
        EXPECT_EQ(ReaderHalf(c.reader), hex(c.half)) << c.half;
    EXPECT_EQ(FixedReaderBlock(11), hex("02000830010000000200083001000000"));
    EXPECT_EQ(FixedReaderBlock(13), hex("01000830010000000100083001000000"));
    EXPECT_EQ(FixedReaderBlock(1), QString());
}

TEST(SetdvsBlocks, TemperatureWordsAndBlock)
{
    struct { int t; const char* word; } words[] = {{25, "0190"}, {-20, "FEC0"}, {0, "0000"}, {-40, "FD80"}, {80, "0500"}};
    for (const auto& w : words) {
        EXPECT_EQ(TemperatureToHex(w.t), QLatin1String(w.word)) << w.t;
        EXPECT_EQ(HexToTemperature(TemperatureToHex(w.t)), w.t);
    }
    EXPECT_EQ(ReverseHexBytes(QStringLiteral("0190")), QStringLiteral("9001"));
    EXPECT_EQ(ReverseHexBytes(QStringLiteral("123")), QStringLiteral("2301"));

    const TemperatureSettings t{-20, 25, 2, 1440};
    EXPECT_EQ(TemperatureBlock(t), hex("C0FE 9001 02 A005"));
    EXPECT_EQ(DecodeTemperatureBlock(TemperatureBlock(t)), t);

    struct { const char* block; TemperatureSettings shown; } loads[] = {
        {"A005900102 3C00", {-40, 25, 2, 60}},  // lower bound 90
        {"E001A00002 3C00", {-40, 80, 2, 60}},  // upper 10 below lower 30
        {"C0FE900133 0000", {-20, 25, 1, 60}},  // step 51, period 0
        {"C0FE9001", {-40, 80, 1, 60}},         // not 14 digits
    };
    for (const auto& l : loads)
        EXPECT_EQ(DecodeTemperatureBlock(hex(l.block)), l.shown) << l.block;
}

TEST(SetdvsBlocks, GuardBlockLoadAndSave)
{
    struct { const char* stored; GuardSettings shown; } loads[] = {
        {"01020150", {1, 2, 1, 60, false}},   // 80 minutes show as 60
        {"010201FF", {1, 2, 1, 0, true}},
        {"010203FF", {1, 2, 3, 0, false}},    // an indicator keeps no time
        {"01020350", {1, 2, 3, 0, false}},
        {"050201", {0, 2, 1, 0, false}},      // beyond the list: first entry; no time given
        {"0102", {0, 0, 0, 0, false}},
    };
    for (const auto& l : loads)
        EXPECT_EQ(DecodeGuardBlock(QLatin1String(l.stored)), l.shown) << l.stored;
    EXPECT_EQ(GuardBlock({1, 2, 1, 80, false}), QStringLiteral("0102013C"));
    EXPECT_EQ(GuardBlock({2, 0, 0, 5, true}), QStringLiteral("020000FF"));
}
