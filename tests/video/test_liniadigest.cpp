// Digest authentication against RFC 2617's worked example and the Linia stand-in, and the
// camera list reader.
#include "video/liniacameras.h"
#include "video/liniadigest.h"

#include "liniasuite.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace vessar::video;

namespace {

// Runs the client's steps in their order: find the challenge line in the raw headers, split it
// into fields, build the answer. The client nonce is passed in, so the finished header is fixed
// and can be compared byte for byte.
TEST(LiniaDigest, Rfc2617WorkedExample)
{
    // The header name and the scheme are lower case here, so the search must ignore case. The line
    // comes back without its CRLF but otherwise unchanged, trailing comma included.
    const QByteArray challenge =
        "HTTP/1.1 401 Unauthorized\r\nServer: x\r\nwww-authenticate: digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\",\r\n";
    EXPECT_EQ(FindDigestChallengeLine(challenge),
              QByteArray("www-authenticate: digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\","));
    // A Basic challenge does not count even though the header name matches; the empty result is
    // how a caller learns there is nothing to answer.
    EXPECT_TRUE(FindDigestChallengeLine("HTTP/1.1 401\r\nWWW-Authenticate: Basic realm=\"x\"\r\n").isEmpty());

    const DigestChallenge c = ParseDigestChallenge(QStringLiteral(
        "WWW-Authenticate: Digest realm=\"testrealm@host.com\", qop=\"auth\", "
        "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
    EXPECT_EQ(c.realm, QStringLiteral("testrealm@host.com"));
    EXPECT_EQ(c.qop, QStringLiteral("auth"));
    EXPECT_EQ(c.nonce, QStringLiteral("dcd98b7102dd2f0e8b11d0f600bfb0c093"));
    EXPECT_EQ(c.opaque, QStringLiteral("5ccc069c403ebaf9f0171e9517f40e41"));

    // The response hashes user, realm and password, then the method and path, then both with the
    // nonce, count, client nonce and qop. No method is passed in, and the expected value is the
    // one for GET. qop and nc stand without quotes, the other values with them.
    EXPECT_EQ(DigestAuthorizationLine(QStringLiteral("Mufasa"), QStringLiteral("Circle Of Life"),
                                      QStringLiteral("/dir/index.html"), c, QStringLiteral("0a4f113b")),
              QByteArray("Authorization: Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
                         "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", qop=auth, "
                         "nc=00000001, cnonce=\"0a4f113b\", response=\"6629fae49393a05397450978507c4ef1\", "
                         "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
    // No opaque in the challenge: none in the answer; a quote in the user is doubled.
    DigestChallenge plain = c;
    plain.opaque.clear();
    const QByteArray line = DigestAuthorizationLine(QStringLiteral("a\"b"), QString(), QStringLiteral("/"), plain,
                                                    QStringLiteral("x"));
    EXPECT_TRUE(line.startsWith("Authorization: Digest username=\"a\"\"b\", "));
    EXPECT_FALSE(line.contains("opaque"));
    // The client nonce: eight hex digits of the MD5 of the Unix time ("1" -> c4ca4238...).
    EXPECT_EQ(DigestCnonce(1), QStringLiteral("c4ca4238"));
}

TEST(LiniaCameraList, LowerCaseTagsOnly)
{
    const QByteArray xml =
        "<?xml version=\"1.0\"?>\n<cameras>\n  <camera>\n    <name>Вход</name>\n"
        "    <image-uri>/image/1</image-uri>\n    <video-uri>/video/1</video-uri>\n  </camera>\n"
        "<camera>\n<name></name>\n<video-uri>/video/2</video-uri>\n</camera>\n"   // no name: left out
        "<camera>\n<name>Двор</name>\n<video-uri>/video/3\n</camera>\n"          // unclosed path: none
        "<Camera>\n<Name>Склад</Name>\n</Camera>\n</cameras>\n";                 // capitals: not read
    // Four entries go in and two come out, in document order: only the complete one and the one
    // with the unclosed path are kept.
    const auto cams = ParseLiniaCameraList(xml);
    ASSERT_EQ(cams.size(), 2);
    EXPECT_EQ(cams[0].name, QStringLiteral("Вход"));
    EXPECT_EQ(cams[0].imageUri, QStringLiteral("/image/1"));
    EXPECT_EQ(cams[0].videoUri, QStringLiteral("/video/1"));
    EXPECT_EQ(cams[1].name, QStringLiteral("Двор"));
    // An unclosed tag costs the camera that one field, not its place in the list.
    EXPECT_TRUE(cams[1].videoUri.isEmpty());
    EXPECT_TRUE(ParseLiniaCameraList("<Camera>\n<Name>A</Name>\n</Camera>\n").isEmpty());
}

TEST(LiniaCameraList, StreamAddressAndClientArguments)
{
    struct Case { QString server, port2, expected; };
    const Case cases[] = {
        {QStringLiteral("10.0.0.5"), QString(), QStringLiteral("http://10.0.0.5:9786/video/1")},
        {QStringLiteral("HTTP://cam.local"), QStringLiteral("8080"), QStringLiteral("http://cam.local:8080/video/1")},
        {QStringLiteral("http://http://x"), QStringLiteral("81"), QStringLiteral("http://x:81/video/1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiniaStreamAddress(c.server, c.port2, QStringLiteral("/video/1")), c.expected);

    LiniaArchiveCamera cam{QStringLiteral("srv"), QStringLiteral("op -c 9"), QStringLiteral("p w\"&"), QStringLiteral("3")};
    // Each value is a list element of its own, so the space in the login and the quote and
    // ampersand in the password need no escaping.
    EXPECT_EQ(LiniaArchiveArguments(cam), (QStringList{"-s", "srv", "-l", "op -c 9", "--pwd", "p w\"&", "-c", "3", "-m", "-a"}));
    // With an empty password the --pwd switch goes as well as its value; a switch left alone would
    // take the next element, -c, as the password.
    cam.password.clear();
    // The time form has -t in place of -m, followed by the date and the time as two elements,
    // zero-padded: 3:04:05 gives "03:04:05".
    EXPECT_EQ(LiniaArchiveArgumentsAt(cam, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
              (QStringList{"-s", "srv", "-l", "op -c 9", "-c", "3", "-t", "2026-01-02", "03:04:05", "-a"}));
}

class LiniaServer : public videotest::LiniaSuite {};

TEST_F(LiniaServer, DigestAgainstTheStandIn)
{
    videosim::DigestDocument doc;
    doc.body = "<camera>\n<name>A</name>\n</camera>\n";
    doc.login = QStringLiteral("админ");
    // The quote and the comma are characters that delimit header fields. The password enters the
    // answer only through the hash, so they must not disturb it.
    doc.password = QStringLiteral("p\"ss, word");
    doc.opaque = QStringLiteral("abc");
    sim.setDocument(QStringLiteral("/cameras"), doc);
    doc.opaque.clear();
    doc.withoutChallenge = true;
    sim.setDocument(QStringLiteral("/plain401"), doc);

    QByteArray body;
    EXPECT_EQ(HttpGetDigest(base(), QStringLiteral("/cameras"), doc.login, doc.password, &body), 200);
    EXPECT_EQ(body, QByteArray("<camera>\n<name>A</name>\n</camera>\n"));
    // One call makes two requests: the first without credentials to get the challenge, the second
    // with the answer. The whole log is compared, so no other request may be made before this
    // point.
    EXPECT_EQ(sim.requests(), (QStringList{"/cameras none", "/cameras good"}));
    body = "untouched";
    EXPECT_EQ(HttpGetDigest(base(), QStringLiteral("/cameras"), doc.login, QStringLiteral("wrong"), &body), 401);
    EXPECT_EQ(sim.requests().last(), QStringLiteral("/cameras bad"));
    body = "untouched";
    EXPECT_EQ(HttpGetDigest(base(), QStringLiteral("/plain401"), doc.login, doc.password, &body), 401);
    EXPECT_EQ(body, QByteArray("untouched")); // no challenge: nothing written
    EXPECT_EQ(HttpGetDigest(base(), QStringLiteral("/missing"), doc.login, doc.password, &body), 404);

    // Binding a port and releasing it gives an address where nobody listens. The failed connection
    // is reported as status 500, in the same way as an answer from a server.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(HttpGetDigest(QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("/cameras"), {}, {}, &body), 500);
}

TEST_F(LiniaServer, RegisterSaveIsOneTransaction)
{
    Exec(QStringLiteral("INSERT INTO linia_cams (id,idx,name,server,port,port2,pass) VALUES (1,1,'Старая','s',9780,'','x')"));
    Exec(QStringLiteral("INSERT INTO linia_cams (id,idx,name,server,port,port2,pass) VALUES (2,2,'Правка','s',9780,'','x')"));
    // The state column, third from the end, decides what happens: "d" deletes id 1, "e" updates id
    // 2, "n" inserts, and an empty state skips the row, although id 4 is not in the table.
    QVector<LiniaRegisterRow> rows{
        {"Старая", "s", "9780", "9786", "1", "", "1", "", "", "d", "", ""},
        {"Правлено", "s2", "9781", "8080", "5", "описание", "2", "u", "тайна", "e", "/i", "/v"},
        {"Новая", "n", "9780", "", "7", "", "3", "u", "", "n", "/i3", "/v3"},
        {"Без изменений", "n", "9780", "", "8", "", "4", "u", "", "", "", ""},
    };
    SaveLiniaRegister(Db(), true, rows);
    auto r = Db().query(QStringLiteral("SELECT id,idx,name,server,port,port2,descr,login,pass,plan_id,videouri FROM linia_cams ORDER BY id"));
    // Two stored rows, less one deleted, plus one inserted.
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.value(0, 2).toString(), QStringLiteral("Правлено"));
    EXPECT_EQ(r.value(0, 5).toString(), QStringLiteral("8080"));
    EXPECT_NE(r.value(0, 8).toString(), QStringLiteral("тайна")); // kept encrypted
    EXPECT_EQ(r.value(1, 1).toInt(), 7);
    EXPECT_EQ(r.value(1, 9).toInt(), -1);
    // Loading decrypts the password again and builds the address from the server, the second port
    // and the video path.
    auto stream = LoadLiniaCameraStream(Db(), QStringLiteral("2"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->password, QStringLiteral("тайна"));
    EXPECT_EQ(stream->address, QStringLiteral("http://s2:8080/v"));
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT act FROM fb_min WHERE name='linia'")).toInt(), 1);
    // A deleted id and one that is not a number both give an empty result, not an exception.
    EXPECT_FALSE(LoadLiniaCameraStream(Db(), QStringLiteral("1")));
    EXPECT_FALSE(LoadLiniaCameraStream(Db(), QStringLiteral("x")));

    // A failing row leaves everything as it was, the switch included.
    QVector<LiniaRegisterRow> bad{{"Ещё", "n", "9780", "", "9", "", "5", "", "", "n", "", ""},
                                  {QString(2000, QLatin1Char('x')), "n", "9780", "", "9", "", "6", "", "", "n", "", ""}};
    // The valid row comes first, so its insert has to be undone when the 2000-character name
    // fails. The count stays 2, and the switch stays 1 although false was passed.
    EXPECT_THROW(SaveLiniaRegister(Db(), false, bad), vessar::db::DbError);
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT COUNT(*) FROM linia_cams")).toInt(), 2);
    EXPECT_EQ(Db().scalar(QStringLiteral("SELECT act FROM fb_min WHERE name='linia'")).toInt(), 1);
}

} // namespace
