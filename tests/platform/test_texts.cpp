// Small text helpers: Base64, control characters, capitals, transliteration, search masks.
#include "platform/text/texts.h"
#include "platform/text/russiancompare.h"
#include "utf8text.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVector>

#include <algorithm>

using namespace vessar::text;

TEST(Texts, Base64Decoding)
{
    struct Case { const char* text; QByteArray bytes; };
    const Case cases[] = {
        {"QUJD", "ABC"},
        {"QU\r\nJD", "ABC"},       // line breaks skipped
        {" Q U J D ", "ABC"},
        {"QQ==", "A"},
        {"QUI=", "AB"},
        {"QQ==QUJD", "A"},         // stops at the padding
        {"/+8=", QByteArray("\xFF\xEF", 2)},
        {"", ""},
        {"0J/RgNC40LLQtdGC", QByteArray("Привет")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64Decode(Q(c.text)), c.bytes) << c.text;
}

TEST(Texts, TextHelpers)
{
    EXPECT_EQ(StripControlChars("a\tb\r\nc d"), "abc d");
    EXPECT_EQ(CountChar("a,b,,c", u','), 3);
    EXPECT_EQ(CountSubText("a,b,,c", ","), 3);
    EXPECT_EQ(CountSubText("a,b,,c", ",,"), 0);
    EXPECT_EQ(CountSubText("abc", ""), 0);

    struct Case { const char* in; const char* out; };
    const Case capitals[] = {{"ёжик", "Ёжик"}, {"иван иванов", "Иван иванов"}, {"aBC", "ABC"}, {"", ""}};
    for (const auto& c : capitals)
        EXPECT_EQ(CapitalizeFirst(Q(c.in)), Q(c.out)) << c.in;

    const Case translit[] = {
        {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "abvgdeyozhziyklmnoprstufhtschshshch'y'eyuya"},
        {"Щука Ёж, СЪЕЗД-2!", "shchuka yozh, s'ezd-2!"},
        {"Hello World", "hello world"},
    };
    for (const auto& c : translit)
        EXPECT_EQ(TransliterateText(Q(c.in)), Q(c.out)) << c.in;

    const Case masks[] = {
        {"ab", "ab"},
        {"a  b", "a\"  \"b"},
        {"a b c", "a\" \"b\" \"c"},
        {"a ", "a\" \""},
        {" a", "\" \"a"},
        {"*иван петров*", "*иван\" \"петров*"},
        {"", ""},
    };
    for (const auto& c : masks)
        EXPECT_EQ(makesearchmask(Q(c.in)), Q(c.out)) << c.in;
}

// Titles made names of files and of spreadsheet sheets: nothing a file system or the workbook
// format refuses, the sheet name within the format's 31 characters.
TEST(Texts, TitlesMadeFileAndSheetNames)
{
    struct Case { const char* in; const char* out; };
    const Case files[] = {
        {"Отчет \"события\"", "Отчет события"},
        {"График: 5/2 <дневной> | смена?*", "График 5 2 дневной смена"},
        {"Табель Т-13", "Табель Т-13"},
        {" ..имя\tс\nтабуляцией.. ", "имя с табуляцией"},
        {"C:\\отчёты\\итог.", "C отчёты итог"},
        {"\"\":*?", "Отчет"},
        {"", "Отчет"},
    };
    for (const auto& c : files)
        EXPECT_EQ(FileNameFromTitle(Q(c.in), QStringLiteral("Отчет")), Q(c.out)) << c.in;

    const Case sheets[] = {
        {"События", "События"},
        {"приход, уход, время присутствия (с разбивкой на дни)", "приход, уход, время присутствия"},
        {"Опоздания [за месяц]: 01/02?*", "Опоздания за месяц 01 02"},
        {"'в кавычках'", "в кавычках"},
        {"Сотрудники, допущенные к точкам прохода", "Сотрудники, допущенные к точкам"},
        {"", "Лист1"},
        {"[]", "Лист1"},
    };
    for (const auto& c : sheets) {
        const QString name = SheetNameFromTitle(Q(c.in));
        EXPECT_EQ(name, Q(c.out)) << c.in;
        EXPECT_LE(name.size(), 31) << c.in;
    }
    // The sheets a long table goes on over: the name cut shorter to leave room for the number.
    const struct {
        const char* in;
        int part;
        const char* out;
    } parts[] = {
        {"События", 2, "События (2)"},
        {"Сотрудники, допущенные к точкам прохода", 2, "Сотрудники, допущенные к то (2)"},
        {"Сотрудники, допущенные к точкам прохода", 12, "Сотрудники, допущенные к т (12)"},
        {"Отчет 'детализированный'", 3, "Отчет 'детализированный (3)"},
        {"", 2, "Лист1 (2)"},
    };
    for (const auto& c : parts) {
        const QString name = SheetNameFromTitle(Q(c.in), c.part);
        EXPECT_EQ(name, Q(c.out)) << c.in << " " << c.part;
        EXPECT_LE(name.size(), 31) << c.in;
    }
}

// Lists built in memory are sorted on folded keys; the order must be exactly the comparison's,
// ties on Ё and case included, and rows of one name keep the order they came in.
TEST(Texts, ListsSortedOnFoldedNamesKeepTheRussianOrder)
{
    struct Row { QString name; int n; };
    const QStringList names = {"Ершов", "Ёлкин", "елка", "Smith", "Ежов", "ёлкин", "", "Елкин", "Ель", "абаев",
                               "Абрамов", "Ёлкин", "Я", "яковлев", "smith", "Е", "ё"};
    QVector<Row> rows;
    for (int i = 0; i < names.size(); ++i)
        rows.push_back({names[i], i});
    QVector<Row> expected = rows;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Row& a, const Row& b) { return RussianCompare(a.name, b.name) < 0; });
    SortInRussianOrder(rows, [](const Row& r) -> const QString& { return r.name; });
    QStringList got, want;
    for (int i = 0; i < rows.size(); ++i) {
        got << QStringLiteral("%1#%2").arg(rows[i].name).arg(rows[i].n);
        want << QStringLiteral("%1#%2").arg(expected[i].name).arg(expected[i].n);
    }
    EXPECT_EQ(got, want);
    // The two rows named "Ёлкин" stay in their first order.
    EXPECT_LT(got.indexOf("Ёлкин#1"), got.indexOf("Ёлкин#11"));
    EXPECT_EQ(got.first(), "#6");
    EXPECT_EQ(got.mid(got.indexOf("Е#15"), 2), (QStringList{"Е#15", "ё#16"}));
}
