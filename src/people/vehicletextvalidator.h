#pragma once
// What the plate number and VIN fields accept, typed or pasted: a Russian plate ("RUS") takes
// only the letters that look alike in both alphabets (А В Е К М Н О Р С Т Х У), D and digits, at
// most 9 characters; a VIN takes Latin letters and digits. Accepted text is upper-cased.
#include <QValidator>

#include <algorithm>

namespace vessar::people {

class VehicleTextValidator : public QValidator {
    Q_OBJECT
public:
    enum class Kind { Plate, Vin };
    explicit VehicleTextValidator(Kind kind, QObject* parent = nullptr);

    // Plates of other countries are free text; set from the country box.
    void setCountry(const QString& country) { m_country = country; }

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    // The rule without the field: true when every character of `text` is allowed.
    static bool Accepts(Kind kind, const QString& country, const QString& text);

private:
    Kind m_kind;
    QString m_country = QStringLiteral("RUS");
};

} // namespace vessar::people
