/*
 * Decides which plate and VIN texts a field may hold, with one static rule serving both the field
 * and direct callers.
 */
#include "people/vehicletextvalidator.h"

namespace vessar::people {

namespace {

// Both letter cases are listed because validate checks the text before upper-casing it.
const QString& PlateCharacters()
{
    static const QString s = QStringLiteral("АВЕКМНОРСТХУDавекмнорстхуd0123456789");
    return s;
}

bool VinCharacter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

VehicleTextValidator::VehicleTextValidator(Kind kind, QObject* parent) : QValidator(parent), m_kind(kind) {}

bool VehicleTextValidator::Accepts(Kind kind, const QString& country, const QString& text)
{
    if (kind == Kind::Vin)
        return std::all_of(text.cbegin(), text.cend(), VinCharacter);
    if (country != QStringLiteral("RUS"))
        return true;
    return text.size() <= 9 && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return PlateCharacters().contains(c); });
}

QValidator::State VehicleTextValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    // The answer is never Intermediate: an unfinished or empty text counts as acceptable, so
    // completeness has to be checked elsewhere.
    if (!Accepts(m_kind, m_country, input))
        return Invalid;
    input = input.toUpper();
    return Acceptable;
}

void VehicleTextValidator::fixup(QString& input) const
{
    input = input.toUpper();
}

} // namespace vessar::people
