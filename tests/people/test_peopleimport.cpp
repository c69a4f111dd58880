// Adding people from a text file on the small register: the line split (with the mended quote
// and first-field cases), the mapping checks, every outcome of a line with its log text, the
// not-found policies, the balance rounding, the photo preparation and the photos of the file.
#include "peoplefixture.h"
#include "people/peopleimport.h"
#include "people/photoprocessing.h"
#include "platform/text/cp1251.h"
#include "support/dblinkproxy.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vessar::people;
using namespace peopletest;
using T = ImportTarget;


// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QImage bands(int w, int h)
{
    // Each row's red value is its row number (mod 256), each column's green its column number.
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor(y % 256, x % 256, 0));
    return img;
}

void writeJpeg(const QString& path, const QImage& img)
{
    ASSERT_TRUE(img.save(path, "JPG"));
}

// Records as RFC 4180 reads them, with the operator's delimiter: what the export and a
// spreadsheet write comes back field for field.
TEST(ImportCsv, RecordsFieldsAndRefusals)
{
    struct Case {
        const char* text;
        QChar delimiter;
        QVector<QStringList> fields;
        QVector<int> lines;
        QStringList errors; // per record, empty when readable
    };
    const Case cases[] = {
        {"a,b,c", ',', {{"a", "b", "c"}}, {1}, {""}},
        {"a,,c\r\n,b,\r\n", ',', {{"a", "", "c"}, {"", "b", ""}}, {1, 2}, {"", ""}},
        // Quoted delimiters, doubled quotes, a line break inside quotes; the next record's line.
        {"\"ООО \"\"Ромашка\"\", цех 5; смена 2\",x\r\n\"line\r\nbreak\",y\nz", ',',
         {{"ООО \"Ромашка\", цех 5; смена 2", "x"}, {"line\r\nbreak", "y"}, {"z"}}, {1, 2, 4}, {"", "", ""}},
        {"\"line\r\nbreak\";y\nz", ';', {{"line\r\nbreak", "y"}, {"z"}}, {1, 3}, {"", ""}},
        // A quote inside an unquoted field is a letter; an apostrophe is no quote at all.
        {"O'Neil,5\"x,'a,b'", ',', {{"O'Neil", "5\"x", "'a", "b'"}}, {1}, {""}},
        {"\"\",\"\"\"\"", ',', {{"", "\""}}, {1}, {""}},
        {"a\tb\t\"c\td\"", '\t', {{"a", "b", "c\td"}}, {1}, {""}},
        // CR alone ends a record too; the end of the text without a line break ends the last.
        {"a\rb", ',', {{"a"}, {"b"}}, {1, 2}, {"", ""}},
        // Unreadable records are refused with the reason; reading goes on with the next line.
        {"\"ab\"c,d\nok", ',', {{"ab"}, {"ok"}}, {1, 2},
         {"после закрывающей кавычки поля 1 стоит \"c\" вместо разделителя", ""}},
        {"x,\"open\nnext", ',', {{"x", "open\nnext"}, {"next"}}, {1, 2}, {"кавычка, открытая в поле 2, не закрыта", ""}},
    };
    for (const Case& c : cases) {
        const auto records = ReadImportRecords(QString::fromUtf8(c.text), c.delimiter);
        ASSERT_EQ(records.size(), c.fields.size()) << c.text;
        for (int i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].line, c.lines[i]) << c.text << " #" << i;
            EXPECT_EQ(records[i].error, c.errors[i]) << c.text << " #" << i;
            if (c.errors[i].isEmpty()) {
                EXPECT_EQ(records[i].fields, c.fields[i]) << c.text << " #" << i;
            }
        }
    }
    EXPECT_TRUE(ReadImportRecords(QString(), QLatin1Char(',')).isEmpty());
}

// UTF-8 with or without its mark, else code page 1251; bytes that are no text say so once.
TEST(ImportCsv, EncodingOfTheFile)
{
    const QString names = QStringLiteral("Ёлкин;Пётр\r\n");
    const QByteArray utf8 = names.toUtf8();
    const auto plain = ReadImportText(utf8);
    EXPECT_EQ(plain.text, names);
    EXPECT_EQ(plain.encoding, vessar::text::TextEncoding::Utf8);
    const auto marked = ReadImportText("\xEF\xBB\xBF" + utf8);
    EXPECT_EQ(marked.text, names);
    EXPECT_EQ(marked.encoding, vessar::text::TextEncoding::Utf8WithBom);
    const auto cp = ReadImportText(vessar::text::toCp1251(names));
    EXPECT_EQ(cp.text, names);
    EXPECT_EQ(cp.encoding, vessar::text::TextEncoding::Cp1251);
    EXPECT_TRUE(cp.error.isEmpty());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    EXPECT_FALSE(ReadImportText(png).error.isEmpty());
}

// Why a line is refused, as the decoding names it.
QString cutLetter(int line)
{
    return QStringLiteral("строка %1 не читается как UTF-8: буква обрезана").arg(line);
}
QString foreignBytes(int line)
{
    return QStringLiteral("строка %1 не читается как UTF-8: в ней испорченные или чужие байты").arg(line);
}
QString cp1251LineInUtf8(int line)
{
    return QStringLiteral("строка %1 в кодировке Windows-1251, а файл в UTF-8: сохраните файл целиком в одной кодировке").arg(line);
}
QString utf8LineInCp1251(int line)
{
    return QStringLiteral("строка %1 в кодировке UTF-8, а файл в Windows-1251: сохраните файл целиком в одной кодировке").arg(line);
}
QString latin1Line(int line)
{
    return QStringLiteral("строка %1 не в UTF-8, а, похоже, в кодировке Latin-1 (Windows-1252): сохраните файл в кодировке UTF-8").arg(line);
}
// The encoding in doubt: a line that breaks UTF-8 and cannot be read as cp1251 on so little evidence.
QString inDoubtCut(int line)
{
    return QStringLiteral("строка %1 не читается как UTF-8 (буква обрезана), а признаков кодировки Windows-1251 в файле слишком "
                          "мало, чтобы читать её в ней")
        .arg(line);
}
QString readsBothWays(int line)
{
    return QStringLiteral("строка %1 читается по-разному в UTF-8 и в Windows-1251, а по файлу не определить, в какой он кодировке")
        .arg(line);
}
const QString kNoLine = QStringLiteral("ни одна строка не читается: ");

// A roster as a Russian spreadsheet writes it: three hundred people with short names (Ли, Ю, Ян,
// Ия, Эд), "ё" and "Ё" at the start, inside and at the end of names, every tenth surname in
// capitals, and "№" in the department.
QString roster()
{
    const QStringList surnames = QStringLiteral(
        "Ли Ю Ян Ким Цой Ёж Лёв Пак Ем Ус Ёлкин Лёвин Фёдоров Семёнов Дёмин Рёрих Щёкин Жёлудев Артёмов Королёв Соловьёв "
        "Иванов Петров Сидоров Смирнов Кузнецов Попов Васильев Соколов Михайлов Новиков Морозов Волков Алексеев Лебедев "
        "Козлов Степанов Николаев Орлов Андреев Макаров Гёте Пётрин Шамрай Ежов Эм").split(u' ');
    const QStringList names = QStringLiteral("Пётр Артём Семён Фёдор Алёна Ия Ян Ли Ольга Иван Анна Юрий Эд Лев Ёла Нина").split(u' ');
    QString text;
    for (int i = 0; i < 300; ++i) {
        const QString surname = surnames[i % surnames.size()];
        text += QStringLiteral("%1;%2;%3;Цех №%4\r\n")
                    .arg(20000 + i)
                    .arg(i % 10 == 3 ? surname.toUpper() : surname, names[(i * 7) % names.size()])
                    .arg(i % 9 + 1);
    }
    return text;
}

// The encoding is decided on the evidence of the lines: UTF-8 letters of the characters such a file
// holds against cp1251 letter pairs and signs. UTF-8 is the reading unless cp1251 clearly
// outweighs it: a UTF-8 file with a few broken bytes (a field cut inside a letter) stays UTF-8
// with those lines refused, however few its whole letters; a true cp1251 file is cp1251, names
// whose letters happen to form UTF-8 characters included; in a file of both, the minority's lines
// are refused. With the evidence tied or thin, every line that would read differently in the two
// encodings is refused and the ASCII lines are taken. Each refusal says what is wrong with the
// line, and where the file is in another encoding (Latin-1, UTF-16), what to save it as; a file
// is refused whole only when no line reads. Every line that is not refused reads as it was written.
TEST(ImportCsv, EncodingDecidedOnTheEvidenceOfTheLines)
{
    using vessar::text::TextEncoding;
    const auto cp1251 = [](const char16_t* text) { return vessar::text::toCp1251(QString::fromUtf16(text)); };
    const auto utf8 = [](const char16_t* text) { return QString::fromUtf16(text).toUtf8(); };
    const auto utf16 = [](const QString& text, bool little, bool marked) {
        QByteArray out = marked ? (little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) : QByteArray();
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            out.append(little ? lo : hi).append(little ? hi : lo);
        }
        return out;
    };
    const QString names = QStringLiteral("Ёлкин;Пётр\r\nелкин;иван\nEllis;John\r\nЕлкина;Анна\r\n");
    const QByteArray good = names.toUtf8();
    const QByteArray cp = vessar::text::toCp1251(names);
    // "Ёлкин" cut after the first byte of "н": D0 without its second byte.
    QByteArray oneBad = good;
    oneBad.replace(QStringLiteral("Ёлкин").toUtf8(), QStringLiteral("Ёлки").toUtf8() + "\xD0");
    const QString letters = QStringLiteral("А;Б\nВ;Г\nД;Е\nЖ;З\nИ;К\nЛ;М\nН;О\n");
    QByteArray threeBad = letters.toUtf8();
    threeBad.replace("\xD0\x91", "\xD0;"); // line 1
    threeBad.replace("\xD0\x96", "\x96");  // line 4: a lone continuation byte
    threeBad.replace("\xD0\x9D", "\xFF");  // line 7: a byte no UTF-8 has
    const QString mixedText = QStringLiteral("Ёлкин;Пётр\r\nЕлкина;Анна\r\nСидоров;Ян\r\nEllis;Ёж\r\n");
    const QByteArray mixed = QStringLiteral("Ёлкин;Пётр\r\nЕлкина;Анна\r\n").toUtf8() + cp1251(u"Сидоров;Ян\r\n")
                             + QStringLiteral("Ellis;Ёж\r\n").toUtf8();
    const QString mostlyCpText = QStringLiteral("Сидоров;Ян\r\nПетров;Ёж\r\nИванов;Ян\r\nЁлкин;Пётр\r\n");
    const QByteArray mostlyCp = cp1251(u"Сидоров;Ян\r\nПетров;Ёж\r\nИванов;Ян\r\n") + utf8(u"Ёлкин;Пётр\r\n");
    // cp1251 names some of whose letters form UTF-8 characters ("ЕЁ", "ЖЁ", "Х№", "Лё", "Пё", "ИЇ").
    const QString chance = QStringLiteral("1;СЕМЁНОВ;Пётр\r\n2;ЖЁЛУДЕВ;Лёва\r\n3;ЦЕХ№5;Ёлка\r\n4;КИЇВ;Пётр\r\n");
    // Lines as a person wrote them in UTF-8, each with a letter cut, that once made the file cp1251.
    const QString ascii = QStringLiteral("X1;Smith;John\r\nX2;Brown;Ann\r\n");
    QString latin;
    for (int i = 1; i <= 20; ++i)
        latin += QStringLiteral("L%1;Smith;John\r\n").arg(i);
    const QString people = roster();
    const QString utf16Text = QStringLiteral("Иванов;Иван\r\nSmith;John\r\n");
    const QString utf16Refused = QStringLiteral("файл в кодировке UTF-16: сохраните его в кодировке UTF-8 и выберите снова");
    struct Cut {
        const char* name;
        QByteArray bytes;
    };
    const Cut cuts[] = {
        {"a letter, then one cut after its first byte", utf8(u"X3;Lee;Я") + "\xD0"},
        {"a letter alone, then a cut one", utf8(u"X4;Ю;") + "\xD0"},
        {"two letters, then a three-byte letter cut after two", utf8(u"X5;Ян;") + "\xE2\x80"},
        {"two such lines", utf8(u"L1;Я;") + "\xD0\r\n" + utf8(u"L2;Ю;") + "\xD0"},
    };
    using Bad = QVector<std::pair<int, QString>>;
    struct Case {
        std::string name;
        QByteArray bytes;
        TextEncoding encoding;
        Bad bad;
        QString written;     // the text as written: the lines not refused read as these
        QString error = {};  // the file refused whole
    };
    std::vector<Case> cases = {
        {"clean UTF-8", good, TextEncoding::Utf8, {}, names},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + good, TextEncoding::Utf8WithBom, {}, names},
        {"ASCII", "Ellis;John\r\n", TextEncoding::Utf8, {}, "Ellis;John\r\n"},
        {"cp1251", cp, TextEncoding::Cp1251, {}, names},
        {"cp1251 names with chance UTF-8 letters", vessar::text::toCp1251(chance), TextEncoding::Cp1251, {}, chance},
        {"cp1251 with lone signs only", cp1251(u"Smith;№5;«A»\r\n"), TextEncoding::Cp1251, {}, QStringLiteral("Smith;№5;«A»\r\n")},
        {"UTF-8, one bad byte", oneBad, TextEncoding::Utf8, {{1, cutLetter(1)}}, names},
        {"UTF-8 with its mark, one bad byte", "\xEF\xBB\xBF" + oneBad, TextEncoding::Utf8WithBom, {{1, cutLetter(1)}}, names},
        {"UTF-8, three bad bytes", threeBad, TextEncoding::Utf8, {{1, cutLetter(1)}, {4, foreignBytes(4)}, {7, foreignBytes(7)}},
         letters},
        {"mostly UTF-8, one cp1251 line", mixed, TextEncoding::Utf8, {{3, cp1251LineInUtf8(3)}}, mixedText},
        {"mostly cp1251, one UTF-8 line", mostlyCp, TextEncoding::Cp1251, {{4, utf8LineInCp1251(4)}}, mostlyCpText},
        {"cp1251 with a cut UTF-8 line", cp1251(u"Сидоров;Ян\r\n") + cuts[0].bytes + "\r\n" + cp1251(u"Петров;Ёж\r\n"),
         TextEncoding::Cp1251, {{2, utf8LineInCp1251(2)}}, QStringLiteral("Сидоров;Ян\r\n-\r\nПетров;Ёж\r\n")},
        {"cp1251 with the byte it has no character for", cp1251(u"Сидоров;Ян\r\nПетров;") + "\x98\r\n", TextEncoding::Cp1251,
         {{2, QStringLiteral("в строке 2 байт 98, которого в кодировке Windows-1251 нет")}}, QStringLiteral("Сидоров;Ян\r\n")},
        // Short names that lost one byte, once read as cp1251 and stored "РСЏ", "РРЅ", "РРґ", "РРё".
        {"Ия that lost a byte, alone", "\xD0\xD1\x8F", TextEncoding::Utf8, {}, {}, kNoLine + cutLetter(1)},
        {"Ян that lost a byte, after ASCII lines", ascii.toUtf8() + "\xD0\xD0\xBD", TextEncoding::Utf8, {{3, cutLetter(3)}}, ascii},
        {"Эд that lost a byte, after Latin lines", latin.toUtf8() + "\xD0\xD0\xB4\r\n", TextEncoding::Utf8, {{21, cutLetter(21)}}, latin},
        {"Ли that lost a byte, after Latin lines", latin.toUtf8() + "X;\xD0\xD0\xB8", TextEncoding::Utf8, {{21, cutLetter(21)}}, latin},
        // Latin names in UTF-8, one line cut inside a letter: no evidence either way, so only that
        // line is refused, and nothing tells to save a UTF-8 file as UTF-8.
        {"Latin roster with a line cut inside a letter", "Smith;John\r\nX7;Lee;\xE2", TextEncoding::Utf8, {{2, inDoubtCut(2)}},
         QStringLiteral("Smith;John\r\n")},
        {"a one-letter cp1251 word and nothing else", cp1251(u"Smith;J;Я\r\nBrown;Ann\r\n"), TextEncoding::Utf8,
         {{1, inDoubtCut(1)}}, QStringLiteral("-\r\nBrown;Ann\r\n")},
        {"Latin only, the one line cut", "X6;Smith;\xD0", TextEncoding::Utf8, {}, {}, kNoLine + inDoubtCut(1)},
        // The evidence tied: a UTF-8 line and a cp1251 line of short names; only ASCII is taken.
        {"UTF-8 and cp1251 lines tied", utf8(u"Ия;Ян\r\n") + cp1251(u"Ким;Ли\r\n") + "Smith;John\r\n", TextEncoding::Utf8,
         {{1, readsBothWays(1)}, {2, inDoubtCut(2)}}, QStringLiteral("-\r\n-\r\nSmith;John\r\n")},
        // Latin-1: the line, or the whole file when no line reads, says what to save it as.
        {"a Latin-1 line", "Brown;Ann\nJ\xE9r\xF4me;Dupont\n", TextEncoding::Utf8, {{2, latin1Line(2)}}, QStringLiteral("Brown;Ann\n")},
        {"a Latin-1 file", "J\xE9r\xF4me;Dupont\r\nM\xFCller;Hans\r\n", TextEncoding::Utf8, {}, {},
         QStringLiteral("файл в кодировке Latin-1 (Windows-1252), а не UTF-8: сохраните его в кодировке UTF-8 и выберите снова")},
        // Valid cp1251 lines once refused, or read as UTF-8.
        {"cp1251 one-letter name and Лёв", cp1251(u"20001;Ю;Лёв"), TextEncoding::Cp1251, {}, QStringLiteral("20001;Ю;Лёв")},
        {"cp1251 ЛЁВ", cp1251(u"20004;ЛЁВ"), TextEncoding::Cp1251, {}, QStringLiteral("20004;ЛЁВ")},
        {"cp1251 Лёв;Пётр between two names", cp1251(u"Иванов;Иван\r\nЛёв;Пётр\r\nКим;Артём\r\n"), TextEncoding::Cp1251, {},
         QStringLiteral("Иванов;Иван\r\nЛёв;Пётр\r\nКим;Артём\r\n")},
        {"cp1251 Лёв;Пётр after a Latin name", cp1251(u"Smith;John\r\nЛёв;Пётр\r\n"), TextEncoding::Cp1251, {},
         QStringLiteral("Smith;John\r\nЛёв;Пётр\r\n")},
        // A real roster in either encoding, with or without its mark, CR LF or LF.
        {"cp1251 roster", vessar::text::toCp1251(people), TextEncoding::Cp1251, {}, people},
        {"UTF-8 roster", people.toUtf8(), TextEncoding::Utf8, {}, people},
        {"UTF-8 roster with its mark, LF", "\xEF\xBB\xBF" + QString(people).remove(u'\r').toUtf8(), TextEncoding::Utf8WithBom, {},
         QString(people).remove(u'\r')},
        // UTF-16 by its mark or by its NUL bytes, either byte order.
        {"UTF-16 LE with its mark", utf16(utf16Text, true, true), TextEncoding::Utf8, {}, {}, utf16Refused},
        {"UTF-16 BE with its mark", utf16(utf16Text, false, true), TextEncoding::Utf8, {}, {}, utf16Refused},
        {"UTF-16 LE", utf16(utf16Text, true, false), TextEncoding::Utf8, {}, {}, utf16Refused},
        {"UTF-16 BE", utf16(utf16Text, false, false), TextEncoding::Utf8, {}, {}, utf16Refused},
    };
    for (const Cut& c : cuts) {
        const int lines = int(c.bytes.count('\n')) + 1;
        Bad after;
        for (int i = 1; i <= lines; ++i)
            after.push_back({i + 2, cutLetter(i + 2)});
        cases.push_back({std::string(c.name) + ", alone", c.bytes, TextEncoding::Utf8, {}, {}, kNoLine + cutLetter(1)});
        cases.push_back({std::string(c.name) + ", after ASCII lines", ascii.toUtf8() + c.bytes, TextEncoding::Utf8, after, ascii});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = ReadImportText(c.bytes);
        EXPECT_EQ(decoded.error, c.error);
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(decoded.text.isEmpty());
            EXPECT_TRUE(decoded.badLines.isEmpty());
            continue;
        }
        EXPECT_EQ(decoded.encoding, c.encoding);
        Bad bad;
        for (const auto& b : decoded.badLines)
            bad.push_back({b.line, b.why});
        EXPECT_EQ(bad, c.bad);
        const QStringList written = c.written.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        const auto records = ReadImportRecords(decoded.text, QLatin1Char(';'), decoded.badLines);
        for (const auto& r : records) {
            const auto refused = std::find_if(c.bad.begin(), c.bad.end(), [&](const auto& b) { return b.first == r.line; });
            EXPECT_EQ(r.error, refused == c.bad.end() ? QString() : refused->second) << r.line;
            if (r.error.isEmpty()) {
                EXPECT_EQ(r.raw, written.value(r.line - 1)) << r.line;
            }
        }
    }
    // The text of the good lines is the text written.
    EXPECT_EQ(ReadImportText(oneBad).text.section(QStringLiteral("\r\n"), 1), QString::fromUtf8(good).section(QStringLiteral("\r\n"), 1));
    // A record whose quoted field runs over a bad line is refused as a whole, with that line's reason.
    QVector<vessar::text::CsvRecord> spanning = ReadImportRecords(QStringLiteral("\"a\nb\";c\nd"), QLatin1Char(';'), {{2, cutLetter(2)}});
    ASSERT_EQ(spanning.size(), 2);
    EXPECT_EQ(spanning[0].error, cutLetter(2));
    EXPECT_TRUE(spanning[1].error.isEmpty());
}

// Every loss of one byte from a UTF-8 surname of two or three letters, the only Cyrillic of its
// file (alone, after two ASCII lines, after twenty Latin lines): the line is refused (the file,
// when it is its only line), never read as cp1251 and stored garbled.
TEST(ImportCsv, AShortNameThatLostAByteIsNeverTaken)
{
    QString upper, lower;
    for (char16_t c = u'А'; c <= u'Я'; ++c) {
        upper += QChar(c);
        lower += QChar(char16_t(c + 0x20));
    }
    upper += u'Ё';
    lower += u'ё';
    QStringList surnames;
    for (const QChar a : upper)
        for (const QChar b : lower)
            surnames << QString(a) + b;
    surnames += QStringLiteral("Ким Цой Лёв Пак Бор Юнг Ёлк Шах Щук Эйх Жук Фок Хан Чой Ушь Ипп Ойл Рыб Мэй Дюк Гёз Ъыь").split(u' ');
    QByteArray latin;
    for (int i = 1; i <= 20; ++i)
        latin += "L" + QByteArray::number(i) + ";Smith;John\r\n";
    const std::pair<QByteArray, int> before[] = {{{}, 1}, {"X1;Smith;John\r\nX2;Brown;Ann\r\n", 3}, {latin, 21}};
    QStringList taken;
    for (const QString& surname : surnames) {
        const QByteArray whole = surname.toUtf8();
        for (qsizetype lost = 0; lost < whole.size(); ++lost) {
            for (const auto& [lines, line] : before) {
                const auto decoded = ReadImportText(lines + "T;" + QByteArray(whole).remove(lost, 1) + ";Z\r\n");
                const bool refused = !decoded.error.isEmpty()
                                     || std::any_of(decoded.badLines.begin(), decoded.badLines.end(),
                                                    [&](const auto& b) { return b.line == line; });
                if (!refused)
                    taken << QStringLiteral("%1 without byte %2 on line %3").arg(surname).arg(lost + 1).arg(line);
            }
        }
    }
    EXPECT_TRUE(taken.isEmpty()) << taken.size() << ": " << taken.mid(0, 10).join(QStringLiteral("; ")).toStdString();
}

TEST(ImportMapping, ErrorsOfTheMapping)
{
    const QString twice = QStringLiteral("Нельзя сопоставлять одно \"Поле в БД\" дважды.");
    const QString noSurname = QStringLiteral("Необходимо сопоставить поле \"Фамилия\".");
    EXPECT_EQ(MappingError({T::Surname, T::None, T::None}), QString());
    EXPECT_EQ(MappingError({T::Surname, T::FirstName, T::FirstName}), twice);
    EXPECT_EQ(MappingError({T::Surname, T::DepartmentByName, T::DepartmentById}), twice);
    EXPECT_EQ(MappingError({T::FirstName, T::None}), noSurname);
    EXPECT_EQ(MappingError({}), noSurname);
    const auto withDahua = ImportTargetChoices({"A", "B", "C", "D"}, true);
    const auto without = ImportTargetChoices({"A", "B", "C", "D"}, false);
    EXPECT_EQ(withDahua.size(), without.size() + 1);
    EXPECT_EQ(withDahua[5].caption, QStringLiteral("A"));
    EXPECT_EQ(withDahua[14].caption, QStringLiteral("Фотография для Dahua"));
    EXPECT_EQ(without.last().caption, QStringLiteral("Баланс"));
}

TEST(ImportBalance, HalfToEvenOnTheDigits)
{
    static const std::string huge = "1" + std::string(400, '0');
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {{"12,345", 12.34}, {"12,355", 12.36}, {"12,5", 12.5}, {"12,3451", 12.35}, {"-1,005", -1.0},
                          {"7", 7.0},        {",5", 0.5},       {"abc", std::nullopt}, {"   ", std::nullopt},
                          {"1,2,3", std::nullopt}, {"NaN", std::nullopt}, {"inf", std::nullopt},
                          {"1e400", std::nullopt}, {"1,5,6", std::nullopt},
                          {huge.c_str(), std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(DecimalTextHalfEven(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(PersonPhoto, CropAndResample)
{
    struct Case {
        int w, h;
        QRect kept; // the part of the source that fills the result
        QSize result;
    };
    const Case cases[] = {
        {640, 480, QRect(140, 0, 360, 480), QSize(480, 640)}, // landscape: its middle
        {480, 700, QRect(0, 30, 480, 640), QSize(480, 640)},  // too high, already 480 wide: no resampling
        {480, 640, QRect(0, 0, 480, 640), QSize(480, 640)},   // exact 3 : 4
        {301, 400, QRect(0, 0, 301, 400), QSize(480, 640)},   // 0.7525 rounds to 0.75: not cut
        {480, 900, QRect(0, 130, 480, 640), QSize(480, 640)},
    };
    for (const Case& c : cases) {
        const QImage src = bands(c.w, c.h);
        const QImage out = PersonPhotoImage(src);
        EXPECT_EQ(out.size(), c.result) << c.w << "x" << c.h;
        const QImage expected = src.copy(c.kept).scaled(c.result, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(out.convertToFormat(QImage::Format_RGB888), expected.convertToFormat(QImage::Format_RGB888))
            << c.w << "x" << c.h;
    }
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(PreparePersonPhoto(bands(640, 480)), "JPG"));
    EXPECT_EQ(decoded.size(), QSize(480, 640));
    EXPECT_TRUE(PreparePersonPhoto(QImage()).isEmpty());
    EXPECT_TRUE(PreparePersonPhotoFile(QStringLiteral("/nonexistent/x.jpg")).isEmpty());
}

TEST(StretchBitmapTable, FixedPointResampling)
{
    auto row = [](std::initializer_list<int> reds, int height = 1) {
        QImage img(int(reds.size()), height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y) {
            int x = 0;
            for (int r : reds)
                img.setPixelColor(x++, y, QColor(r, 0, 0));
        }
        return img;
    };
    auto reds = [](const QImage& img, int y = 0) {
        QVector<int> v;
        for (int x = 0; x < img.width(); ++x)
            v << img.pixelColor(x, y).red();
        return v;
    };
    // Two pixels to four: the weights step by quarters.
    EXPECT_EQ(reds(StretchBitmap(row({0, 255}), QSize(4, 1))), (QVector<int>{0, 63, 127, 191}));
    // A one-pixel row: its right neighbour is the pixel itself, not whatever lies beyond.
    EXPECT_EQ(reds(StretchBitmap(row({200}), QSize(3, 1))), (QVector<int>{200, 200, 200}));
    EXPECT_EQ(reds(StretchBitmap(row({200}, 3), QSize(3, 5)), 4), (QVector<int>{200, 200, 200}));
    // Down to one pixel: the top-left source pixel.
    QImage four = row({10, 20}, 2);
    four.setPixelColor(0, 1, QColor(30, 0, 0));
    four.setPixelColor(1, 1, QColor(40, 0, 0));
    EXPECT_EQ(reds(StretchBitmap(four, QSize(1, 1))), (QVector<int>{10}));
    // Equal sizes copy; a 32-bit source is taken as 24 bits.
    const QImage src = bands(7, 5).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(StretchBitmap(src, QSize(7, 5)), src.convertToFormat(QImage::Format_RGB888));
}

class PeopleImport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dbs = new testsupport::TestDatabases(false, registerSql());
        s_main = new vessar::db::Session;
        s_main->open(s_dbs->mainParams());
        s_image = new vessar::db::Session;
        s_image->open(s_dbs->imageParams());
        s_image->exec(QStringLiteral("CREATE TABLE DAHUA_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0, ACT SMALLINT)"));
    }
    static void TearDownTestSuite()
    {
        delete s_image;
        delete s_main;
        delete s_dbs;
    }
    void SetUp() override
    {
        main().exec(QStringLiteral("DELETE FROM fb_usr WHERE id >= 1800000000000"));
        main().exec(QStringLiteral("DELETE FROM fb_dol WHERE id >= 1800000000000"));
        image().exec(QStringLiteral("DELETE FROM uph"));
        image().exec(QStringLiteral("DELETE FROM dahua_faces"));
        m_next = 1800000000000;
    }
    vessar::db::Session& main() { return *s_main; }
    vessar::db::Session& image() { return *s_image; }

    ImportResult run(const QStringList& lines, QVector<T> mapping, ImportRequest r = {}, QChar delimiter = QLatin1Char(';'))
    {
        if (r.records.isEmpty())
            r.records = ReadImportRecords(lines.join(QStringLiteral("\r\n")), delimiter);
        r.mapping = mapping;
        r.folder = m_dir.path();
        r.blockSize = 3;
        r.newId = [this] { return m_next++; };
        return RunPeopleImport(main(), image(), r);
    }
    QVector<vessar::db::Row> added(const QString& columns)
    {
        return main().query(QStringLiteral("SELECT %1 FROM fb_usr WHERE id >= 1800000000000 ORDER BY id").arg(columns)).rows;
    }

    QTemporaryDir m_dir;
    qint64 m_next = 0;
    static inline testsupport::TestDatabases* s_dbs = nullptr;
    static inline vessar::db::Session* s_main = nullptr;
    static inline vessar::db::Session* s_image = nullptr;
};

TEST_F(PeopleImport, EveryOutcomeOfALineAndItsLog)
{
    const ImportResult r = run(
        {
            "   ",                               // 1 blank
            "001;Двойник;Цех",                   // 2 tab number of Иванов
            "101; ;Цех",                         // 3 no surname
            "102;Новиков;цех",                   // 4 department differs in case
            "103;O'Neil;Офис;Иван",              // 5 the apostrophe is a plain letter
            "104;Долгов;Цех",                    // 6
            "104;Повтор;Цех",                    // 7 same tab number as line 6
            "105;Ка\u4e2dй;Цех",                 // 8 a letter the database cannot hold
            "106;" + QString(251, QChar(u'Я')) + ";Цех", // 9 longer than the column
            ";Безномерный;Офис",                 // 10 empty first field keeps its place
        },
        {T::TabNumber, T::Surname, T::DepartmentByName, T::FirstName});
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const QStringList expected = {
        "[00001]пропуск: пустая строка",
        "[00002]пропуск: табельный номер не уникальный",
        "[00003]пропуск: поле \"фамилия\" не может быть пустым",
        "[00004][Новиков]пропуск: подразделение не найдено",
        "[00005][O'Neil]пользователь создан ID=1800000000000",
        "[00006][Долгов]пользователь создан ID=1800000000001",
        "[00007]пропуск: табельный номер не уникальный",
        "[00008][Ка\u4e2dй]пропуск: значение поля \"Фамилия\" содержит знаки, которые база данных не хранит",
        "[00009][" + QString(251, QChar(u'Я')) + "]пропуск: значение поля \"Фамилия\" длиннее 250 знаков",
        "[00010][Безномерный]пользователь создан ID=1800000000002",
    };
    EXPECT_EQ(r.log.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n'))) << r.log.join(QLatin1Char('\n')).toStdString() << "\n---\n" << expected.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.added, 3);
    const auto rows = added(QStringLiteral("tabnum,lname,fname,podr,guest,dolz"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("103"));
    EXPECT_EQ(rows[0].value(2).toString(), QStringLiteral("Иван"));
    EXPECT_EQ(rows[0].value(3).toString(), kOffice);
    EXPECT_EQ(rows[0].value(4).toInt(), 0);
    EXPECT_EQ(rows[0].value(5).toLongLong(), 0); // the column's default
    EXPECT_TRUE(rows[2].value(0).isNull());
    EXPECT_EQ(rows[2].value(1).toString(), QStringLiteral("Безномерный"));
}

TEST_F(PeopleImport, PoliciesPositionsGuestsAndBalance)
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Сотрудник%1;Электрик;Нет такого;12.345").arg(i);
    lines << QStringLiteral("Бухгалтерова;Бухгалтер;Офис;12,5") << QStringLiteral("Пустой;;;   ")
          << QStringLiteral("Безбаланса");
    ImportRequest req;
    req.guests = true;
    req.departmentPolicy = DepartmentPolicy::WithoutDepartment;
    req.positionPolicy = PositionPolicy::Create;
    const ImportResult r = run(lines, {T::Surname, T::PositionByName, T::DepartmentByName, T::Balance}, req);
    EXPECT_EQ(r.added, 13);
    EXPECT_EQ(r.log.count(QStringLiteral("****** создана должность \"Электрик\" ******")), 1);
    EXPECT_EQ(r.log.first(), QStringLiteral("****** создана должность \"Электрик\" ******"));
    const auto created = main().query(QStringLiteral("SELECT id FROM fb_dol WHERE name='Электрик'"));
    ASSERT_EQ(created.size(), 1);
    const auto rows = added(QStringLiteral("lname,dolz,podr,balance,guest"));
    ASSERT_EQ(rows.size(), 13);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rows[i].value(1).toLongLong(), created.value(0, 0).toLongLong());
        EXPECT_EQ(rows[i].value(2).toLongLong(), 0);
        EXPECT_DOUBLE_EQ(rows[i].value(3).toDouble(), 12.34);
    }
    EXPECT_EQ(rows[10].value(1).toString(), kClerk);
    EXPECT_EQ(rows[10].value(2).toString(), kOffice);
    EXPECT_DOUBLE_EQ(rows[10].value(3).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(rows[11].value(3).toDouble(), 0.0); // spaces only
    EXPECT_TRUE(rows[12].value(3).isNull());              // no field at all
    for (const auto& row : rows)
        EXPECT_EQ(row.value(4).toInt(), 1);

    // Without creating: the position is left out or the line skipped.
    req.positionPolicy = PositionPolicy::WithoutPosition;
    req.departmentPolicy = DepartmentPolicy::Skip;
    m_next = 1800000000100;
    const ImportResult r2 = run({"Первый;Нет;;", "Второй;Слесарь;Нет"}, {T::Surname, T::PositionByName, T::DepartmentByName}, req);
    EXPECT_EQ(r2.log, (QStringList{"[00001][Первый]пользователь создан ID=1800000000100",
                                   "[00002][Второй]пропуск: подразделение не найдено"}));
    req.positionPolicy = PositionPolicy::Skip;
    const ImportResult r3 = run({"Третий;Нет"}, {T::Surname, T::PositionByName}, req);
    EXPECT_EQ(r3.log, QStringList{"[00001][Третий]пропуск: должность не найдена"});
}

TEST_F(PeopleImport, PhotosOfTheFile)
{
    writeJpeg(m_dir.filePath(QStringLiteral("ivanov_1.jpg")), bands(640, 480));
    writeJpeg(m_dir.filePath(QStringLiteral("exact.png")), bands(480, 640));
    QFile broken(m_dir.filePath(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    QTemporaryDir outside;
    writeJpeg(outside.filePath(QStringLiteral("secret.jpg")), bands(10, 10));
    writeJpeg(m_dir.filePath(QStringLiteral("face.jpg")), bands(300, 400));

    const QString up = QStringLiteral("../") + QDir(outside.path()).dirName() + QStringLiteral("/secret.jpg");
    const ImportResult r = run(
        {
            "Первый;ivanov;",           // no file of that name: "ivanov" + anything + ".jpg"
            "Второй;exact.png;face.jpg", // an exact name of any picture format; a Dahua face
            "Третий;broken.jpg;",        // not a picture: the person stays, the line says why
            "Четвёртый;nothing;",        // no such file
            "Пятый;" + up + ";",         // outside the import folder
            "Шестой;i*;",                // a wildcard is a plain letter
        },
        {T::Surname, T::Photo, T::DahuaPhoto});
    EXPECT_EQ(r.added, 6);
    const QStringList expected = {
        "[00001][Первый]пользователь создан ID=1800000000000",
        "[00002][Второй]пользователь создан ID=1800000000001",
        "[00003][Третий]пользователь создан ID=1800000000002",
        "[00003][Третий]фотография не загружена: не удалось прочитать изображение \"broken.jpg\"",
        "[00004][Четвёртый]пользователь создан ID=1800000000003",
        "[00004][Четвёртый]фотография не загружена: файл \"nothing\" не найден",
        "[00005][Пятый]пользователь создан ID=1800000000004",
        "[00005][Пятый]фотография не загружена: имя файла \"" + up + "\" должно быть именем файла в папке импорта",
        "[00006][Шестой]пользователь создан ID=1800000000005",
        "[00006][Шестой]фотография не загружена: файл \"i*\" не найден",
    };
    EXPECT_EQ(r.log.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n'))) << r.log.join(QLatin1Char('\n')).toStdString() << "\n---\n" << expected.join(QLatin1Char('\n')).toStdString();
    const auto photos = image().query(QStringLiteral("SELECT userid, photo FROM uph ORDER BY userid"));
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos.value(0, 0).toLongLong(), 1800000000000);
    EXPECT_EQ(photos.value(1, 0).toLongLong(), 1800000000001);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(photos.value(0, 1).toByteArray()));
    EXPECT_EQ(stored.size(), QSize(480, 640));
    const auto flags = added(QStringLiteral("pht"));
    EXPECT_EQ(flags[0].value(0).toInt(), 1);
    EXPECT_EQ(flags[1].value(0).toInt(), 1);
    EXPECT_TRUE(flags[2].value(0).isNull());
    const auto faces = image().query(QStringLiteral("SELECT userid, act FROM dahua_faces"));
    ASSERT_EQ(faces.size(), 1);
    EXPECT_EQ(faces.value(0, 0).toLongLong(), 1800000000001);
    EXPECT_EQ(faces.value(0, 1).toInt(), 1);
}

namespace {

QByteArray fixtureFile(const char* name)
{
    QFile f(QStringLiteral(VESSAR_SOURCE_DIR "/tests/people/data/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

} // namespace

// A CSV as LibreOffice Calc writes it, in UTF-8 with "," and in cp1251 with ";": the same people
// with the same values, quotes and line breaks of cells and leading zeros of tab numbers kept.
TEST_F(PeopleImport, LibreOfficeFilesInBothEncodingsImportTheSamePeople)
{
    const QVector<T> mapping = {T::TabNumber, T::Surname, T::FirstName, T::DepartmentByName, T::Dop1, T::Dop2, T::Balance};
    const QString columns = QStringLiteral("tabnum,lname,fname,podr,dop1,dop2,balance");
    QVector<QVector<vessar::db::Row>> imported;
    for (const auto& [file, delimiter] : {std::pair{"libreoffice_utf8_comma.csv", QLatin1Char(',')},
                                          std::pair{"libreoffice_cp1251_semicolon.csv", QLatin1Char(';')}}) {
        SCOPED_TRACE(file);
        SetUp();
        const auto decoded = ReadImportText(fixtureFile(file));
        ASSERT_TRUE(decoded.error.isEmpty());
        ImportRequest r;
        r.records = ReadImportRecords(decoded.text, delimiter);
        const ImportResult result = run({}, mapping, r);
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.added, 3) << result.log.join(QLatin1Char('\n')).toStdString();
        imported << added(columns);
    }
    ASSERT_EQ(imported[0].size(), 3);
    EXPECT_EQ(imported[0], imported[1]);
    const auto& rows = imported[0];
    EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("0077"));
    EXPECT_EQ(rows[0].value(1).toString(), QStringLiteral("Ёлкин"));
    EXPECT_EQ(rows[0].value(3).toString(), kCeh);
    EXPECT_EQ(rows[0].value(4).toString(), QStringLiteral("ООО \"Ромашка\", цех 5; смена 2"));
    EXPECT_EQ(rows[0].value(5).toString(), QStringLiteral("первая строка\nвторая строка"));
    EXPECT_DOUBLE_EQ(rows[0].value(6).toDouble(), -0.5);
    EXPECT_EQ(rows[1].value(0).toString(), QStringLiteral("0042"));
    EXPECT_EQ(rows[1].value(3).toString(), kOffice);
    EXPECT_EQ(rows[1].value(4).toString(), QStringLiteral("\"в кавычках\""));
    EXPECT_TRUE(rows[1].value(5).isNull());
    EXPECT_DOUBLE_EQ(rows[1].value(6).toDouble(), 1234.56);
    EXPECT_EQ(rows[2].value(0).toString(), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(rows[2].value(4).toString(), QStringLiteral("тире — и №"));
    EXPECT_EQ(rows[2].value(5).toString(), QStringLiteral("а;б,в"));
}

// A UTF-8 file with one byte cut inside a letter: that line is refused with its number, every other
// name is stored as written (not read as cp1251), and nothing else changes.
TEST_F(PeopleImport, OneBadByteRefusesItsLineAndKeepsTheFileUtf8)
{
    QByteArray bytes = QStringLiteral("Ёлкин;Пётр\r\nЕлкина;Анна\r\nсидоров;ян\r\n").toUtf8();
    bytes.replace(QStringLiteral("Анна").toUtf8(), QStringLiteral("Ан").toUtf8() + "\xD0");
    const auto decoded = ReadImportText(bytes);
    ImportRequest r;
    r.records = ReadImportRecords(decoded.text, QLatin1Char(';'), decoded.badLines);
    const ImportResult result = run({}, {T::Surname, T::FirstName}, r);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(result.log, (QStringList{
                              "[00001][Ёлкин]пользователь создан ID=1800000000000",
                              "[00002]пропуск: строка не прочитана: строка 2 не читается как UTF-8: буква обрезана",
                              "[00003][сидоров]пользователь создан ID=1800000000001",
                          }));
    const auto rows = added(QStringLiteral("lname,fname"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("Ёлкин"));
    EXPECT_EQ(rows[0].value(1).toString(), QStringLiteral("Пётр"));
    EXPECT_EQ(rows[1].value(0).toString(), QStringLiteral("сидоров"));
}

// Balances as the export writes them come back; what is no number refuses its line with the
// reason instead of storing 0; an unreadable record is refused and the next one read.
TEST_F(PeopleImport, BalancesAndUnreadableRecordsAreRefusedWithTheirReason)
{
    const QString text = QStringLiteral("Первый,\"-0,5\"\r\nВторой,12.5\r\nТретий,abc\r\nЧетвёртый,NaN\r\nПятый,inf\r\n"
                                        "Шестой,1e400\r\nСедьмой,\"1,5,6\"\r\n\"Восьмой\"x,1\r\nДевятый,\"  \"\r\n");
    ImportRequest r;
    r.records = ReadImportRecords(text, QLatin1Char(','));
    const ImportResult result = run({}, {T::Surname, T::Balance}, r);
    const QStringList expected = {
        "[00001][Первый]пользователь создан ID=1800000000000",
        "[00002][Второй]пользователь создан ID=1800000000001",
        "[00003][Третий]пропуск: баланс \"abc\" не является числом",
        "[00004][Четвёртый]пропуск: баланс \"NaN\" не является числом",
        "[00005][Пятый]пропуск: баланс \"inf\" не является числом",
        "[00006][Шестой]пропуск: баланс \"1e400\" не является числом",
        "[00007][Седьмой]пропуск: баланс \"1,5,6\" не является числом",
        "[00008]пропуск: строка не прочитана: после закрывающей кавычки поля 1 стоит \"x\" вместо разделителя",
        "[00009][Девятый]пользователь создан ID=1800000000002",
    };
    EXPECT_EQ(result.log.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    const auto rows = added(QStringLiteral("lname,balance"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_DOUBLE_EQ(rows[0].value(1).toDouble(), -0.5);
    EXPECT_DOUBLE_EQ(rows[1].value(1).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(rows[2].value(1).toDouble(), 0.0);
}

// The link breaks in the middle of a run - the TCP link reset, or the database shut down: the run
// ends with the error (the program goes on, within the connection time-outs), the blocks
// committed before stay whole and the log says which lines were not stored.
TEST(PeopleImportBrokenLink, ResetOrShutdownEndsTheRunWithBlocksIntact)
{
    testsupport::TestDatabases dbs(false, registerSql());
    for (const bool shutdown : {false, true}) {
        SCOPED_TRACE(shutdown ? "database shut down" : "link reset");
        testsupport::DbLinkProxy proxy;
        vessar::db::Session main, image;
        main.open(shutdown ? dbs.mainParams() : proxy.through(dbs.mainParams()));
        image.open(shutdown ? dbs.imageParams() : proxy.through(dbs.imageParams()));
        QString text;
        for (int i = 0; i < 20; ++i)
            text += QStringLiteral("Сломанный%1;%2\r\n").arg(i).arg((shutdown ? QStringLiteral("S") : QStringLiteral("R")) + QString::number(i));
        ImportRequest r;
        r.records = ReadImportRecords(text, QLatin1Char(';'));
        r.mapping = {T::Surname, T::TabNumber};
        r.blockSize = 3;
        qint64 next = shutdown ? 1900000000100 : 1900000000000;
        r.newId = [&next] { return next++; };
        QElapsedTimer clock;
        ImportResult result;
        bool broken = false;
        result = RunPeopleImport(main, image, r, [&](int passed) {
            if (passed == 7 && !broken) { // two blocks committed, the third half done
                broken = true;
                if (shutdown)
                    testsupport::runGfix({"-shut", "full", "-force", "0"}, dbs.mainParams());
                else
                    EXPECT_GT(proxy.resetAll(), 0);
                clock.start();
            }
        });
        const qint64 took = clock.elapsed();
        main.close();
        image.close();
        if (shutdown)
            testsupport::runGfix({"-online"}, dbs.mainParams());
        EXPECT_TRUE(broken);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_LT(took, 30000);
        EXPECT_EQ(result.added, 6);
        EXPECT_EQ(result.log.count(), 7) << result.log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(result.log.last().startsWith(QStringLiteral("Строки с [00007] по [00008] не сохранены: ")))
            << result.log.last().toStdString();
        vessar::db::Session check;
        check.open(dbs.mainParams());
        const auto rows = check.query(QStringLiteral("SELECT lname FROM fb_usr WHERE id >= :from AND id < :to ORDER BY id"),
                                      {{"from", qint64(shutdown ? 1900000000100 : 1900000000000)},
                                       {"to", qint64(shutdown ? 1900000000200 : 1900000000100)}});
        ASSERT_EQ(rows.size(), 6);
        EXPECT_EQ(rows.value(5, 0).toString(), QStringLiteral("Сломанный5"));
    }
}

// Files whose whole UTF-8 letters were no more than their broken bytes, or short names that lost a
// byte, were read as cp1251, so the broken lines were stored garbled and logged as created. UTF-8
// is now the reading unless cp1251 clearly outweighs it: each broken line is refused with its
// number and what is wrong with it, and only the good lines are added, as written. A true cp1251
// file, even with chance UTF-8 characters in its names ("СЕМЁНОВ": the bytes of "МЁ" form one) or
// names once taken for UTF-8 ("Лёв;Пётр"), still imports whole; a UTF-8 line cut inside a letter
// in a cp1251 file is refused, not stored as cp1251; with no evidence either way only the lines
// that read the same in both encodings are added; a file none of whose lines reads adds nobody.
TEST_F(PeopleImport, BrokenLinesAreRefusedOnTheEvidenceOfUtf8)
{
    const auto utf8 = [](const char16_t* text) { return QString::fromUtf16(text).toUtf8(); };
    const auto cp1251 = [](const char16_t* text) { return vessar::text::toCp1251(QString::fromUtf16(text)); };
    // A Cyrillic surname cut inside its last letter, and a Latin-1 name: bytes that are no UTF-8.
    const QByteArray cut = utf8(u"Петро") + "\xD0";
    const QByteArray latin = "J\xE9r\xF4me";
    const auto refused = [](const QString& why) { return QStringLiteral("пропуск: строка не прочитана: ") + why; };
    QByteArray latinLines;
    QStringList latinLog, latinStored;
    for (int i = 1; i <= 20; ++i) {
        latinLines += "Smith" + QByteArray::number(i) + ";John\r\n";
        latinLog << QStringLiteral("[%1][Smith%2]пользователь создан").arg(i, 5, 10, QLatin1Char('0')).arg(i);
        latinStored << QStringLiteral("Smith%1|John").arg(i);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList log;     // without the created lines' ids
        QStringList stored;  // surname|first name of the people added, in order
        QVector<T> mapping = {T::Surname, T::FirstName};
        QString error = {};  // the file refused whole
    };
    const Case cases[] = {
        {"one good Cyrillic line, one broken", utf8(u"Ёлкин;Пётр\r\n") + cut + ";Ян\r\n",
         {"[00001][Ёлкин]пользователь создан", "[00002]" + refused(cutLetter(2))}, {"Ёлкин|Пётр"}},
        {"mark, ASCII lines, one Latin-1", "\xEF\xBB\xBF" "Smith;John\r\n" + latin + ";Dupont\r\nBrown;Ann\r\n",
         {"[00001][Smith]пользователь создан", "[00002]" + refused(latin1Line(2)), "[00003][Brown]пользователь создан"},
         {"Smith|John", "Brown|Ann"}},
        {"two good, two broken", cut + ";Ян\r\n" + utf8(u"Ёлкин;Пётр\r\n") + latin + ";X\r\n" + utf8(u"Сидоров;Ян\r\n"),
         {"[00001]" + refused(cutLetter(1)), "[00002][Ёлкин]пользователь создан", "[00003]" + refused(latin1Line(3)),
          "[00004][Сидоров]пользователь создан"},
         {"Ёлкин|Пётр", "Сидоров|Ян"}},
        {"the only line broken", utf8(u"Иванов;Пётр") + "\xD1\r\n", {}, {}, {T::Surname, T::FirstName}, kNoLine + cutLetter(1)},
        // One whole UTF-8 letter against one broken byte: once read as cp1251 and stored "РЇР".
        {"ASCII lines, then a letter and a cut one", "X1;Smith;John\r\nX2;Brown;Ann\r\n" + utf8(u"X3;Lee;Я") + "\xD0",
         {"[00001][Smith]пользователь создан", "[00002][Brown]пользователь создан", "[00003]" + refused(cutLetter(3))},
         {"Smith|John", "Brown|Ann"}, {T::TabNumber, T::Surname, T::FirstName}},
        // "Ия" that lost its second byte after twenty Latin names: once stored "РСЏ".
        {"Latin lines, then a short name that lost a byte", latinLines + "\xD0\xD1\x8F;Z\r\n",
         latinLog + QStringList{"[00021]" + refused(cutLetter(21))}, latinStored},
        // Latin names, one cut inside a letter: the others added, that one refused.
        {"Latin roster with a line cut inside a letter", "Smith;John\r\nLee;\xE2\r\n",
         {"[00001][Smith]пользователь создан", "[00002]" + refused(inDoubtCut(2))}, {"Smith|John"}},
        {"true cp1251 with chance UTF-8 letters", cp1251(u"СЕМЁНОВ;Пётр\r\nЖЁЛУДЕВ;Лёва\r\nЦЕХ№5;Ёлка\r\nЁлкин;Ян\r\n"),
         {"[00001][СЕМЁНОВ]пользователь создан", "[00002][ЖЁЛУДЕВ]пользователь создан", "[00003][ЦЕХ№5]пользователь создан",
          "[00004][Ёлкин]пользователь создан"},
         {"СЕМЁНОВ|Пётр", "ЖЁЛУДЕВ|Лёва", "ЦЕХ№5|Ёлка", "Ёлкин|Ян"}},
        {"cp1251 Лёв;Пётр between two names", cp1251(u"Иванов;Иван\r\nЛёв;Пётр\r\nКим;Артём\r\n"),
         {"[00001][Иванов]пользователь создан", "[00002][Лёв]пользователь создан", "[00003][Ким]пользователь создан"},
         {"Иванов|Иван", "Лёв|Пётр", "Ким|Артём"}},
        {"cp1251 with a cut UTF-8 line", cp1251(u"Сидоров;Ян\r\n") + utf8(u"Ян;") + "\xE2\x80\r\n" + cp1251(u"Петров;Ёж\r\n"),
         {"[00001][Сидоров]пользователь создан", "[00002]" + refused(utf8LineInCp1251(2)), "[00003][Петров]пользователь создан"},
         {"Сидоров|Ян", "Петров|Ёж"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const qint64 before = main().query(QStringLiteral("SELECT count(*) FROM fb_usr")).rows.value(0).value(0).toLongLong();
        const auto decoded = ReadImportText(c.bytes);
        EXPECT_EQ(decoded.error, c.error);
        ImportRequest r;
        r.records = ReadImportRecords(decoded.text, QLatin1Char(';'), decoded.badLines);
        const ImportResult result = run({}, c.mapping, r);
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        QStringList log = result.log;
        for (QString& line : log)
            line.remove(QRegularExpression(QStringLiteral(" ID=\\d+$")));
        EXPECT_EQ(log.join(QLatin1Char('\n')), c.log.join(QLatin1Char('\n')));
        QStringList stored;
        for (const auto& row : added(QStringLiteral("lname,fname")))
            stored << row.value(0).toString() + QLatin1Char('|') + row.value(1).toString();
        EXPECT_EQ(stored, c.stored);
        const qint64 after = main().query(QStringLiteral("SELECT count(*) FROM fb_usr")).rows.value(0).value(0).toLongLong();
        EXPECT_EQ(after - before, c.stored.size());
    }
}

} // namespace
