#include "platform/text/storabletext.h"

#include "platform/text/cp1251.h"

namespace vessar::text {

bool FitsCp1251(const QString& text)
{
    return FirstCharOutsideCp1251(text).isEmpty();
}

QString FirstCharOutsideCp1251(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        if (fromCp1251(toCp1251(ch)) != ch)
            return ch;
        i += len - 1;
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
