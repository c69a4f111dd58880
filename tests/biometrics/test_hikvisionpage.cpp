// The Hikvision page's rules: the terminal address check, the tables made by the first switch-on,
// and the save of the switch with the grid rows by their states in one transaction.
#include "biometrics/hikvisionterminals.h"
#include "test_hikvisionpage_suite.h"

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using hikvisiontest::HikvisionSuite;

namespace {

// Builds the cells of one grid row by column index. The list is sized to TerminalColumnCount
// first, because writing by index needs the cell to exist; columns not set here stay null strings.
// The stored address and port default to empty, as for a row that has not been saved yet; pass
// them to stand for a row loaded from the table. The serial is derived from the name, so "Вход"
// gives "SN-Вход" and rows with different names differ in both.
QStringList terminalCells(const QString& name, const QString& ip, const QString& port, const QString& controller,
                          const QString& storedIp = {}, const QString& storedPort = {})
{
    QStringList c(TerminalColumnCount);
    c[TerminalColumn::Name] = name;
    c[TerminalColumn::Model] = QStringLiteral("FT-710M");
    c[TerminalColumn::Ip] = ip;
    c[TerminalColumn::Port] = port;
    c[TerminalColumn::Controller] = controller;
    c[TerminalColumn::Login] = QStringLiteral("admin");
    c[TerminalColumn::Password] = QStringLiteral("12345");
    c[TerminalColumn::Direction] = QStringLiteral("1");
    c[TerminalColumn::Serial] = QStringLiteral("SN-") + name;
    c[TerminalColumn::Firmware] = QStringLiteral("V3.2");
    c[TerminalColumn::Hardware] = QStringLiteral("1.0");
    c[TerminalColumn::Kind] = QStringLiteral("2");
    c[TerminalColumn::StoredIp] = storedIp;
    c[TerminalColumn::StoredPort] = storedPort;
    return c;
}

const QString kDoor = QStringLiteral("[00:11:AA:BB:CC:DD] Дверь");

class HikvisionSave : public HikvisionSuite {
protected:
    // Runs one page save with a fixed time, so that stored timestamps can be compared exactly. The
    // caller states wasOn itself, independent of what the database holds, and a DbError from the
    // save passes through to the test.
    void save(bool on, bool wasOn, const QVector<TerminalRow>& rows)
    {
        HikvisionPageSave s;
        s.moduleOn = on;
        s.wasOn = wasOn;
        s.rows = rows;
        s.now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        SaveHikvisionPage(Main(), Image(), s);
    }
    QStringList storedTerminals()
    {
        QStringList out;
        const auto r = Main().query(QStringLiteral("SELECT name, ip, port, dvs, dir, flag1, model FROM HIKVISION_BIO_DVS ORDER BY name"));
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1 %2:%3 %4 %5 %6 %7")
                       .arg(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                            r.value(i, 3).toString(), r.value(i, 4).toString(), r.value(i, 5).toString(),
                            r.value(i, 6).toString());
        return out;
    }
    // The fallback of -1 lies outside the values 0 and 1 that the tests expect, so a missing
    // switch row cannot pass for a switch that is off.
    int switchAct() { return Main().scalar(QStringLiteral("SELECT act FROM fb_min WHERE name='hikvision'"), {}, -1).toInt(); }
};

} // namespace

TEST(HikvisionRules, TerminalAddress)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"192.168.1.100", true}, {"1.0.0.1", true}, {"255.255.255.255", true}, {"10.0.0.255", true},
        {"192.168.1", false},    {"0.1.1.1", false}, {"10.0.0.0", false},     {"10.256.0.1", false},
        {"10.-1.0.1", false},    {"10.a.0.1", false}, {"", false},           {"1.2.3.4.5", false},
        {"1..2.3", false},       {"256.1.1.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidTerminalIp(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(HikvisionRules, ControllerIdAndNumbers)
{
    // The id is the bracketed text without its colons: the 17 characters 00:11:AA:BB:CC:DD become
    // 12. The short text in the next check keeps its closing bracket, so the id is not cut at the
    // bracket.
    EXPECT_EQ(ControllerIdOfText(kDoor), QStringLiteral("0011AABBCCDD"));
    EXPECT_EQ(ControllerIdOfText(QStringLiteral("[00:11:AA]")), QStringLiteral("0011AA]")); // a short text, a short id
    EXPECT_EQ(ControllerText(QStringLiteral("0011AABBCCDD"), QStringLiteral("Дверь")), kDoor);
    EXPECT_EQ(NumberOr(QStringLiteral("abc"), 80), 80);
    EXPECT_EQ(NumberOr(QStringLiteral(" 8080 "), 80), 8080);
    // The round trip would hold for any four distinct pictures, so the checks after the loop also
    // pin the actual numbers of three states.
    for (RowState s : {RowState::Stored, RowState::New, RowState::Changed, RowState::Deleted})
        EXPECT_EQ(RowStateOfPicture(RowStatePicture(s)), s);
    EXPECT_EQ(RowStatePicture(RowState::New), 17);
    EXPECT_EQ(RowStatePicture(RowState::Changed), 31);
    EXPECT_EQ(RowStatePicture(RowState::Deleted), 3);
}

TEST_F(HikvisionSave, FirstSwitchOnMakesTheTablesOnceAndLaterSavesDoNot)
{
    // A save that leaves the module off makes nothing.
    save(false, false, {});
    EXPECT_FALSE(RelationExists(Main(), QStringLiteral("HIKVISION_BIO_DVS")));
    // The result is 0 and not -1: a save with the module off still writes the switch row, although
    // it makes no table.
    EXPECT_EQ(switchAct(), 0);

    save(true, false, {{RowState::New, terminalCells(QStringLiteral("Вход"), QStringLiteral("10.0.0.5"), QStringLiteral("80"), kDoor)}});
    EXPECT_TRUE(RelationExists(Main(), QStringLiteral("HIKVISION_BIO_DVS")));
    EXPECT_TRUE(RelationExists(Image(), QStringLiteral("HIKVISION_FACES")));
    EXPECT_TRUE(RelationExists(Image(), QStringLiteral("HIKVISION_FINGERS")));
    EXPECT_EQ(switchAct(), 1);
    EXPECT_EQ(storedTerminals(), QStringList{QStringLiteral("Вход 10.0.0.5:80 0011AABBCCDD 1 2 FT-710M")});
    // The faces table takes one row per person.
    Image().exec(QStringLiteral("INSERT INTO HIKVISION_FACES (USERID, ACT) VALUES (1, 1)"));
    // The second insert differs in ACT but repeats USERID 1, so it is the person alone that has to
    // be unique.
    EXPECT_THROW(Image().exec(QStringLiteral("INSERT INTO HIKVISION_FACES (USERID, ACT) VALUES (1, 0)")), vessar::db::DbError);

    // Everything exists now: nothing more is made, whatever the switch did before.
    EXPECT_EQ(CreateMissingHikvisionTables(Main(), Image()), 0);
    // Passing wasOn as false again sends the save down the switch-on path a second time. The empty
    // row list must leave the stored terminal alone, because rows are handled by their states and
    // the table is not rewritten from the list.
    save(true, false, {});
    EXPECT_EQ(storedTerminals().size(), 1);
}

TEST_F(HikvisionSave, MissingImageTablesAreMadeWhenTheMainOneExists)
{
    Main().exec(QStringLiteral("CREATE TABLE HIKVISION_BIO_DVS (IP VARCHAR(15), NAME VARCHAR(255), PORT INTEGER, LOGIN VARCHAR(64), "
                               "PASS VARCHAR(64), MODEL VARCHAR(64), SN VARCHAR(64), FW VARCHAR(64), HW VARCHAR(64), DVS VARCHAR(12), "
                               "DIR SMALLINT, ADDDATE TIMESTAMP, EDITDATE TIMESTAMP, FLAG1 SMALLINT, FLAG2 SMALLINT, INFO VARCHAR(255))"));
    // The return value counts the tables made: the main one is found and skipped, which leaves the
    // two in the image database.
    EXPECT_EQ(CreateMissingHikvisionTables(Main(), Image()), 2);
    EXPECT_TRUE(RelationExists(Image(), QStringLiteral("HIKVISION_FINGERS")));
}

TEST_F(HikvisionSave, RowsByStateAndStoredKey)
{
    // Each row tries a different input: a plain one, a port that is no number and falls back to
    // 80, and a controller text too short for a full id. The deleted row has no stored address, so
    // there is nothing in the table for it to remove.
    save(true, false,
         {{RowState::New, terminalCells(QStringLiteral("Вход"), QStringLiteral("10.0.0.5"), QStringLiteral("80"), kDoor)},
          {RowState::New, terminalCells(QStringLiteral("Выход"), QStringLiteral("10.0.0.6"), QStringLiteral("abc"), kDoor)},
          {RowState::New, terminalCells(QStringLiteral("Склад"), QStringLiteral("10.0.0.7"), QStringLiteral("8000"),
                                        QStringLiteral("[00:11:AA]"))},
          // Added and deleted before a save: never written.
          {RowState::Deleted, terminalCells(QStringLiteral("Лишний"), QStringLiteral("10.0.0.9"), QStringLiteral("80"), kDoor)}});
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(storedTerminals(), (QStringList{QStringLiteral("Вход 10.0.0.5:80 0011AABBCCDD 1 2 FT-710M"),
                                              QStringLiteral("Выход 10.0.0.6:80 0011AABBCCDD 1 2 FT-710M"),
                                              QStringLiteral("Склад 10.0.0.7:8000 0011AA] 1 2 FT-710M")}));

    // An edit keeps the identity read from the terminal and is found by the stored address; a
    // row edited to a new address and then flagged for deletion goes by its stored one too.
    QStringList edited = terminalCells(QStringLiteral("Вход главный"), QStringLiteral("10.0.0.15"), QStringLiteral("81"),
                                       QStringLiteral("[00:11:AA:BB:CC:EE] Ворота"), QStringLiteral("10.0.0.5"),
                                       QStringLiteral("80"));
    // Model and kind are altered in the cells on purpose. The row expected after the save still
    // shows FT-710M and 2, so an edit must not write these two.
    edited[TerminalColumn::Model] = QStringLiteral("другая");
    edited[TerminalColumn::Kind] = QStringLiteral("0");
    QStringList deleted = terminalCells(QStringLiteral("Выход"), QStringLiteral("10.0.0.66"), QStringLiteral("80"), kDoor,
                                        QStringLiteral("10.0.0.6"), QStringLiteral("80"));
    save(true, true, {{RowState::Changed, edited}, {RowState::Deleted, deleted}});
    EXPECT_EQ(storedTerminals(), (QStringList{QStringLiteral("Вход главный 10.0.0.15:81 0011AABBCCEE 1 2 FT-710M"),
                                              QStringLiteral("Склад 10.0.0.7:8000 0011AA] 1 2 FT-710M")}));
    const auto times = Main().query(QStringLiteral("SELECT adddate, editdate FROM HIKVISION_BIO_DVS WHERE ip='10.0.0.15'"));
    EXPECT_EQ(times.value(0, 0).toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
}

TEST_F(HikvisionSave, AFailedSaveLeavesNothingAndARetryWritesOnce)
{
    // Writes the switch row with 0 beforehand, so that after the failed save the check finds the
    // old value and not a missing row.
    save(false, false, {});
    // A name of 300 characters does not fit its column. The bad row stands second, so the first
    // one has been accepted inside the transaction before the failure and has to be rolled back
    // with it.
    QStringList tooLong = terminalCells(QString(300, QLatin1Char('x')), QStringLiteral("10.0.0.8"), QStringLiteral("80"), kDoor);
    const QVector<TerminalRow> rows{
        {RowState::New, terminalCells(QStringLiteral("Вход"), QStringLiteral("10.0.0.5"), QStringLiteral("80"), kDoor)},
        {RowState::New, tooLong}};
    EXPECT_THROW(save(true, false, rows), vessar::db::DbError);
    // The tables stand (made and committed first); the switch and the first row do not.
    EXPECT_TRUE(RelationExists(Main(), QStringLiteral("HIKVISION_BIO_DVS")));
    EXPECT_TRUE(storedTerminals().isEmpty());
    EXPECT_EQ(switchAct(), 0);

    QVector<TerminalRow> fixed = rows;
    fixed[1].cells[TerminalColumn::Name] = QStringLiteral("Склад");
    // The serial was built from the long name, 3 + 300 = 303 characters, so it has to be replaced
    // together with the name.
    fixed[1].cells[TerminalColumn::Serial] = QStringLiteral("SN-2");
    save(true, false, fixed);
    // Two rows and not three: the first attempt left no copy of "Вход" behind.
    EXPECT_EQ(storedTerminals().size(), 2);
    EXPECT_EQ(switchAct(), 1);
}
