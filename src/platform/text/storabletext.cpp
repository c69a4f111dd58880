#include "platform/text/storabletext.h"

#include "platform/text/cp1251.h"

#include <algorithm>
#include <vector>

namespace vessar::text {

bool FitsCp1251(const QString& text)
{
    return FirstCharOutsideCp1251(text).isEmpty();
}

namespace {

// The characters above ASCII that have a cp1251 form and read back as themselves, found once by
// the same conversions a stored text goes through (a character per byte of the upper half).
class Cp1251Letters {
public:
    Cp1251Letters()
    {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const QString ch = fromCp1251(QByteArray(1, char(b)));
            if (ch.size() == 1 && ch.at(0).unicode() >= 0x80 && fromCp1251(toCp1251(ch)) == ch)
                m_letters.push_back(ch.at(0).unicode());
        }
        std::sort(m_letters.begin(), m_letters.end());
    }
    bool contains(char16_t u) const { return std::binary_search(m_letters.begin(), m_letters.end(), u); }

private:
    std::vector<char16_t> m_letters;
};

bool fitsCp1251(QChar c)
{
    if (c.unicode() < 0x80)
        return true;
    static const Cp1251Letters letters;
    return letters.contains(c.unicode());
}

} // namespace

QString FirstCharOutsideCp1251(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (fitsCp1251(text[i]))
            continue;
        // A surrogate pair is one character, and never one of cp1251.
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        return text.mid(i, len);
    }
    return {};
}

QString StorableTextError(const QString& text, const QString& fieldCaption, int limit)
{
    if (const QString ch = FirstCharOutsideCp1251(text); !ch.isEmpty())
        return QStringLiteral("Поле \"%1\" содержит знак \"%2\", который база данных не может сохранить. Замените его, "
                              "пожалуйста.")
            .arg(fieldCaption, ch);
    if (limit > 0 && text.size() > limit)
        return QStringLiteral("Поле \"%1\" может содержать не более %2 знаков (сейчас %3).")
            .arg(fieldCaption)
            .arg(limit)
            .arg(text.size());
    return {};
}

QString StorableTextsError(std::initializer_list<TextField> fields)
{
    for (const TextField& f : fields)
        if (QString why = StorableTextError(f.text, f.caption, f.limit); !why.isEmpty())
            return why;
    return {};
}

void RequireStorableTexts(std::initializer_list<TextField> fields)
{
    if (QString why = StorableTextsError(fields); !why.isEmpty())
        throw UnstorableText(why);
}

} // namespace vessar::text
