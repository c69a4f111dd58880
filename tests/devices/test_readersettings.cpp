// The reader tab: stored reader blocks as the tab shows them, the operator's picks and the limits
// of the shift and bits.
#include "devices/readersettings.h"

#include <gtest/gtest.h>

using namespace vessar::devices;

namespace {

bool hasNoCrc(int type) { return type == 2 || type == 3 || type == 7 || type == 9 || type == 10; }

// A reader as a save writes it and a load reads it back.
ReaderSettings canonical(int type, int shift, int bits, bool reverse)
{
    if (type == kReaderDallas)
        return {type, 8, 48, true, reverse};
    if (type == kReaderNotUsed)
        return {type, 8, 48, false, reverse};
    return {type, shift, bits, !hasNoCrc(type), reverse};
}

} // namespace

TEST(ReaderBlockDecoding, StoredBlocksAsTheTabShowsThem)
{
    // Single point, nothing stored: Wiegand AUTO twice with the check sum on.
    ReaderPair p = DecodeReaderBlock(QString(), 0, 0);
    EXPECT_EQ(p.reader1.settings.type, kReaderWiegandAuto);
    EXPECT_EQ(p.reader2.settings.type, kReaderWiegandAuto);
    EXPECT_TRUE(p.reader1.settings.crc && p.reader2.settings.crc && p.reader1.crcEnabled);

    // Two-point controller, nothing stored: Dallas twice.
    p = DecodeReaderBlock(QString(), 1, 0);
    EXPECT_EQ(p.reader1.settings.type, kReaderDallas);
    EXPECT_EQ(p.reader2.settings.type, kReaderDallas);
    EXPECT_FALSE(p.reader1.crcEnabled);

    // Dallas and not used on a single point: reader 2's boxes disabled.
    p = DecodeReaderBlock(QStringLiteral("01000830010000000200083001000000"), 0, 0);
    EXPECT_EQ(p.reader1.settings.type, kReaderDallas);
    EXPECT_EQ(p.reader2.settings.type, kReaderNotUsed);
    EXPECT_FALSE(p.reader2.crcEnabled);
    EXPECT_FALSE(p.reader2.reverseEnabled);

    // Bits "00" show the frame length of the type (Wiegand - 34: 32); the shift is read as stored.
    p = DecodeReaderBlock(QStringLiteral("00040300000000000004000001000100"), 0, 0);
    EXPECT_EQ(p.reader1.settings.type, 5);
    EXPECT_EQ(p.reader1.settings.shift, 3);
    EXPECT_EQ(p.reader1.settings.bits, 32);
    EXPECT_FALSE(p.reader1.settings.crc);
    EXPECT_TRUE(p.reader1.crcEnabled);
    EXPECT_TRUE(p.reader2.settings.reverse);

    // On a two-point controller reader 2 is not offered Wiegand - 56, whose code reads back as
    // not used there.
    EXPECT_FALSE(ReaderTypeValues(true, true).contains(9));
    EXPECT_TRUE(ReaderTypeValues(true, false).contains(9));
    EXPECT_TRUE(ReaderTypeValues(false, true).contains(9));
    p = DecodeReaderBlock(QStringLiteral("00030018010000000008003801000000"), 1, 11);
    EXPECT_EQ(p.reader2.settings.type, kReaderNotUsed);
}

TEST(ReaderBlockDecoding, EncodeDecodeRoundTrips)
{
    for (int type : ReaderTypeValues(false, false)) {
        for (bool reverse : {false, true}) {
            const ReaderFrame f = ReaderFrameFor(type);
            const ReaderSettings r1 = canonical(type, f.length > 8 ? 2 : 0, f.length > 8 ? f.length - 2 : f.length, reverse);
            const ReaderSettings r2 = canonical(type == kReaderWiegandAuto ? kReaderNotUsed : type, 0, f.length, !reverse);
            const ReaderPair p = DecodeReaderBlock(ReaderBlock(r1, r2), 0, 0);
            EXPECT_EQ(p.reader1.settings, r1) << type << reverse;
            EXPECT_EQ(p.reader2.settings, r2) << type << reverse;
            EXPECT_EQ(ReaderBlockOf(p), ReaderBlock(r1, r2));
        }
    }
}

TEST(ReaderPicks, CheckSumSecondReaderAndLimits)
{
    ReaderPair p = DecodeReaderBlock(QString(), 0, 0);
    p = PickReaderType(p, 1, 7, 0, 0); // Wiegand - 40
    EXPECT_FALSE(p.reader1.settings.crc);
    EXPECT_FALSE(p.reader1.crcEnabled);
    p = PickReaderType(p, 1, 8, 0, 0); // Wiegand - 42
    EXPECT_TRUE(p.reader1.crcEnabled);
    EXPECT_EQ(p.reader1.frameLength, 40);

    // Two-point: Dallas on reader 1 while reader 2 is Wiegand - 26 leaves reader 2 unused.
    p = DecodeReaderBlock(QString(), 1, 0);
    p = PickReaderType(p, 1, 4, 1, 11);
    EXPECT_EQ(p.reader2.settings.type, kReaderNotUsed); // Dallas on reader 2 of a pair goes unused
    p = PickReaderType(p, 2, 4, 1, 11);
    EXPECT_EQ(p.reader2.settings.type, 4);
    p = PickReaderType(p, 1, kReaderDallas, 1, 11);
    EXPECT_EQ(p.reader2.settings.type, kReaderNotUsed);
    EXPECT_FALSE(p.reader2.reverseEnabled);
    // A Wiegand reader 1 beside a partner of another type leaves reader 2 unused too.
    p = PickReaderType(p, 1, 4, 1, 1);
    p = PickReaderType(p, 2, 4, 1, 1);
    EXPECT_EQ(p.reader2.settings.type, kReaderNotUsed);

    struct { int shift, bits; bool shiftMoved; int shiftAfter, bitsAfter; } limits[] = {
        {10, 26, true, 10, 14},   // shift raised: the bits give way
        {4, 30, false, 0, 24},    // bits raised: the shift gives way (clamped to the frame first)
        {2, 20, true, 2, 20},
    };
    for (const auto& l : limits) {
        ReaderView v;
        v.frameLength = 24;
        v.settings.shift = l.shift;
        v.settings.bits = l.bits;
        if (l.shiftMoved)
            LimitShift(v);
        else
            LimitBits(v);
        EXPECT_EQ(v.settings.shift, l.shiftAfter);
        EXPECT_EQ(v.settings.bits, l.bitsAfter);
    }
    EXPECT_TRUE(PartnerUsesWiegandReaders(QStringLiteral("00030018010000000003001801000000")));
    EXPECT_FALSE(PartnerUsesWiegandReaders(QStringLiteral("00030018010000000200083001000000")));
}
