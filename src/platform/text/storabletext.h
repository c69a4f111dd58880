#pragma once
// Whether an operator's text can be stored: the databases keep text in code page 1251, so a
// letter outside it ("Әлиев", "Łukasz") would fail the write (or be lost), and a column holds a
// fixed number of characters. Saves check their texts with these before the first write and
// refuse with one message naming the field.
#include <QString>

#include <initializer_list>
#include <stdexcept>

namespace vessar::text {

// True when every character has a cp1251 form.
bool FitsCp1251(const QString& text);
// The first character (a surrogate pair counts as one) without a cp1251 form; empty when none.
QString FirstCharOutsideCp1251(const QString& text);

// The refusal of a text for the field of that caption, empty when it can be stored: a character
// the database cannot store, or (limit > 0) more characters than the field holds.
QString StorableTextError(const QString& text, const QString& fieldCaption, int limit = 0);

// The same for several fields at once: the first refusal, empty when every text can be stored.
struct TextField {
    QString text;
    QString caption;
    int limit = 0;
};
QString StorableTextsError(std::initializer_list<TextField> fields);

// The refusal of a save whose text cannot be stored, thrown before the save writes anything;
// message() (and what(), UTF-8) is the text of StorableTextError.
class UnstorableText : public std::runtime_error {
public:
    explicit UnstorableText(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Throws UnstorableText with the first refusal of StorableTextsError; returns when every text can
// be stored.
void RequireStorableTexts(std::initializer_list<TextField> fields);

} // namespace vessar::text
