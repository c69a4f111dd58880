// Uface terminals: task lines of six fields, the terminals a person's synchronisation reaches
// (and those it must empty of him), the fixed capacity, the identity request and the texts.
#include "ufacefixture.h"

#include "biometrics/terminalops.h"
#include "biometrics/terminalsync.h"
#include "biometrics/ufaceterminals.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace vessar::biometrics;
using namespace ufacetest;

// Pins the values that set this family apart from the others sharing the same code: command and
// failure word, table names, default port and window names. It also checks that the failure word
// is what ends a task.
TEST(UfaceTerminals, FamilyRow)
{
    const TerminalFamily& f = TerminalFamily::uface();
    EXPECT_EQ(f.command, "uface");
    EXPECT_EQ(f.failureWord, "uface_error");
    EXPECT_EQ(f.terminalTable, "UFACE_BIO_DVS");
    EXPECT_EQ(f.facesTable, "UFACE_FACES");
    EXPECT_EQ(f.defaultPort, 8090);
    EXPECT_EQ(f.runnerObjectName, "TForm87");
    EXPECT_EQ(f.dialogObjectName, "TForm86");
    // The family's failure word ends a task; the Hikvision one does not.
    vessar::session::jsonansw reply;
    // Answers arrive in base64 and are decoded before the failure word is looked for.
    reply.answer = QString::fromLatin1(QByteArray("uface_error: bad password").toBase64());
    EXPECT_EQ(DecodeTaskAnswer(f, reply).kind, TerminalTaskAnswer::Kind::Failure);
    reply.answer = QString::fromLatin1(QByteArray("lib_error: x").toBase64());
    // Text with another family's word is not recognised as a result, so the task would go on
    // waiting.
    EXPECT_EQ(DecodeTaskAnswer(f, reply).kind, TerminalTaskAnswer::Kind::Pending);
}

// Parsing is by field count: exactly six are accepted, and a line with five, seven or none gives
// no value. An empty second field is valid and turns the line into a removal.
TEST(UfaceTerminals, TaskLinesSplitIntoSixFields)
{
    struct Case {
        QString line;
        bool parsed;
        QString key;
    };
    const Case cases[] = {
        {"10.0.0.1\t101\tПроходная\t1000\t7\tВход", true, "101"},
        {"10.0.0.1\t101\tПроходная\t1000\t7\tВход\t", true, "101"}, // an empty last field is not counted
        {"10.0.0.1\t\tПроходная\t1000\t7\tВход", true, ""},         // removal-only line
        {"10.0.0.1\t101\tПроходная\t1000\t7\tВход\t80", false, ""}, // a Hikvision line has a port
        {"10.0.0.1\t101\tПроходная\t1000\t7", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const auto l = ParseUfaceTaskLine(c.line);
        // Fatal on mismatch, since the code below dereferences the parsed value.
        ASSERT_EQ(l.has_value(), c.parsed);
        if (!l)
            continue;
        EXPECT_EQ(l->keyNumber, c.key);
        EXPECT_EQ(l->removeOnly(), c.key.isEmpty());
        EXPECT_EQ(l->ip, "10.0.0.1");
        EXPECT_EQ(l->personId, "1000");
        EXPECT_EQ(l->terminalName, "Вход");
        // Writing a parsed line and parsing it again must give the same text, including the line
        // whose trailing tab was dropped.
        EXPECT_EQ(ParseUfaceTaskLine(l->text())->text(), l->text());
    }
}

// The limit itself still fits; an empty text means no refusal.
TEST(UfaceTerminals, CapacityIsFixed)
{
    EXPECT_TRUE(UfaceCapacityRefusal(0).isEmpty());
    EXPECT_TRUE(UfaceCapacityRefusal(100000).isEmpty());
    EXPECT_EQ(UfaceCapacityRefusal(100001),
              "Емкость терминала (100000) меньше количества ключей предназначенных для загрузки (100001)");
}

// The request is compared as plain text, so the order of its keys counts as well. IP, port and
// password are trimmed, and the password is encoded from its UTF-8 bytes, which a Cyrillic one
// makes visible.
TEST(UfaceTerminals, StatusRequestCarriesThePasswordAlone)
{
    EXPECT_EQ(UfaceStatusRequest(" 10.0.0.31 ", " 8090 ", " пароль ", "K"),
              QStringLiteral("{\"command\":\"uface\",\"param1\":\"getdvsstatus\",\"ip\":\"10.0.0.31\",\"port\":\"8090\","
                             "\"password\":\"")
                  + QString::fromLatin1(QStringLiteral("пароль").toUtf8().toBase64()) + QStringLiteral("\",\"accesskey\":\"K\"}"));
}

TEST(UfaceTerminals, InfoTextHasFiveLines)
{
    QStringList row;
    for (int i = 0; i < TerminalColumnCount; ++i)
        row << QString();
    row[TerminalColumn::Serial] = "SN1";
    row[TerminalColumn::Firmware] = "2.1";
    row[TerminalColumn::Hardware] = "B";
    row[TerminalColumn::Added] = "01.02.2026 10:00:00";
    row[TerminalColumn::Changed] = "02.02.2026 11:00:00";
    // Filled in so that the exact comparison proves the kind is left out of the text.
    row[TerminalColumn::Kind] = "7";
    EXPECT_EQ(UfaceInfoText(row), "Серийный №: SN1\r\nВерсия ПО: 2.1\r\nВерсия оборудования: B\r\n"
                                  "Время добавления: 01.02.2026 10:00:00\r\nВремя изменения: 02.02.2026 11:00:00");
}

// The tests here read the database without changing it, so one fixture is created for the whole
// suite and deleted after the last test.
class UfacePersonLines : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_fx = new UfaceFixture; }
    static void TearDownTestSuite()
    {
        delete s_fx;
        s_fx = nullptr;
    }
    // Follows the path of a real synchronisation: terminals and the person's controllers are read
    // afresh, then combined into task lines.
    QStringList linesOf(const QString& person)
    {
        return UfacePersonTaskLines(ReadUfaceSyncTerminals(s_fx->main), PersonControllers(s_fx->main, person), person);
    }
    static inline UfaceFixture* s_fx = nullptr;
};

// The order of the list matters, because the task lines and therefore the runner's steps follow
// it.
TEST_F(UfacePersonLines, TerminalsOfExistingControllersInControllerOrder)
{
    const QList<UfaceSyncTerminal> t = ReadUfaceSyncTerminals(s_fx->main);
    ASSERT_EQ(t.size(), 2); // the terminal of a missing controller is passed over
    EXPECT_EQ(t[0].ip, kUfaceIp1);
    EXPECT_EQ(t[0].controllerName, "Проходная");
    EXPECT_EQ(t[0].flag1, 7);
    EXPECT_EQ(t[1].ip, kUfaceIp2);
    EXPECT_EQ(t[1].name, "Uface склад");
}

// The number of lines depends on the terminals and not on the person's rights. Rights decide
// merely whether the key field is filled, and so whether he is added again after the removal.
TEST_F(UfacePersonLines, EveryTerminalGetsALineAndWithdrawnOnesOnlyRemove)
{
    // Person 1 reaches both controllers: his first key of each.
    EXPECT_EQ(linesOf(kPerson1), (QStringList{kUfaceIp1 + "\t101\tПроходная\t" + kPerson1 + "\t7\tUface вход",
                                              kUfaceIp2 + "\t102\tСклад\t" + kPerson1 + "\t7\tUface склад"}));
    // Person 2 no longer reaches the store's controller: that terminal only loses him.
    EXPECT_EQ(linesOf(kPerson2), (QStringList{kUfaceIp1 + "\t201\tПроходная\t" + kPerson2 + "\t7\tUface вход",
                                              kUfaceIp2 + "\t\tСклад\t" + kPerson2 + "\t7\tUface склад"}));
    // Somebody without any key is removed from every terminal.
    const QStringList nobody = linesOf("1000000000099");
    // Still one line per terminal: having no keys must lead to removal and not to an empty task
    // list.
    ASSERT_EQ(nobody.size(), 2);
    for (const QString& l : nobody)
        EXPECT_TRUE(ParseUfaceTaskLine(l)->removeOnly()) << l.toStdString();
}

TEST(UfaceTerminalsNoTable, NoTerminalTableGivesNoLines)
{
    // Declared before the session, so the databases outlive the connection to them.
    testsupport::TestDatabases dbs;
    vessar::db::Session main;
    main.open(dbs.mainParams());
    // A database where the module was never switched on has no terminal table; reading it must
    // give an empty list and not an error.
    EXPECT_TRUE(ReadUfaceSyncTerminals(main).isEmpty());
    // Without terminals there are no lines, even for a person who has a controller and a key.
    EXPECT_TRUE(UfacePersonTaskLines({}, {{kCtrl1, "101"}}, kPerson1).isEmpty());
}
