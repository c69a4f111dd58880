#pragma once
// How the recognised fields of an identity document make up the texts of the person card: the
// property patterns of a template mapping filled from the fields, and the clean-up of the result.
#include <QString>
#include <QVector>

namespace vessar::biometrics {

// One recognised field: its identifier (or name) and the text the kit read.
struct RecognizedText {
    QString id;
    QString text;
};

// The text without the leading and trailing characters up to the blank (codes 0 to 32), each
// line break (CR LF, a lone CR, a lone LF) made one blank. Inner blanks stay as they are.
QString FlattenLines(const QString& text);

// The pattern with every field identifier replaced by that field's text, compared without regard
// to case and found inside longer words too. One pass from the left: at each position the longest
// identifier that matches wins (so "Name" does not rewrite part of "LastName"), and an inserted
// text is never searched again. Identifiers of fields not given stay as they are. Of two fields
// with the same identifier the first counts.
QString ReplaceFieldIdentifiers(const QString& pattern, const QVector<RecognizedText>& fields);

// The pattern with every marker "<%name%>" of a given field replaced by its text (the name
// compared without regard to case), in one pass from the left; inserted texts are not searched
// again. Markers of fields not given stay for StripFieldMarkers.
QString ReplaceFieldMarkers(const QString& pattern, const QVector<RecognizedText>& fields);

// Removes the markers left over, repeatedly: from the first "<%" that has at least one character
// after it through the first "%>" found while scanning from the left. A "%>" before any "<%"
// ends the removal; an unclosed "<%" stays.
QString StripFieldMarkers(const QString& text);

// The bytes of standard Base64 text; characters outside the alphabet and "=" are skipped.
QByteArray DecodeLenientBase64(const QString& text);

} // namespace vessar::biometrics
