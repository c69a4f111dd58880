/*
 * Reads and writes the text values of settings.ini through one table that gives each key its
 * section, name and default. A call finds the key's row with def(), builds the path from the
 * session state and passes both to the ini functions, so the settings folder must be set in the
 * session state before the first access. The flag readers and the server list functions sit on top
 * of text() and setText() and differ in how strictly they read a value.
 */
#include "session/settings.h"

#include "session/sessionstate.h"

#include <array>

namespace vessar::session {

namespace {

struct SettingDef {
    SettingKey key;
    const char* section;
    const char* name;
    const char* def;
};

// Every key of settings.ini, with its default. The order follows SettingKey.
constexpr std::array<SettingDef, 39> kSettings{{
    {SettingKey::ServerHosts, "server", "ip", "localhost"},
    {SettingKey::SavedLogin, "server", "autologin", ""},
    {SettingKey::MultipleRun, "trespass", "multiplerun", "0"},
    {SettingKey::BadResolution, "trespass", "bad_resolution", "0"},
    {SettingKey::TimeCheater, "trespass", "timecheater", ""},
    {SettingKey::StartProgressOff, "setup", "startprogressoff", "0"},
    {SettingKey::PhotoSize, "setup", "photosize", "1"},
    {SettingKey::Notice, "setup", "notice", ""},
    {SettingKey::DisabledSections, "setup", "disable_section", ""},
    {SettingKey::ReportDepartments, "reports", "sdo", ""},
    {SettingKey::LiniaObserver, "linia", "observer", ""},
    {SettingKey::DahuaEventHost, "dahua", "es_host", "127.0.0.1"},
    {SettingKey::DahuaEventPort, "dahua", "es_port", "8044"},
    {SettingKey::VideoServerHost, "videoserver", "ip", ""},
    {SettingKey::KeyView3b, "dops", "keyview3b", ""},
    {SettingKey::NullKey, "dops", "nullkey", ""},
    {SettingKey::Dops7218, "dops", "dops7218", ""},
    {SettingKey::Dops7620, "dops", "dops7620", ""},
    {SettingKey::Brask1507, "dops", "brask1507", ""},
    {SettingKey::Dops8756, "dops", "dops8756", ""},
    {SettingKey::Velmo500ControlKey, "dops", "velmo500controlkey", ""},
    {SettingKey::Dalmarsk, "dops", "dalmarsk", ""},
    {SettingKey::Dalmarsk2, "dops", "dalmarsk2", ""},
    {SettingKey::HoneywellKey, "dops", "honeywellkey", ""},
    {SettingKey::Tarvelprom, "dops", "tarvelprom", ""},
    {SettingKey::BadgeCompany, "badge", "company", "Компания"},
    {SettingKey::BadgePhone, "badge", "phone", "(000) 000-00-00"},
    {SettingKey::BadgeColor, "badge", "color", "clWhite"},
    {SettingKey::BadgeExtraLine, "badge", "dop", "0"},
    {SettingKey::BadgeLayout, "badge", "type", "0"},
    {SettingKey::VideoServerPort, "videoserver", "port", "7727"},
    {SettingKey::PhotoMonTime, "dops", "photomontime", "600"},
    {SettingKey::AbbyyScanner, "abbyy", "scanner", "snone"},
    {SettingKey::AbbyyTemplate, "abbyy", "template", "snone"},
    {SettingKey::PassVisScanner, "passportvision", "scanner", "snone"},
    {SettingKey::PassVisTemplate, "passportvision", "template", "snone"},
    {SettingKey::TrassirStreamPort, "trassir", "streamport", "555"},
    {SettingKey::TrassirCaFile, "trassir", "cafile", ""},
    {SettingKey::EventsPassesOnly, "dops", "sp2am", ""},
}};

const SettingDef& def(SettingKey key)
{
    // The enum value is the row number, so a new key needs its row at the same position and a
    // larger array size: DahuaEventPort has value 12 and must stay row 12. Q_ASSERT checks this in
    // debug builds only.
    const auto index = static_cast<std::size_t>(key);
    Q_ASSERT(index < kSettings.size() && kSettings[index].key == key);
    return kSettings[index];
}

} // namespace

QString Settings::filePath()
{
    return state().settingsDir() + QStringLiteral("/settings.ini");
}

QString Settings::sectionOf(SettingKey key)
{
    return QString::fromLatin1(def(key).section);
}

QString Settings::nameOf(SettingKey key)
{
    return QString::fromLatin1(def(key).name);
}

QString Settings::defaultOf(SettingKey key)
{
    // Defaults are decoded as UTF-8 because the one for BadgeCompany is Cyrillic; Latin-1, enough
    // for sections and names, would garble it.
    return QString::fromUtf8(def(key).def);
}

QString Settings::text(SettingKey key)
{
    return vessar::text::iniRead(filePath(), sectionOf(key), nameOf(key), defaultOf(key));
}

void Settings::setText(SettingKey key, const QString& value)
{
    vessar::text::iniWrite(filePath(), sectionOf(key), nameOf(key), value, true);
}

bool Settings::isExactlyOne(SettingKey key)
{
    // Compares the text itself, so "01" is off here although isNumberOne() takes it as on.
    return text(key) == QLatin1String("1");
}

bool Settings::isNumberOne(SettingKey key)
{
    return SettingIsOn(text(key));
}

QStringList Settings::serverHosts()
{
    return text(SettingKey::ServerHosts).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void Settings::rememberServerHost(const QString& host)
{
    // Starts from text(), so the default takes part when nothing is stored yet: a first login to
    // "srv1" writes "srv1,localhost". A failed write throws out of setText().
    setText(SettingKey::ServerHosts, ServerListAfterLogin(text(SettingKey::ServerHosts), host));
}

bool Settings::multipleRunAllowed()
{
    // A missing key reads as its default "0" and refuses further copies; other texts, even "00",
    // allow them.
    return text(SettingKey::MultipleRun) != QLatin1String("0");
}

bool Settings::smallScreenAllowed()
{
    return isExactlyOne(SettingKey::BadResolution);
}

bool Settings::startProgressOff()
{
    return isNumberOne(SettingKey::StartProgressOff);
}

bool SettingIsOn(const QString& value)
{
    bool ok = false;
    // toInt() clears ok for empty, non-numeric or overflowing text, so those count as off; " 01 "
    // gives 1 and is on.
    const int n = value.trimmed().toInt(&ok);
    return ok && n == 1;
}

QString ServerListAfterLogin(const QString& storedList, const QString& host)
{
    // The host goes in first and is then skipped wherever the stored list repeats it: "a,b,c"
    // after a login to "b" becomes "b,a,c". Other hosts keep their order, and empty entries drop
    // out.
    QStringList out{host};
    for (const QString& h : storedList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (h != host)
            out << h;
    return out.join(QLatin1Char(','));
}

} // namespace vessar::session
