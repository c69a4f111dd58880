#pragma once
// The workstation's per-user settings file settings.ini in the settings folder. Every key the
// program reads or writes is a SettingKey with its section, name and default in one table
// (settings.cpp); the typed accessors below keep each key's own reading of its text.
// Nothing is cached: every call opens the file, as the operator may edit it while the program
// runs.
#include "platform/text/inifile.h"

#include <QString>
#include <QStringList>

namespace vessar::session {

enum class SettingKey {
    ServerHosts,         // [server] ip: comma list of servers, the last used first
    SavedLogin,          // [server] autologin: the saved login, enciphered
    MultipleRun,         // [trespass] multiplerun
    BadResolution,       // [trespass] bad_resolution
    TimeCheater,         // [trespass] timecheater
    StartProgressOff,    // [setup] startprogressoff
    PhotoSize,           // [setup] photosize
    Notice,              // [setup] notice
    DisabledSections,    // [setup] disable_section
    ReportDepartments,   // [reports] sdo
    LiniaObserver,       // [linia] observer
    DahuaEventHost,      // [dahua] es_host
    DahuaEventPort,      // [dahua] es_port
    VideoServerHost,     // [videoserver] ip
    KeyView3b,           // [dops] keyview3b
    NullKey,             // [dops] nullkey
    Dops7218,            // [dops] dops7218
    Dops7620,            // [dops] dops7620
    Brask1507,           // [dops] brask1507
    Dops8756,            // [dops] dops8756
    Velmo500ControlKey,  // [dops] velmo500controlkey
    Dalmarsk,            // [dops] dalmarsk
    Dalmarsk2,           // [dops] dalmarsk2
    HoneywellKey,        // [dops] honeywellkey
    Tarvelprom,          // [dops] tarvelprom
    BadgeCompany,        // [badge] company
    BadgePhone,          // [badge] phone
    BadgeColor,          // [badge] color: pass colour of people without a department
    BadgeExtraLine,      // [badge] dop
    BadgeLayout,         // [badge] type
    VideoServerPort,     // [videoserver] port (not shown anywhere; tests and stand-ins move it)
    PhotoMonTime,        // [dops] photomontime: seconds until a photo monitor cell clears
    // Passport scanning: the scanner entry and template id chosen at the last "ОК".
    AbbyyScanner,        // [abbyy] scanner
    AbbyyTemplate,       // [abbyy] template
    PassVisScanner,      // [passportvision] scanner
    PassVisTemplate,     // [passportvision] template
    TrassirStreamPort,   // [trassir] streamport: plain-HTTP port of the Trassir video streams
    TrassirCaFile,       // [trassir] cafile: an extra trusted certificate for the Trassir servers
    EventsPassesOnly,    // [dops] sp2am: "1" prints only the passes in the events report, bursts thinned
};

class Settings {
public:
    // settings.ini in the session's settings folder.
    static QString filePath();

    // The stored text, or the key's default when the file, section or key is missing.
    static QString text(SettingKey key);
    // Stores the text, creating file and section when missing; throws vessar::text::IniWriteError.
    // The file holds the saved login, so it is kept readable by its owner only.
    static void setText(SettingKey key, const QString& value);
    // The stored text is exactly "1" (the option flags of [dops] and [trespass] timecheater).
    static bool isExactlyOne(SettingKey key);
    // The stored text read as a number is 1 ("01" too).
    static bool isNumberOne(SettingKey key);

    // [server] ip as a list of hosts.
    static QStringList serverHosts();
    // [server] ip after a successful login to host: that host first, then the other stored hosts.
    static void rememberServerHost(const QString& host);
    // [trespass] multiplerun: anything but "0" lets several copies run.
    static bool multipleRunAllowed();
    // [trespass] bad_resolution = "1": a screen smaller than 1024 x 768 is accepted.
    static bool smallScreenAllowed();
    // [setup] startprogressoff read as a number is 1.
    static bool startProgressOff();

    // The section and name of a key, as written in the file.
    static QString sectionOf(SettingKey key);
    static QString nameOf(SettingKey key);
    static QString defaultOf(SettingKey key);
};

// "1" (as a number: "01" too) is on; anything else is off.
bool SettingIsOn(const QString& value);

// The [server] ip list after a successful login to host: that host first, then the other stored
// hosts in their order, without the host just used (compared exactly).
QString ServerListAfterLogin(const QString& storedList, const QString& host);

} // namespace vessar::session
