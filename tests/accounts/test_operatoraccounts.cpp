// Operator accounts: login texts, types, the rights codecs and the account rules.
#include "accounts/operatoraccounts.h"
#include "session/dbconnections.h"
#include "support/fbfixture.h"

#include <gtest/gtest.h>

using namespace vessar::accounts;

// The table pairs each text with the expected verdict of IsValidLoginText. The whole run from А to
// я is accepted, but Ё and ё are refused: they lie outside that contiguous Unicode range. Space,
// hyphen, dot, percent, double quote and an accented Latin letter are refused too. The empty text
// passes here because emptiness is a separate rule, reported by CheckAccountRules as EmptyLogin.
TEST(Accounts, LoginText)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"Иванов_2024", true},
        {"оператор(1)!", true},
        {"Admin#$?@^~", true},
        {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя", true},
        {"Ёлка", false},
        {"ёж", false},
        {"два слова", false},
        {"a-b", false},
        {"a.b", false},
        {"a%b", false},
        {"a\"b", false},
        {"naïve", false},
    };
    // The source text is appended to the check, so a failure names the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidLoginText(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// A stored type number and a position in the chooser are different things, and this test pins the
// mapping between them. A type can have a name without being offered in the list: 6 is named, yet
// the chooser has only five entries.
TEST(Accounts, TypesAndTheChooser)
{
    EXPECT_EQ(OperatorTypeName(1), QStringLiteral("Администратор"));
    EXPECT_EQ(OperatorTypeName(6), QStringLiteral("Завуч"));
    EXPECT_EQ(OperatorTypeName(50), QStringLiteral("VessarRepeater"));
    // An unknown type gives an empty name, not an error.
    EXPECT_EQ(OperatorTypeName(7), QString());
    EXPECT_EQ(OperatorTypeChooserItems(),
              (QStringList{"Администратор", "Кадровик", "Наблюдатель", "Аналитик", "VessarRepeater"}));
    // Each of the five positions must survive the trip to a type and back. Position 4 stands for
    // type 50, so the type cannot be computed from the position by a fixed offset.
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(ChooserIndexForOperatorType(OperatorTypeForChooserIndex(i)), i);
    EXPECT_EQ(OperatorTypeForChooserIndex(4), 50);
    // Both directions answer -1 when there is no counterpart, so callers have to check for it
    // before using the result as an index or a type.
    EXPECT_EQ(OperatorTypeForChooserIndex(5), -1);
    EXPECT_EQ(ChooserIndexForOperatorType(5), -1);
    EXPECT_TRUE(OperatorTypeMayLogIn(4));
    EXPECT_FALSE(OperatorTypeMayLogIn(5));
    // Type 50 can be picked in the chooser and still may not log in, so being offered there does
    // not imply the right to log in.
    EXPECT_FALSE(OperatorTypeMayLogIn(50));
}

TEST(Accounts, PersonnelFieldsRoundTrip)
{
    EXPECT_TRUE(DecodeLoadsForbidden(QStringLiteral("1")));
    EXPECT_FALSE(DecodeLoadsForbidden(QStringLiteral("0")));
    // A missing value reads as "not forbidden", the same as "0".
    EXPECT_FALSE(DecodeLoadsForbidden(QString()));
    EXPECT_EQ(EncodeLoadsForbidden(true), QStringLiteral("1"));

    const QString deps = QStringLiteral("1700000000001,1700000000002");
    EXPECT_EQ(DecodeDepartmentList(deps), (QStringList{"1700000000001", "1700000000002"}));
    EXPECT_EQ(EncodeDepartmentList(DecodeDepartmentList(deps)), deps);
    EXPECT_EQ(EncodeDepartmentList({"1700000000001", "1700000000001", "", "1700000000002"}), deps); // no repeats, no trailing comma
    EXPECT_TRUE(DecodeDepartmentList(QString()).isEmpty());

    for (int mode : {0, 1, 2})
        EXPECT_EQ(DecodeDeleteArchiveMode(EncodeDeleteArchiveMode(mode)), mode);
    EXPECT_EQ(DecodeDeleteArchiveMode(QString()), 0);
    // A stored mode outside 0 to 2 falls back to 0, as the empty text does.
    EXPECT_EQ(DecodeDeleteArchiveMode(QStringLiteral("7")), 0);

    // Unlike the department list, the device list ends with a comma. Decoding must not turn that
    // comma into an empty third item, and encoding must put it back for the text to match.
    const QString dlist = QStringLiteral("0012CA3B0001,00123A000010,");
    EXPECT_EQ(DecodeDeviceList(dlist), (QStringList{"0012CA3B0001", "00123A000010"}));
    EXPECT_EQ(EncodeDeviceList(DecodeDeviceList(dlist)), dlist);
    // With no devices the result is fully empty, without a lone comma.
    EXPECT_EQ(EncodeDeviceList({}), QString());
}

// The settings text is one character, one digit and a two-digit number: "3512" splits into '3', 5
// and 12. Shorter texts decode with zeros for what is absent, and encoding writes all four
// characters, so "00" comes back as "0000".
TEST(Accounts, ObserverSettingsRoundTrip)
{
    struct Case {
        const char* text;
        ObserverSettings s;
        const char* encoded;
    };
    const Case cases[] = {
        {"", {QLatin1Char('0'), 0, 0}, "0000"},
        {"00", {QLatin1Char('0'), 0, 0}, "0000"},
        {"1203", {QLatin1Char('1'), 2, 3}, "1203"},
        {"3512", {QLatin1Char('3'), 5, 12}, "3512"},
        {"0113", {QLatin1Char('0'), 1, 0}, "0100"}, // 13 is no extra item
    };
    for (const Case& c : cases) {
        const ObserverSettings s = DecodeObserverSettings(QString::fromUtf8(c.text));
        EXPECT_EQ(s, c.s) << c.text;
        EXPECT_EQ(EncodeObserverSettings(s), QString::fromUtf8(c.encoded)) << c.text;
    }
    // Modes 2 and 3 count only when the second argument is filled in; with an empty one they drop
    // to 0. Mode 4 does not depend on it.
    EXPECT_EQ(EffectiveConfirmMode(2, QString()), 0);
    EXPECT_EQ(EffectiveConfirmMode(3, QString()), 0);
    EXPECT_EQ(EffectiveConfirmMode(2, QStringLiteral("1700000000009")), 2);
    EXPECT_EQ(EffectiveConfirmMode(4, QString()), 4);
    EXPECT_EQ(ConfirmModeTexts().size(), 6);
    // Thirteen texts give the valid indexes 0 to 12, which is why the decoder above turns 13 into
    // 0.
    EXPECT_EQ(ObserverExtraItemTexts().size(), 13);
    EXPECT_EQ(ObserverExtraItemTexts().at(12), QStringLiteral("время с момента последнего входа"));
}

// The text is a kind digit, a bar, then the person ids joined with no separator. It can be split
// only because each id has 13 characters: here 26 characters after the bar make two persons.
TEST(Accounts, ObserverScopeRoundTrip)
{
    const QString a = QStringLiteral("1700000000001");
    const QString b = QStringLiteral("1700000000002");
    const QString text = QStringLiteral("1|") + a + b;
    EXPECT_EQ(ObserverScopePersonCount(text), 2);
    const ObserverScope s = DecodeObserverScope(text);
    EXPECT_EQ(s.kind, ObserverScopeKind::AllExceptListed);
    EXPECT_EQ(s.persons, (QStringList{a, b}));
    EXPECT_EQ(EncodeObserverScope(s), text);

    const ObserverScope only = DecodeObserverScope(QStringLiteral("2|") + a);
    EXPECT_EQ(only.kind, ObserverScopeKind::OnlyListed);
    EXPECT_EQ(EncodeObserverScope(only), QStringLiteral("2|") + a);

    EXPECT_EQ(DecodeObserverScope(QString()).kind, ObserverScopeKind::Everybody);
    EXPECT_EQ(ObserverScopePersonCount(QString()), 0);
    // A scope that lists nobody and a scope for everybody both encode to the empty text, which
    // decodes as Everybody. So OnlyListed with no persons does not survive a round trip, and
    // persons attached to Everybody are dropped.
    EXPECT_EQ(EncodeObserverScope({ObserverScopeKind::OnlyListed, {}}), QString());
    EXPECT_EQ(EncodeObserverScope({ObserverScopeKind::Everybody, {a}}), QString());
}

TEST(Accounts, DeviceRightsRoundTrip)
{
    // Two records: the first hides the controller (bit 0 cleared), the second leaves only "Видимый".
    const QString text = QStringLiteral("0012CA3B0001003E00123A0000100001");
    const QByteArray blob = DeviceRightsTextToBlob(text);
    ASSERT_EQ(blob.size(), 16);
    // The cast is needed because char may be signed: 0xCA would then read as a negative number and
    // not equal the literal.
    EXPECT_EQ(static_cast<quint8>(blob[0]), 0x00);
    EXPECT_EQ(static_cast<quint8>(blob[2]), 0xCA);
    EXPECT_EQ(DeviceRightsBlobToText(blob), text);

    const QVector<DeviceRights> rights = DecodeDeviceRights(blob);
    ASSERT_EQ(rights.size(), 2);
    EXPECT_EQ(rights[0].id, QStringLiteral("0012CA3B0001"));
    EXPECT_EQ(rights[0].rights, 0x3E);
    // 0x3E is 111110 in binary: bit 0, RightVisible, is off and the five others are on.
    EXPECT_FALSE(DeviceRightsOf(rights, QStringLiteral("0012CA3B0001")) & RightVisible);
    EXPECT_TRUE(DeviceRightsOf(rights, QStringLiteral("0012CA3B0001")) & RightReport);
    EXPECT_EQ(DeviceRightsOf(rights, QStringLiteral("00123A000010")), RightVisible);
    EXPECT_EQ(DeviceRightsOf(rights, QStringLiteral("0012CA3B0099")), kAllDeviceRights); // no record: every right
    EXPECT_EQ(EncodeDeviceRights(rights), blob);

    // A controller with every right gets no record; bits above 5 are not written.
    QVector<DeviceRights> edited = rights;
    // The first record now has every right and disappears. The added word 0xFFC0 has none of the
    // bits 0 to 5, so it is kept and written as 0000. Two records are left of three.
    edited[0].rights = kAllDeviceRights;
    edited.push_back({QStringLiteral("00123A000011"), static_cast<quint16>(0xFFC0)});
    EXPECT_EQ(DeviceRightsBlobToText(EncodeDeviceRights(edited)), QStringLiteral("00123A000010000100123A0000110000"));
    // A trailing part shorter than a record is ignored; a text that is not hexadecimal gives nothing.
    EXPECT_EQ(DecodeDeviceRights(blob + QByteArray("\x01\x02", 2)).size(), 2);
    EXPECT_TRUE(DeviceRightsTextToBlob(QStringLiteral("00Z1")).isEmpty());
    EXPECT_TRUE(DecodeDeviceRights({}).isEmpty());
}

namespace {

// Builds an account with just the fields the rules test needs; the key is empty unless given, and
// the other fields keep their defaults.
OperatorAccount account(const char* login, int type, const char* key = "")
{
    OperatorAccount a;
    a.u_login = QString::fromUtf8(login);
    a.u_type = type;
    a.u_key = QString::fromUtf8(key);
    return a;
}

} // namespace

TEST(Accounts, Rules)
{
    // One administrator, one account holding a key and one observer: enough to provoke the
    // duplicate login, duplicate key and last administrator errors.
    const QVector<OperatorAccount> accounts = {account("admin", 1), account("Кадры", 2, "123456"), account("obs", 3)};
    struct Case {
        const char* what;
        AccountDraft d;
        AccountRuleError expected;
    };
    // An empty oldLogin makes the draft a new account, otherwise it names the account being
    // edited. The flag changed is passed as false in the cases that leave both password fields
    // empty during an edit.
    auto draft = [](const char* oldLogin, const char* login, const char* pass, const char* confirm, const char* key,
                    int type, bool changed = true) {
        AccountDraft d;
        d.oldLogin = QString::fromUtf8(oldLogin);
        d.login = QString::fromUtf8(login);
        d.password = QString::fromUtf8(pass);
        d.confirmation = QString::fromUtf8(confirm);
        d.key = QString::fromUtf8(key);
        d.type = type;
        d.passwordChanged = changed;
        return d;
    };
    // The lambda does not take departments, so this draft gets its 16 ids afterwards, joined with
    // commas as in the stored list.
    AccountDraft tooMany = draft("", "kadr2", "p", "p", "", 2);
    QStringList deps;
    for (int i = 0; i < 16; ++i)
        deps << QString::number(1700000000000LL + i);
    tooMany.u_set2 = deps.join(QLatin1Char(','));

    // The same login can be right or wrong depending on oldLogin. "кадры" in a new draft clashes
    // with "Кадры", as case is ignored, while "КАДРЫ" passes when "Кадры" itself is edited, and so
    // does its own key 123456.
    const Case cases[] = {
        {"new ok", draft("", "new_user", "p1", "p1", "", 4), AccountRuleError::None},
        {"empty login", draft("", "", "p1", "p1", "", 4), AccountRuleError::EmptyLogin},
        {"same login other case", draft("", "кадры", "p1", "p1", "", 4), AccountRuleError::LoginTaken},
        {"bad sign", draft("", "new user", "p1", "p1", "", 4), AccountRuleError::InvalidLogin},
        {"short key", draft("", "k", "p", "p", "1234", 4), AccountRuleError::KeyTooShort},
        {"key taken", draft("", "k", "p", "p", "123456", 4), AccountRuleError::KeyTaken},
        {"passwords differ", draft("", "k", "p", "P", "", 4), AccountRuleError::PasswordMismatch},
        {"changed password with a space", draft("obs", "obs", "a b", "a b", "", 3), AccountRuleError::InvalidPassword},
        {"own login and key kept", draft("Кадры", "КАДРЫ", "", "", "123456", 2, false), AccountRuleError::None},
        {"retyping the only admin", draft("admin", "admin", "", "", "", 2, false), AccountRuleError::NoAdministratorLeft},
        {"16 departments", tooMany, AccountRuleError::TooManyDepartments},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAccountRules(c.d, accounts), c.expected) << c.what;

    // The last argument is the type the account would have afterwards, with 0 for deletion.
    // Keeping type 1, or having a second administrator such as root, leaves the rule satisfied.
    EXPECT_TRUE(LeavesNoAdministrator(accounts, QStringLiteral("admin"), 0));   // deleting the only one
    EXPECT_FALSE(LeavesNoAdministrator(accounts, QStringLiteral("obs"), 0));    // deleting another
    EXPECT_FALSE(LeavesNoAdministrator(accounts + QVector<OperatorAccount>{account("root", 1)}, QStringLiteral("admin"), 0));
    EXPECT_FALSE(LeavesNoAdministrator(accounts, QStringLiteral("admin"), 1));
}

// Writes two rows and reads them back through the loader and the finder, then passes the stored
// columns to the decoders tested above.
TEST(Accounts, LoadAndFindOnTheDatabase)
{
    testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
    vessar::db::Session s;
    s.open(dbs.mainParams());
    // The table must be empty first, since the exact row count is checked below.
    s.exec(QStringLiteral("delete from fb_uzp"));
    const QByteArray dvsr = DeviceRightsTextToBlob(QStringLiteral("0012CA3B0001003E"));
    s.exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_key,u_dlist,u_dvsr) "
                          "values (:l,:p,3,'0103','','1|1700000000001','','',:d)"),
           {{"l", QStringLiteral("Смотритель")}, {"p", QStringLiteral("0123456789ABCDEF0123456789ABCDEF")}, {"d", dvsr}});
    // This row is inserted second but expected first in the loaded list, so the result must not
    // rest on insertion order. Its unnamed columns get no value from the statement.
    s.exec(QStringLiteral("insert into fb_uzp (u_login,u_type) values ('admin',1)"));

    const QVector<OperatorAccount> all = LoadOperatorAccounts(s);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].u_login, QStringLiteral("admin"));
    // The login is typed with its letter case swapped, so the search has to ignore case for
    // Cyrillic as well.
    const std::optional<OperatorAccount> found = FindOperatorAccount(s, QStringLiteral("сМОТРИТЕЛЬ"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->u_type, 3);
    EXPECT_EQ(DecodeObserverSettings(found->u_set).extraItem, 3);
    EXPECT_EQ(ObserverScopePersonCount(found->u_set3), 1);
    // value(0) returns a default record if decoding gave nothing, so the check fails cleanly where
    // an index would be out of range.
    EXPECT_EQ(DecodeDeviceRights(found->u_dvsr).value(0).rights, 0x3E);
    EXPECT_FALSE(FindOperatorAccount(s, QStringLiteral("nobody")).has_value());
}
