// The 22 configuration bytes of a CAN device as the CAN page shows and writes them.
#include "devices/canconfig.h"

#include <gtest/gtest.h>

using namespace vessar::devices;

TEST(CanConfigBlock, ReadShowAndWrite)
{
    const QString standard = QString::fromLatin1(kCanStandardBlock);
    const std::optional<CanConfig> c = CanConfigFromHex(standard);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(CanListEntries(CanLockType).value(c->lists[CanLockType]), QStringLiteral("электромеханический"));
    EXPECT_EQ(CanListEntries(CanLight).value(c->lists[CanLight]), QStringLiteral("нормально-отключенная "));
    EXPECT_EQ(CanListEntries(CanExitButton).value(c->lists[CanExitButton]), QStringLiteral("нормально-разомкнутый (NO)"));
    EXPECT_EQ(c->wiegandLength, 26);
    EXPECT_EQ(c->impulseTenths, 10);
    EXPECT_EQ(c->closeWaitTenths, 30);
    EXPECT_EQ(CanConfigToHex(*c), standard);

    // Dallas sends the check as "проверять" (1) and the length as it stands; 1.25 s is 12 tenths.
    CanConfig edited = *c;
    edited.lists[CanReaderMode] = 2;
    edited.lists[CanWiegandCrc] = 1;
    edited.wiegandLength = 34;
    edited.impulseTenths = static_cast<int>(1.25 * 10 + 1e-6);
    edited.fireGroup = 7;
    ApplyCanReaderModeRule(edited);
    EXPECT_EQ(CanWriteCommand(edited), QStringLiteral("02010316") + QStringLiteral("0201010322010301020301010C0000001E0000000207"));

    // 43 digits: the fire group is not read; 42 digits are no configuration.
    EXPECT_EQ(CanConfigFromHex(standard.left(43))->fireGroup, 0);
    EXPECT_FALSE(CanConfigFromHex(standard.left(42)).has_value());
    // A list value beyond its list leaves the list without a choice, so a write is refused.
    QString beyond = standard;
    beyond.replace(0, 2, QStringLiteral("07"));
    EXPECT_EQ(CanConfigFromHex(beyond)->lists[CanLockType], -1);
    EXPECT_FALSE(CanConfigFromHex(beyond)->complete());
    EXPECT_FALSE(ClearedCanConfig().complete());
}
