/*
 * Builds the texts that the full load and the person sync send to readers, and judges whether a
 * reader's Wiegand options are as expected. The functions are pure text building without device
 * access, so both callers produce identical records for the same person. The lists of options
 * read, expected and written depend on each other and must be changed together.
 */
#include "biometrics/readerrecords.h"

namespace vessar::biometrics {

// Example: 1000012345678 gives "12345678". A guest key 1234567 is first padded to 0000001234567
// and gives "01234567".
QString ReaderPin(const QString& id13) { return id13.mid(5, 8); }

QString GuestKeyId(const QString& keyNumber) { return keyNumber.rightJustified(13, QLatin1Char('0')); }

QString UserRecord(const QString& pin, const QString& card)
{
    return QStringLiteral("Pin=") + pin + QStringLiteral("\tCardNo=") + card + QStringLiteral("\tPassword=");
}

QString AuthorizeRecord(const QString& pin)
{
    return QStringLiteral("Pin=") + pin + QStringLiteral("\tAuthorizeTimezoneId=1\tAuthorizeDoorId=1");
}

QString TemplateRecord(const QString& pin, int finger, const QString& templ)
{
    return QStringLiteral("Pin=") + pin + QStringLiteral("\tFingerID=") + QString::number(finger) + QStringLiteral("\tValid=1\tTemplate=") +
           templ;
}

QString PinFilter(const QString& pin) { return QStringLiteral("Pin=") + pin; }

QString DoorVerifyParam(int mode)
{
    return mode == 0 ? QStringLiteral("Door1VerifyType=1") : QStringLiteral("Door1VerifyType=6");
}

QString WiegandFormat(bool ov9)
{
    return ov9 ? QStringLiteral("PEEEEEEEEOOOOOOOOOOOOOOOOP") : QStringLiteral("26");
}

const QStringList& CheckedOptions()
{
    // The order must match the values in ExpectedSettings, because the comparison is made on one
    // joined text.
    static const QStringList o{QStringLiteral("~PIN2Width"), QStringLiteral("WiegandFmt"),      QStringLiteral("WGPulseWidth"),
                               QStringLiteral("WGPulseInterval"), QStringLiteral("WiegandID"), QStringLiteral("WGSiteCode"),
                               QStringLiteral("WGFailedID")};
    return o;
}

QString ExpectedSettings(bool ov9) { return QStringLiteral("9,") + WiegandFormat(ov9) + QStringLiteral(",100,900,1,0,-1,"); }

QList<std::pair<QString, QString>> ConfigurationWrites(bool ov9)
{
    // The values of the last six entries must equal those in ExpectedSettings, or a reader just
    // configured would still be judged as needing configuration.
    return {{QStringLiteral("ExtWiegandInFmt"), QStringLiteral("PIIIIIIIIIIIIiiiiiiiiiiiiP")},
            {QStringLiteral("ExtWGInBitsCount"), QStringLiteral("26")},
            {QStringLiteral("WiegandFmt"), WiegandFormat(ov9)},
            {QStringLiteral("WGPulseWidth"), QStringLiteral("100")},
            {QStringLiteral("WGPulseInterval"), QStringLiteral("900")},
            {QStringLiteral("WiegandID"), QStringLiteral("1")},
            {QStringLiteral("WGSiteCode"), QStringLiteral("0")},
            {QStringLiteral("WGFailedID"), QStringLiteral("-1")}};
}

SettingsVerdict JudgeSettings(const QString& actual, bool ov9)
{
    const QString expected = ExpectedSettings(ov9);
    if (actual == expected)
        return SettingsVerdict::Correct;
    // Cuts off the first value and compares the rest, commas included. "8,26,100,900,1,0,-1,"
    // against "9,26,100,900,1,0,-1," differs only before the first comma and gives PinWidthOnly. A
    // text without a comma, such as an empty one, needs configuration.
    const int a = actual.indexOf(QLatin1Char(','));
    const int e = expected.indexOf(QLatin1Char(','));
    if (a >= 0 && actual.mid(a) == expected.mid(e))
        return SettingsVerdict::PinWidthOnly;
    return SettingsVerdict::NeedsConfiguration;
}

} // namespace vessar::biometrics
