// Which controllers an operator may see: the account's device list (AllowedDevices, empty = all)
// and an observer's denied lists, each matched by whole id, never as a part of a longer text.
#include "session/sessionstate.h"
#include "session/workstationstate.h"

#include <gtest/gtest.h>

using namespace vessar::session;

namespace {

// A session of its own, so that no other test's limits leak in or out.
class ControllerVisibility : public ::testing::Test {
protected:
    void SetUp() override { SessionState::install(&m_state); }
    void TearDown() override { SessionState::install(nullptr); }
    WorkstationState& ws() { return m_state.workstation(); }

private:
    SessionState m_state;
};

} // namespace

TEST_F(ControllerVisibility, AllowedDevicesNamesWholeIds)
{
    const struct {
        const char* allowed;
        const char* id;
        bool seen;
    } cases[] = {
        {"", "00113A000001", true}, // no list: every controller
        {"00113A000001,", "00113A000001", true},
        {"00113A000002,00113A000001,", "00113A000001", true},
        {"00113A000002,", "00113A000001", false},
        {"00113A000001,", "00113a000001", true},  // letter case does not matter
        {"00113A000001,", " 00113A000001 ", true}, // nor spaces around the id
        {"00113A000001,", "3A000001", false},      // a part of a listed id is not listed
        {"00113A000001,", "", false},
    };
    for (const auto& c : cases) {
        ws().AllowedDevices = QString::fromLatin1(c.allowed);
        EXPECT_EQ(DeviceAllowed(QString::fromLatin1(c.id)), c.seen) << c.allowed << " / " << c.id;
    }
}

TEST_F(ControllerVisibility, AnObserversDeniedListsHideByRight)
{
    // One list per right; each "B," followed by "<id>," per controller denied that right.
    ws().ObserverDeviceLists = {QStringLiteral("B,00113A000001,00113A000002,"), QStringLiteral("B,"),
                                QStringLiteral("B,00113A000002,"), QStringLiteral("B,"), QStringLiteral("B,"),
                                QStringLiteral("B,")};
    const struct {
        int right;
        const char* id;
        bool denied;
    } cases[] = {
        {0, "00113A000001", true}, // the first list hides the controller from the device lists
        {0, "00113a000002", true},
        {0, "00113A000003", false},
        {1, "00113A000001", false},
        {2, "00113A000002", true},
        {0, "3A000001", false}, // a part of a listed id is not listed
        {0, "B", false},        // the lead-in is no id
        {0, "", false},
        {6, "00113A000001", false}, // no such right
        {-1, "00113A000001", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObserverDenied(c.right, QString::fromLatin1(c.id)), c.denied) << c.right << " / " << c.id;

    // Operators of other types have no denied lists.
    ws().ObserverDeviceLists.clear();
    EXPECT_FALSE(ObserverDenied(0, QStringLiteral("00113A000001")));
}
