// Stored camera passwords: encrypted at rest, unmarked values read as they stand.
#include "session/camerapass.h"
#include "session/clientconfig.h"

#include <gtest/gtest.h>

using namespace vessar::session;

TEST(CameraPass, RoundTripMarkedFormAndClearTextValues)
{
    for (const QString& plain : {QStringLiteral("secret"), QStringLiteral("пароль:с двоеточием"), QString(40, QLatin1Char('x'))}) {
        const QString stored = EncryptCameraPass(plain);
        EXPECT_TRUE(stored.startsWith("enc1:"));
        EXPECT_FALSE(stored.contains(plain));
        EXPECT_EQ(DecryptCameraPass(stored), plain);
    }
    // Equal passwords differ at rest.
    EXPECT_NE(EncryptCameraPass("secret"), EncryptCameraPass("secret"));
    // Values written before the codec, or by hand, are the password itself.
    EXPECT_EQ(DecryptCameraPass("admin123"), "admin123");
    EXPECT_EQ(DecryptCameraPass(""), "");
    EXPECT_EQ(EncryptCameraPass(""), "");

    // Another key cannot read it back.
    const QString stored = EncryptCameraPass("secret");
    const QString key = clientConfig().cameraPassKey;
    clientConfig().cameraPassKey = "OTHER12345678KEY";
    EXPECT_NE(DecryptCameraPass(stored), "secret");
    clientConfig().cameraPassKey = key;
    EXPECT_EQ(DecryptCameraPass("enc1:!!!notbase64"), "");
}
