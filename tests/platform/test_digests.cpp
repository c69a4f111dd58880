// MD5 digests of texts and buffers.
#include "platform/crypto/digests.h"
#include "utf8text.h"

#include <gtest/gtest.h>

using namespace vessar::crypto;

// Hashes texts and byte buffers and compares the digests, as upper-case hex, with fixed values, so
// a change of encoding, length handling or letter case shows up.
TEST(Digests, Md5DigestsOfTextsAndBuffers)
{
    struct Case { const char* text; const char* hex; };
    const Case cases[] = {
        {"admin", "21232F297A57A5A743894A0E4A801FC3"},
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        // The cp1251 bytes are hashed, not UTF-8.
        {"текст", "91929CF468F2B1210DF40A036D4C9D83"},
        {"Пароль Ёж", "FDE5B38D107E1367C15B00F9152845F6"},
    };
    for (const auto& c : cases) {
        const QByteArray digest = Md5OfText(Q(c.text));
        EXPECT_EQ(digest.size(), 16) << c.text;
        EXPECT_EQ(Md5DigestToHex(digest), Q(c.hex)) << c.text;
    }
    EXPECT_EQ(Md5DigestToHex(Md5OfBuffer("admin", 3)), "B09C600FDDC573F117449B3723F23D64"); // "adm"
    // A count past the end is cut to the five bytes there are.
    EXPECT_EQ(Md5DigestToHex(Md5OfBuffer("admin", 99)), "21232F297A57A5A743894A0E4A801FC3");
    // Each byte gives two digits, so 0x00 and 0x0f keep their leading zeros.
    EXPECT_EQ(Md5DigestToHex(QByteArray::fromHex("000fab")), "000FAB");
}
