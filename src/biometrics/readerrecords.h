#pragma once
// What the program writes to fingerprint readers: the person's identity on a reader, the text
// records of the bulk tables, the door parameter, and the Wiegand configuration the readers must
// carry to feed the controller.
#include <QString>
#include <QStringList>

namespace vessar::biometrics {

// Characters 6 to 13 (counted from 1) of a 13-character id; a shorter id gives what is there.
QString ReaderPin(const QString& id13);
// A guest key's id: the key number padded on the left with "0" to 13 characters.
QString GuestKeyId(const QString& keyNumber);

QString UserRecord(const QString& pin, const QString& card);
QString AuthorizeRecord(const QString& pin);
QString TemplateRecord(const QString& pin, int finger, const QString& templ);
// "Pin=" + pin: the filter of one person's records.
QString PinFilter(const QString& pin);
// "Door1VerifyType=1" for fingerprint only (mode 0), "Door1VerifyType=6" otherwise.
QString DoorVerifyParam(int mode);

// Bulk tables in the order they are cleared.
inline const QStringList& BulkTables()
{
    static const QStringList t{QStringLiteral("user"), QStringLiteral("templatev10"), QStringLiteral("userauthorize")};
    return t;
}

// ---- configuration check -------------------------------------------------------------------

// The Wiegand output format: "PEEEEEEEEOOOOOOOOOOOOOOOOP" for an OV9 reader, "26" otherwise.
QString WiegandFormat(bool ov9);
// The seven options read by the check, in order.
const QStringList& CheckedOptions();
// "9," + format + ",100,900,1,0,-1,".
QString ExpectedSettings(bool ov9);
// The eight options the configuration writes, in order, with their values.
QList<std::pair<QString, QString>> ConfigurationWrites(bool ov9);

enum class SettingsVerdict { Correct, NeedsConfiguration, PinWidthOnly };
// Compares the text read (each value followed by ",") with the expected one. PinWidthOnly: all
// but "~PIN2Width" match, which the configuration cannot write.
SettingsVerdict JudgeSettings(const QString& actual, bool ov9);

} // namespace vessar::biometrics
