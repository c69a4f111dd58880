// IPv4 addresses and MAC address texts.
#include "platform/text/conversionerror.h"
#include "platform/text/network.h"
#include "utf8text.h"

#include <gtest/gtest.h>

using namespace vessar::text;

// Converts IPv4 addresses between dotted, hexadecimal and twelve-digit texts, and puts colons into
// MAC texts or takes them out. A hex address of the wrong length gives an empty text, but an
// unreadable digit throws.
TEST(Network, AddressesAndDeviceIds)
{
    EXPECT_EQ(HexToIp("C0A80101"), "192.168.1.1");
    EXPECT_EQ(HexToIp("0aff0000"), "10.255.0.0");
    EXPECT_EQ(HexToIp("C0A801"), "");
    EXPECT_THROW(HexToIp("C0A8010G"), ConversionError);

    EXPECT_EQ(IpToHex("192.168.1.1"), "C0A80101");
    EXPECT_EQ(IpToHex("10.0.0.255"), "0A0000FF");
    EXPECT_EQ(HexToIp(IpToHex("172.16.254.3")), "172.16.254.3");
    for (const char* bad : {"10.0.x.1", "10.0.0.256", "10..0.1", "10.0.0.-1"})
        EXPECT_THROW(IpToHex(Q(bad)), ConversionError) << bad;

    EXPECT_EQ(IpToDigits12("10.0.0.1"), "010000000001");
    // An empty part becomes 000 here, while IpToHex throws on one.
    EXPECT_EQ(IpToDigits12("192.168..1"), "192168000001");
    EXPECT_EQ(IpToDigits12("1.2345.3.4"), "001003004"); // too long a part is dropped

    EXPECT_EQ(FormatMac("0011AABBCCDD"), "00:11:AA:BB:CC:DD");
    // Pairs are split off from the left without a length check, so an odd last digit stands alone.
    EXPECT_EQ(FormatMac("ABC"), "AB:C");
    EXPECT_EQ(FormatMac(""), "");
    EXPECT_EQ(RemoveColons("00:11:AA:BB:CC:DD"), "0011AABBCCDD");
}
