/*
 * Supplies the per-make settings that the shared terminal code reads, and the text formats
 * exchanged with the server. Each make is one constant TerminalFamily, built on first request and
 * handed out by reference, so callers branch on its fields instead of on the make. Commands go out
 * through TerminalCommandBody, which takes the command word and the port rule from the family.
 * Replies come back through DecodeTaskAnswer, which undoes the Base64 and sorts the answer by the
 * family's failure word. The decoded parameters are then read by ParseLoadCounters or, for
 * capability XML, by NumberBetweenTags. Apart from the four constants nothing here keeps state.
 */
#include "biometrics/terminalfamily.h"

#include "biometrics/dahuarunner.h"
#include "biometrics/terminalrunner.h"
#include "biometrics/ufacerunner.h"
#include "biometrics/ufaceterminals.h"
#include "biometrics/tankrunner.h"

#include "platform/text/numbers.h"
#include "platform/text/texts.h"

namespace vessar::biometrics {

const TerminalFamily& TerminalFamily::hikvision()
{
    // The lambda runs once, on the first call, and the language makes that initialisation
    // thread-safe. The object then lives until program exit, so the returned reference may be
    // kept. A field that is not assigned keeps its default from the struct: here the login is
    // required, fingerprints are written and the port travels in requests.
    static const TerminalFamily family = [] {
        TerminalFamily f;
        f.command = QStringLiteral("hikvision");
        f.failureWord = QStringLiteral("lib_error");
        f.moduleName = QStringLiteral("hikvision");
        f.displayName = QStringLiteral("Hikvision");
        f.terminalTable = QStringLiteral("HIKVISION_BIO_DVS");
        f.facesTable = QStringLiteral("HIKVISION_FACES");
        f.fingersTable = QStringLiteral("HIKVISION_FINGERS");
        f.defaultPort = 80;
        f.dialogPort = 8000;
        f.newTerminalName = QStringLiteral("Терминал Hikvision #");
        f.runnerCaption = QStringLiteral("Hikvision - выполнение операции");
        f.runnerObjectName = QStringLiteral("TForm78");
        f.dialogObjectName = QStringLiteral("TForm77");
        f.gridObjectName = QStringLiteral("AdvStringGrid31");
        f.switchObjectName = QStringLiteral("CheckBox24");
        f.menuObjectName = QStringLiteral("PopupMenu13");
        f.menuItems.info = QStringLiteral("N73");
        f.menuItems.clearAll = QStringLiteral("N74");
        f.menuItems.capabilities = QStringLiteral("N78");
        f.menuItems.getTime = QStringLiteral("N82");
        f.menuItems.setTime = QStringLiteral("N80");
        f.menuItems.restart = QStringLiteral("N76");
        // Of the four families this one alone names capture windows; the others leave both names
        // empty, which stands for having no capture.
        f.faceCaptureObjectName = QStringLiteral("TForm80");
        f.fingerCaptureObjectName = QStringLiteral("TForm81");
        f.makeRunner = &MakeHikvisionRunner;
        return f;
    }();
    return family;
}

const TerminalFamily& TerminalFamily::dahua()
{
    // The capabilities item gets no name, so this family's menu has none. A new field in
    // TerminalFamily needs a default that suits this block too, because whatever is not set here
    // silently takes it.
    static const TerminalFamily family = [] {
        TerminalFamily f;
        f.command = QStringLiteral("dahua");
        f.failureWord = QStringLiteral("lib_error");
        f.moduleName = QStringLiteral("dahua");
        f.displayName = QStringLiteral("Dahua");
        f.terminalTable = QStringLiteral("DAHUA_BIO_DVS");
        f.facesTable = QStringLiteral("DAHUA_FACES");
        f.fingersTable = QStringLiteral("DAHUA_FINGERS");
        f.defaultPort = 37777;
        f.dialogPort = 37777;
        f.dialogPortMin = 1000;
        f.newTerminalName = QStringLiteral("Терминал Dahua #");
        f.runnerCaption = QStringLiteral("Dahua - выполнение операции");
        f.runnerObjectName = QStringLiteral("TForm84");
        f.dialogObjectName = QStringLiteral("TForm47");
        f.gridObjectName = QStringLiteral("AdvStringGrid32");
        f.switchObjectName = QStringLiteral("CheckBox75");
        f.menuObjectName = QStringLiteral("PopupMenu16");
        f.menuItems.info = QStringLiteral("N90");
        f.menuItems.fullSync = QStringLiteral("N91");
        f.menuItems.clearAll = QStringLiteral("MenuItem5dahua");
        f.menuItems.getTime = QStringLiteral("MenuItem10");
        f.menuItems.setTime = QStringLiteral("MenuItem11");
        f.menuItems.restart = QStringLiteral("MenuItem12");
        f.menuItems.hiddenSettings = true;
        // The fingers table is named above, yet this flag keeps the person card from using it. The
        // two settings are independent, so a filled table name alone does not mean that
        // fingerprints are kept.
        f.fingersWritten = false;
        f.makeRunner = &MakeDahuaRunner;
        f.runnerClock = true;
        f.recognitionInfo = false;
        return f;
    }();
    return family;
}

const TerminalFamily& TerminalFamily::uface()
{
    static const TerminalFamily family = [] {
        TerminalFamily f;
        f.command = QStringLiteral("uface");
        f.failureWord = QStringLiteral("uface_error");
        f.moduleName = QStringLiteral("uface");
        f.displayName = QStringLiteral("Uface");
        f.terminalTable = QStringLiteral("UFACE_BIO_DVS");
        f.facesTable = QStringLiteral("UFACE_FACES");
        f.fingersTable = QStringLiteral("UFACE_FINGERS");
        f.defaultPort = 8090;
        f.dialogPort = 8090;
        f.newTerminalName = QStringLiteral("Терминал Uface #");
        f.runnerCaption = QStringLiteral("Uface - выполнение операции");
        f.runnerObjectName = QStringLiteral("TForm87");
        f.dialogObjectName = QStringLiteral("TForm86");
        f.gridObjectName = QStringLiteral("AdvStringGrid38");
        f.switchObjectName = QStringLiteral("CheckBox77");
        f.menuObjectName = QStringLiteral("PopupMenu17");
        f.menuItems.info = QStringLiteral("N191");
        f.menuItems.fullSync = QStringLiteral("fullSyncItem");
        f.menuItems.clearAll = QStringLiteral("MenuItem15");
        f.menuItems.getTime = QStringLiteral("getTimeItem"); // under "Дата и время", which the page disables
        f.menuItems.setTime = QStringLiteral("setTimeItem");
        f.menuItems.restart = QStringLiteral("MenuItem20");
        f.dialogPortMin = 1000;
        f.fingersWritten = false;
        f.makeRunner = &MakeUfaceRunner;
        f.runnerClock = true;
        // Makes TerminalCommandBody drop the port even when the caller passes one: with port
        // "8090" the body still holds "ip" but no "port" key.
        f.portInRequests = false;
        f.loginUsed = false;
        f.serialChecked = false;
        // These two pointers replace the common identity request and the common information text.
        // The other families leave them null, so a caller has to test them before calling.
        f.statusRequest = &UfaceDialogStatusRequest;
        f.infoText = &UfaceInfoText;
        return f;
    }();
    return family;
}

const TerminalFamily& TerminalFamily::tank()
{
    // The fingers table and the name of the set-time item are left empty on purpose of the
    // defaults: empty means that the make has no such table, while setTimeDisabled covers the menu
    // item.
    static const TerminalFamily family = [] {
        TerminalFamily f;
        f.command = QStringLiteral("tank");
        f.failureWord = QStringLiteral("tank_error");
        f.moduleName = QStringLiteral("tank");
        f.displayName = QStringLiteral("Tank");
        f.terminalTable = QStringLiteral("TANK_BIO_DVS");
        f.facesTable = QStringLiteral("TANK_FACES");
        f.defaultPort = 80;
        f.dialogPort = 8090;
        f.newTerminalName = QStringLiteral("Терминал Tank #");
        f.runnerCaption = QStringLiteral("Tank - выполнение операции");
        f.runnerObjectName = QStringLiteral("TForm91");
        f.dialogObjectName = QStringLiteral("TForm90");
        f.gridObjectName = QStringLiteral("AdvStringGrid39");
        f.switchObjectName = QStringLiteral("CheckBox6");
        f.menuObjectName = QStringLiteral("PopupMenu18");
        f.menuItems.info = QStringLiteral("MenuItem1");
        f.menuItems.clearAll = QStringLiteral("MenuItem22");
        f.menuItems.capabilities = QStringLiteral("N93");
        f.menuItems.getTime = QStringLiteral("MenuItem25");
        f.menuItems.restart = QStringLiteral("MenuItem27");
        f.menuItems.setTimeDisabled = true;
        f.menuItems.capabilitiesText = QStringLiteral("Расширенная информация об устройстве");
        f.makeRunner = &MakeTankRunner;
        f.loginKey = QStringLiteral("user");
        f.loginRequired = false;
        // Has to be cleared explicitly, because the struct's default is "admin" and leaving the
        // line out would put that login into the add dialog.
        f.newTerminalLogin.clear();
        f.recognitionInfo = false;
        f.serialChecked = false;
        f.runnerClock = true;
        f.fingersWritten = false;
        return f;
    }();
    return family;
}

QString TerminalCommandBody(const TerminalFamily& family, const QString& operation,
                            const std::optional<QString>& param2, const std::optional<QString>& param3,
                            const std::optional<QString>& ip, const std::optional<QString>& port,
                            const QString& accessKey)
{
    // The command word and the operation are present in every body; the optional members follow,
    // and the access key is appended last.
    session::JsonMembers m{{QStringLiteral("command"), family.command}, {QStringLiteral("param1"), operation}};
    if (param2)
        m.push_back({QStringLiteral("param2"), *param2});
    if (param3)
        m.push_back({QStringLiteral("param3"), *param3});
    if (ip)
        m.push_back({QStringLiteral("ip"), *ip});
    // Two conditions must hold: the caller supplied a port and the family sends ports at all.
    // Keeping the second test here spares callers from knowing which makes are addressed by IP
    // alone.
    if (port && family.portInRequests)
        m.push_back({QStringLiteral("port"), *port});
    m.push_back({QStringLiteral("accesskey"), accessKey});
    return session::MakeJsonObjectText(m);
}

QString TerminalCommandText(const TerminalFamily& family, const QString& operation, const QString& ip,
                            const QString& port, const QString& accessKey, const std::optional<QString>& param2,
                            const std::optional<QString>& param3)
{
    // The argument order differs between the two functions: address first here, parameters first
    // there. A QString converts silently to an optional, so swapped arguments would still compile.
    // Since ip and port are plain strings here, an empty one is sent as an empty value rather than
    // left out.
    return TerminalCommandBody(family, operation, param2, param3, ip, port, accessKey);
}

QString GetTaskText(const QString& taskId, const QString& accessKey)
{
    // The command slot holds "gettask" instead of a family's word, so polling is the same for all
    // makes and needs no TerminalFamily.
    return session::MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("gettask")},
                                        {QStringLiteral("param1"), taskId},
                                        {QStringLiteral("accesskey"), accessKey}});
}

QString DecodeTaskText(const QString& base64)
{
    if (base64.isEmpty())
        return {};
    return QString::fromUtf8(text::Base64Decode(base64));
}

TerminalTaskAnswer DecodeTaskAnswer(const TerminalFamily& family, const session::jsonansw& reply)
{
    TerminalTaskAnswer out;
    if (!reply.error.isEmpty())
        return out; // a failed poll is waited out like any unfinished answer
    // Both texts are decoded before the answer is sorted, so a Failure carries its error text and
    // a Process its counters.
    out.answer = DecodeTaskText(reply.answer);
    out.params = DecodeTaskText(reply.params);
    // "ok" and "process" must match the whole text, case included, while the failure word may
    // stand anywhere in it. With "lib_error" as the word, "lib_error 7" is a Failure and "OK"
    // stays Pending. The test for an empty word is needed because contains() is true for an empty
    // string, which would turn every unknown answer into a failure.
    if (out.answer == QLatin1String("ok"))
        out.kind = TerminalTaskAnswer::Kind::Ok;
    else if (out.answer == QLatin1String("process"))
        out.kind = TerminalTaskAnswer::Kind::Process;
    else if (!family.failureWord.isEmpty() && out.answer.contains(family.failureWord))
        out.kind = TerminalTaskAnswer::Kind::Failure;
    return out;
}

int HexToInt(const QString& text)
{
    // Eight digits are the most that fit in 32 bits; a longer text gives 0 instead of a truncated
    // number.
    if (text.isEmpty() || text.size() > 8)
        return 0;
    // Going through quint32 keeps the bit pattern, so "FFFFFFFF" becomes -1. The four-digit groups
    // of the counters stay within 0..65535.
    return static_cast<int>(static_cast<quint32>(text::HexToInt64Def(text, 0)));
}

std::optional<QList<LoadCounters>> ParseLoadCounters(const QString& text)
{
    // With only whole blocks of 12 accepted, the mid() calls below never get a short group and the
    // list has one, two or three entries.
    if (text.size() != 12 && text.size() != 24 && text.size() != 36)
        return std::nullopt;
    QList<LoadCounters> out;
    // "000A00070001" gives total 10, loaded 7, failed 1. A group that is not hexadecimal counts as
    // 0 and does not reject the text.
    for (qsizetype at = 0; at < text.size(); at += 12)
        out.push_back({HexToInt(text.mid(at, 4)), HexToInt(text.mid(at + 4, 4)), HexToInt(text.mid(at + 8, 4))});
    return out;
}

QString CountersText(const LoadCounters& c)
{
    // Starts with a space because it is appended directly to a log line.
    return QStringLiteral(" (Всего: %1, Успешно: %2, Неудачно: %3)").arg(c.total).arg(c.loaded).arg(c.failed);
}

std::optional<int> NumberBetweenTags(const QString& xml, const QString& open, const QString& close)
{
    const qsizetype a = xml.indexOf(open);
    if (a < 0)
        return std::nullopt;
    const qsizetype from = a + open.size();
    // The search starts behind the opening tag, so a closing tag that stands earlier is ignored.
    // An opening tag with attributes does not match "<maxCardNum>" and gives std::nullopt.
    const qsizetype b = xml.indexOf(close, from);
    if (b < 0)
        return std::nullopt;
    bool ok = false;
    const int n = xml.mid(from, b - from).trimmed().toInt(&ok);
    // A found but unreadable or too large number becomes 0, which keeps it distinct from a missing
    // tag.
    return ok ? n : 0;
}

std::optional<int> MaxCardNumber(const QString& capabilityXml)
{
    return NumberBetweenTags(capabilityXml, QStringLiteral("<maxCardNum>"), QStringLiteral("</maxCardNum>"));
}

} // namespace vessar::biometrics
