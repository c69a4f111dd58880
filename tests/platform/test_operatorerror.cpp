// What an operator reads for a database error, on real errors of the local server: the sentence of
// its kind (lost link, duplicate, too long, a letter the database cannot store) and then the
// server's own text; and the check of texts before a save.
#include "platform/db/operatorerror.h"
#include "platform/text/cp1251.h"
#include "platform/text/storabletext.h"
#include "support/dblinkproxy.h"
#include "support/fbfixture.h"

#include <gtest/gtest.h>

using namespace vessar;

namespace {

db::DbError errorOf(db::Session& s, const QString& sql)
{
    try {
        s.exec(sql);
    } catch (const db::DbError& e) {
        return e;
    }
    ADD_FAILURE() << "no error: " << sql.toStdString();
    return db::DbError(QString());
}

} // namespace

TEST(OperatorDbError, EachKindHasItsSentenceAndTheServersText)
{
    testsupport::TestDatabases dbs(false, QStringLiteral("CREATE TABLE T_OPERR (ID INT PRIMARY KEY, S VARCHAR(5));"
                                                         "INSERT INTO T_OPERR VALUES (1, 'a');"));
    testsupport::DbLinkProxy proxy;
    db::Session s;
    s.open(proxy.through(dbs.mainParams()));
    struct Case {
        const char* sql;
        QString sentence;
    };
    const Case cases[] = {
        {"INSERT INTO T_OPERR VALUES (1, 'b')", "Пользователь не сохранен: такая запись в базе данных уже есть.\n"},
        {"INSERT INTO T_OPERR VALUES (2, 'abcdef')",
         "Пользователь не сохранен: текст длиннее, чем может хранить поле базы данных.\n"},
        {"INSERT INTO T_OPERR VALUES (3, 'Әлиев')",
         "Пользователь не сохранен: текст содержит знаки, которые база данных не может сохранить.\n"},
        {"INSERT INTO T_NO_SUCH VALUES (3)", "Пользователь не сохранен: ошибка базы данных.\n"},
    };
    for (const Case& c : cases) {
        const db::DbError e = errorOf(s, QString::fromUtf8(c.sql));
        const QString text = db::OperatorDbErrorText(e, QStringLiteral("Пользователь не сохранен"));
        EXPECT_TRUE(text.startsWith(c.sentence + QStringLiteral("Сообщение сервера: "))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(e.message().trimmed())) << text.toStdString();
    }
    ASSERT_GT(proxy.resetAll(), 0);
    const db::DbError lost = errorOf(s, QStringLiteral("INSERT INTO T_OPERR VALUES (4, 'x')"));
    ASSERT_TRUE(lost.lostLink());
    // Without a sentence of its own the lost link claims nothing about changes.
    const QString text = db::OperatorDbErrorText(lost, QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Связь с базой данных потеряна.\nСообщение сервера: "))) << text.toStdString();
    EXPECT_TRUE(db::OperatorDbErrorText(lost, QStringLiteral("Строки с 7 по 8 не сохранены"))
                    .startsWith(QStringLiteral("Связь с базой данных потеряна: строки с 7 по 8 не сохранены.")));
    s.close();
    // A statement on the closed connection (as after a lost link) is a lost link to the operator,
    // though not to the recovery, which has started already.
    const db::DbError closed = errorOf(s, QStringLiteral("INSERT INTO T_OPERR VALUES (5, 'x')"));
    EXPECT_FALSE(closed.lostLink());
    EXPECT_TRUE(closed.notConnected());
    EXPECT_EQ(db::OperatorDbErrorText(closed, QStringLiteral("Расположение элементов не сохранено")),
              QStringLiteral("Связь с базой данных потеряна: расположение элементов не сохранено.\nСообщение сервера: Нет соединения с базой данных"));
}

TEST(StorableText, LettersOutsideTheCodePageAndLimits)
{
    using text::StorableTextError;
    EXPECT_EQ(StorableTextError(QStringLiteral("Ёлкин — №5 «ок»"), QStringLiteral("Фамилия"), 250), QString());
    EXPECT_EQ(StorableTextError(QStringLiteral("Әлиев"), QStringLiteral("Фамилия"), 250),
              QStringLiteral("Поле \"Фамилия\" содержит знак \"Ә\", который база данных не может сохранить. Замените его, пожалуйста."));
    EXPECT_EQ(text::FirstCharOutsideCp1251(QStringLiteral("ab\U0001F600c")), QStringLiteral("\U0001F600"));
    EXPECT_EQ(text::FirstCharOutsideCp1251(QStringLiteral("Łukasz")), QStringLiteral("Ł"));
    EXPECT_EQ(StorableTextError(QString(6, QLatin1Char('x')), QStringLiteral("Код"), 5),
              QStringLiteral("Поле \"Код\" может содержать не более 5 знаков (сейчас 6)."));
    EXPECT_EQ(StorableTextError(QString(5, QLatin1Char('x')), QStringLiteral("Код"), 5), QString());
    // A question mark of its own is a letter of the code page.
    EXPECT_TRUE(text::FitsCp1251(QStringLiteral("?")));
    // Every single character is judged as a round trip through the code page judges it.
    for (int u = 0; u < 0x10000; ++u) {
        const QString ch{QChar(char16_t(u))};
        ASSERT_EQ(text::FitsCp1251(ch), text::fromCp1251(text::toCp1251(ch)) == ch) << "U+" << std::hex << u;
    }
}
