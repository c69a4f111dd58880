// Digests, the login cipher, cp1251 and the INI file.
#include "platform/crypto/crypto.h"
#include "platform/text/cp1251.h"
#include "platform/text/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vessar;

TEST(Crypto, Md5AndSha256OfKnownTexts)
{
    // The comparison is case-sensitive, so the hex digits A to F must come out in upper case.
    EXPECT_EQ(crypto::toUpperHex(crypto::md5("admin")), QStringLiteral("21232F297A57A5A743894A0E4A801FC3"));
    EXPECT_EQ(crypto::toUpperHex(crypto::sha256("abc")),
              QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
}

TEST(Crypto, BlowfishCfb8MatchesTheServersVector)
{
    // CFB8 works byte by byte, so nine bytes give nine bytes, which Base64 writes as exactly 12
    // characters. Padding or a prepended vector would lengthen the text and break this match.
    EXPECT_EQ(crypto::encryptToBase64("KEY12345678DBP", "masterkey"), QStringLiteral("NyDktoXkQab4"));
    QByteArray plain;
    ASSERT_TRUE(crypto::decryptFromBase64("KEY12345678DBP", QStringLiteral("NyDktoXkQab4"), &plain));
    EXPECT_EQ(plain, QByteArray("masterkey"));
    // A wrong key gives other bytes, never the password.
    ASSERT_TRUE(crypto::decryptFromBase64("OTHERKEY", QStringLiteral("NyDktoXkQab4"), &plain));
    EXPECT_NE(plain, QByteArray("masterkey"));
    // Spaces and the exclamation mark lie outside the Base64 alphabet. Bad encoding is reported by
    // the return value, whereas a wrong key still returns true.
    EXPECT_FALSE(crypto::decryptFromBase64("KEY12345678DBP", QStringLiteral("not base64 !"), &plain));
}

TEST(Crypto, CipherRoundTripOfLongAndEmptyTexts)
{
    // Thirty bytes are three Blowfish blocks of eight plus six more, so a partial last block is
    // covered, and the 18 trailing spaces must survive.
    const QByteArray text = QByteArray("admin:secret").leftJustified(30, ' ');
    QByteArray back;
    ASSERT_TRUE(crypto::decryptFromBase64("k", crypto::encryptToBase64("k", text), &back));
    EXPECT_EQ(back, text);
    EXPECT_EQ(crypto::encryptToBase64("k", QByteArray()), QString());
}

TEST(Cp1251, RoundTripAndReplacement)
{
    const QString ru = QStringLiteral("Главный вход №1");
    const QByteArray b = text::toCp1251(ru);
    EXPECT_EQ(b.size(), ru.size());
    // Where char is signed, 0xC3 reads as -61, hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0xC3); // Г
    EXPECT_EQ(text::fromCp1251(b), ru);
    EXPECT_EQ(text::toCp1251(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
    EXPECT_TRUE(text::isValidUtf8(ru.toUtf8()));
    // 0xC3 opens a two-byte UTF-8 sequence, but the next byte, 0xEB for "л", is no continuation
    // byte.
    EXPECT_FALSE(text::isValidUtf8(b));
}

TEST(IniFile, SemanticsOfReadAndWrite)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.ini";
    // Missing file: every read gives its default; the first write creates the file.
    EXPECT_EQ(text::iniRead(path, "server", "ip", "localhost"), QStringLiteral("localhost"));
    text::iniWrite(path, "Server", "IP", "a,b", true);
    EXPECT_TRUE(QFile::exists(path));
    // The result is empty only when both read bits are off.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // Names without regard to case; a second write replaces the value in place.
    EXPECT_EQ(text::iniRead(path, "server", "ip", ""), QStringLiteral("a,b"));
    text::iniWrite(path, "SERVER", "ip", "b,a");
    text::iniWrite(path, "setup", "startprogressoff", "1");
    // The value holds an equals sign itself, so only the first one may end the name.
    text::iniWrite(path, "server", "autologin", "x=y");
    EXPECT_EQ(text::iniRead(path, "server", "IP", ""), QStringLiteral("b,a"));
    EXPECT_EQ(text::iniRead(path, "server", "autologin", ""), QStringLiteral("x=y"));
    EXPECT_EQ(text::iniRead(path, "setup", "startprogressoff", "0"), QStringLiteral("1"));
    // "ip" exists under the server section only; a lookup must not stray into another section.
    EXPECT_EQ(text::iniRead(path, "setup", "ip", "none"), QStringLiteral("none"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "Server", "SERVER" and "server" must share one section, which makes two with "setup". No
    // value written here contains a bracket, so the count is exact.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).count(QStringLiteral("[")), 2);
}

TEST(IniFile, WriteFailureReachesTheCaller)
{
    EXPECT_THROW(text::iniWrite("/nonexistent-folder/x/settings.ini", "a", "b", "c"), text::IniWriteError);
}
