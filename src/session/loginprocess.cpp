/*
 * Takes an operator through login as a chain of steps: server login, database location and
 * password, a trial connection, version and clock checks, the account row, and last the shared
 * session state. Server requests and database work go through runWorker() to a pool of one thread;
 * the continuation is queued back to the object and starts the next step. start() opens the chain,
 * and each way out calls endPress(), without which further start() calls are ignored. The free
 * functions do the text, version and clock work without touching the object.
 */
#include "session/loginprocess.h"

#include "platform/crypto/crypto.h"
#include "platform/db/db.h"
#include "platform/text/cp1251.h"
#include "platform/threadhandover.h"
#include "session/clientconfig.h"
#include "platform/crypto/digests.h"
#include "session/log.h"
#include "session/sessionstate.h"
#include "session/servercommands.h"
#include "session/settings.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QTimer>

#include <limits>

using vessar::crypto::Md5DigestToHex;
using vessar::crypto::Md5OfText;

namespace vessar::session {

namespace {

// Tells a failed exchange from an error the server itself sent. The steps use it to decide on the
// closing `bye`, which is pointless when the server cannot be reached.
bool isTransportError(const QString& e)
{
    return e == QLatin1String(kNoExchangeError) || e == QLatin1String(kExchangeFailedError);
}

void errorBox(const QString& text)
{
    vessar::ui::message(text, QString::fromUtf8(kErrorCaption), vessar::ui::Icon::Critical);
}

// "3.0.11" out of any version text: its first three numbers joined by ".".
QString firstThreeNumbers(const QString& text)
{
    // The pattern is not anchored, so a prefix and a trailing build number are skipped:
    // "LI-V3.0.11.33703" gives "3.0.11". A text with fewer than three joined numbers gives an
    // empty string, which later means that the version is unknown.
    static const QRegularExpression re(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) + QLatin1Char('.') + m.captured(2) + QLatin1Char('.') + m.captured(3)
                        : QString();
}

// The connected server's engine version (when its major number is above 0) and the client
// library's version.
std::pair<QString, QString> DatabaseVersions(vessar::db::Session& db)
{
    std::pair<QString, QString> v;
    v.second = firstThreeNumbers(vessar::db::clientLibraryVersion());
    const QString engine =
        db.scalar(QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') FROM rdb$database")).toString();
    const QString server = firstThreeNumbers(engine);
    // An engine text that does not parse, or has major number 0, leaves the first field empty, and
    // checkVersions() then makes no comparison.
    if (!server.isEmpty() && server.section(QLatin1Char('.'), 0, 0).toInt() > 0)
        v.first = server;
    return v;
}

QString versionText(const ServerVersionNumbers& v)
{
    // Only the first four of the five numbers are shown: {3, 4, 0, 125, 7} reads "3.4.0 build
    // 125".
    return QStringLiteral("%1.%2.%3 build %4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

} // namespace

// Only 2 has its own wording, and any other number reads as one attempt left. afterWrongPassword()
// therefore deals with zero before it calls this.
QString WrongPasswordText(int attemptsLeft)
{
    const QString head = QStringLiteral("Имя пользователя или пароль указаны неверно!\r");
    if (attemptsLeft == 2)
        return head + QStringLiteral("У Вас осталось две попытки.");
    return head + QStringLiteral("У Вас осталась одна попытка.");
}

// ---- Saved login -------------------------------------------------------------------------------

QString EncryptSavedLogin(const QString& keyString, const QString& login, const QString& password)
{
    QString text = login + QLatin1Char(':') + password;
    // Pads short texts to 30 characters, counted before the UTF-8 conversion: "op1:secret" has 10
    // characters and gets 20 spaces. DecryptSavedLogin() strips them again.
    while (text.size() < 30)
        text += QLatin1Char(' ');
    // Only this workstation reads it back, so the text keeps every character as typed (UTF-8).
    return vessar::crypto::encryptToBase64(keyString.toUtf8(), text.toUtf8());
}

// Reverses EncryptSavedLogin() with the same key. A blank setting and a text that does not decrypt
// both give nullopt, so the caller sees no difference between them.
std::optional<SavedLogin> DecryptSavedLogin(const QString& keyString, const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    QByteArray plain;
    if (!vessar::crypto::decryptFromBase64(keyString.toUtf8(), stored.trimmed(), &plain))
        return std::nullopt;
    QString text = QString::fromUtf8(plain);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    // The first colon is the separator, so a password may contain colons: "op1:a:b" gives login
    // "op1" and password "a:b". Without a colon the whole text is taken as the login, with an
    // empty password.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return SavedLogin{text, QString()};
    return SavedLogin{text.left(colon), text.mid(colon + 1)};
}

// ---- Database hand-over -----------------------------------------------------------------------

QString DatabasePasswordFrom(const QString& answer, const QString& defaultPassword, const QString& keyString)
{
    // An empty answer, or one equal to the default, means the default password and is not
    // decrypted. Anything else is taken as Base64 cipher text, with both the key and the plain
    // text in code page 1251, unlike the saved login, which uses UTF-8.
    if (answer.isEmpty() || answer == defaultPassword)
        return defaultPassword;
    QByteArray plain;
    if (!vessar::crypto::decryptFromBase64(vessar::text::toCp1251(keyString), answer, &plain))
        return QString(); // not a password at all: the connection will be refused
    return vessar::text::fromCp1251(plain);
}

DatabaseLocation DatabaseLocationFrom(const QString& host, const QString& folder)
{
    DatabaseLocation d;
    d.location = host + QLatin1Char(':') + folder;
    // Forward slashes are used only when the folder has "/" and no "\"; a mixed path, or one with
    // neither, gets the backslash. For host "srv", "/var/db" gives "srv:/var/db/CBASE.FDB" and
    // "C:\Base" gives "srv:C:\Base\CBASE.FDB".
    d.slash = folder.contains(QLatin1Char('/')) && !folder.contains(QLatin1Char('\\'));
    d.mainFile = d.location + (d.slash ? QStringLiteral("/CBASE.FDB") : QStringLiteral("\\CBASE.FDB"));
    return d;
}

// ---- Server version -----------------------------------------------------------------------------

std::optional<ServerVersionNumbers> ParseServerVersion(const QString& answer)
{
    if (answer == QLatin1String("error"))
        return std::nullopt;
    // Exactly five fields are required, otherwise the version is unknown. Within five, a field
    // that is no number or exceeds 65535 becomes 0 and the rest are kept: "3.4.x.125.7" gives {3,
    // 4, 0, 125, 7}.
    const QStringList parts = answer.split(QLatin1Char('.'));
    if (parts.size() != 5)
        return std::nullopt;
    ServerVersionNumbers v{};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        const uint n = parts[i].trimmed().toUInt(&ok);
        v[i] = (ok && n <= std::numeric_limits<quint16>::max()) ? static_cast<quint16>(n) : 0;
    }
    return v;
}

bool ServerVersionTooOld(const ServerVersionNumbers& v)
{
    // Major number 0 stands for an unknown version, as onFirmware() sets it before asking, and is
    // not refused.
    if (v[0] == 0)
        return false;
    // The first number that differs from the minimum decides, so a later one counts only when
    // those before it are equal. Against a minimum of 3.2.5, for example, 4.0.0 passes, while
    // 3.1.9 and 3.2.4 are too old. The fourth and fifth numbers are not compared.
    if (v[0] != kMinServerVersion[0])
        return v[0] < kMinServerVersion[0];
    if (v[1] != kMinServerVersion[1])
        return v[1] < kMinServerVersion[1];
    return v[2] < kMinServerVersion[2];
}

QString ServerVersionRefusalText(const ServerVersionNumbers& v)
{
    return QStringLiteral("Недопустимая версия сервера Вессар!\r\nТекущая версия сервера Вессар: ") + versionText(v)
        + QStringLiteral("\r\n") + QStringLiteral("Минимально допустимая версия сервера Вессар: ")
        + versionText(kMinServerVersion);
}

QString LibraryMismatchText(const QString& serverVersion, const QString& libraryVersion)
{
    return QStringLiteral("Используются различные версии сервера БД и библиотеки fbclient.dll.\r\n"
                          "Возможна некорректная работа приложения.\r\nВерсия сервера БД: ")
        + serverVersion + QStringLiteral("\r\n") + QStringLiteral("Версия библиотеки fbclient.dll: ") + libraryVersion
        + QStringLiteral("\r\n\r\n") + QStringLiteral("Продолжить запуск приложения?");
}

QString CountdownCaption(int secondsLeft)
{
    return QStringLiteral("ВНИМАНИЕ! (") + QString::number(secondsLeft) + QLatin1Char(')');
}

// ---- Server clock -------------------------------------------------------------------------------

namespace {
// Minutes in a year of 365 days, a month of 31 days and a day. The count is a fixed-size encoding,
// not elapsed time, so differences between two counts are not real durations.
constexpr qint64 kYear = 525600, kMonth = 44640, kDay = 1440;
}

// Packs a time into one number using the two-digit year, with month and day counted from 1. For
// example, 30 November 2024 10:15 gives 24 * 525600 + 11 * 44640 + 30 * 1440 + 615 = 13149255.
// Seconds are dropped.
qint64 ClockMinutes(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return (d.year() % 100) * kYear + d.month() * kMonth + d.day() * kDay + h.hour() * 60 + h.minute();
}

// Reverses ClockMinutes() by trying years and months and keeping the valid date closest to `near`.
// The hint is needed because the count lacks the century and can repeat: 25 December 2024 and 1
// January 2025, both at 00:00, give 13186080. Returns nullopt for a negative count or when no
// candidate is a real date.
std::optional<QDateTime> DecodeClockMinutes(qint64 minutes, const QDateTime& near)
{
    if (minutes < 0)
        return std::nullopt;
    std::optional<QDateTime> best;
    qint64 bestDistance = 0;
    const qint64 yy0 = minutes / kYear;
    // Months 11 and 12 may spill over into the next year's count, so the year before is tried too.
    for (qint64 yy = yy0; yy >= yy0 - 1 && yy >= 0; --yy) {
        for (int mo = 1; mo <= 12; ++mo) {
            const qint64 rest = minutes - yy * kYear - mo * kMonth;
            // What remains must be day 1 to 31 plus a time of day. That window is exactly one
            // kMonth wide, so at most one month fits for each year tried. For 13149255, year 25
            // leaves 9255 and no month fits; year 24 with month 11 leaves 43815, which is day 30
            // at 10:15.
            if (rest < kDay || rest >= 32 * kDay)
                continue;
            const int d = static_cast<int>(rest / kDay);
            const int h = static_cast<int>(rest % kDay / 60);
            const int mi = static_cast<int>(rest % 60);
            QList<int> years;
            // A value below 100 is a two-digit year and is tried in the century of `near` and in
            // those on either side, so that a turn of the century still finds the nearest date.
            // From 100 on it is taken as the full year.
            if (yy < 100) {
                const int century = near.date().year() / 100 * 100;
                years = {century - 100 + int(yy), century + int(yy), century + 100 + int(yy)};
            } else {
                years = {int(yy)};
            }
            for (int year : years) {
                // The encoding gives every month 31 days, so a remainder can name a date such as
                // 31 April, which is skipped here.
                const QDate date(year, mo, d);
                if (!date.isValid())
                    continue;
                const QDateTime t(date, QTime(h, mi), near.timeZone());
                const qint64 distance = std::abs(t.secsTo(near));
                if (!best || distance < bestDistance) {
                    best = t;
                    bestDistance = distance;
                }
            }
        }
    }
    return best;
}

ClockCheck CheckServerClock(const QString& answer, const QDateTime& localNow)
{
    const QString a = answer.trimmed();
    if (a.isEmpty())
        return ClockCheck::Ok;
    bool ok = false;
    const qint64 minutes = a.toLongLong(&ok);
    if (!ok)
        return ClockCheck::Invalid;
    QDateTime local = localNow;
    // The server's count has whole minutes only, so the local seconds are cut off too; otherwise
    // they would add up to 59 seconds to the difference.
    local.setTime(QTime(local.time().hour(), local.time().minute()));
    const auto server = DecodeClockMinutes(minutes, local);
    if (!server)
        return ClockCheck::Invalid;
    // Only a local clock ahead of the server by more than 120 seconds gives a warning. With the
    // server at 12:00, local 12:02 is exactly 120 and passes, while 12:03 gives 180 and warns.
    return server->secsTo(local) > 120 ? ClockCheck::Warn : ClockCheck::Ok;
}

// ---- The login sequence -------------------------------------------------------------------------

LoginProcess::LoginProcess(QObject* parent) : QObject(parent)
{
    // One thread makes the steps run in the order they were queued, so no two of them use m_db at
    // the same time.
    m_pool.setMaxThreadCount(1);
}

LoginProcess::~LoginProcess()
{
    // The wait comes first because a running step may still be using m_db. Destruction can
    // therefore take as long as the request or query under way.
    m_pool.waitForDone();
    if (m_db)
        m_db->close();
}

bool LoginProcess::databaseOpen() const
{
    return m_db && m_db->isOpen();
}

// Runs `work` on the pool thread, then `then` on this object's thread with the returned text. By
// convention an empty text is success and anything else is the error.
void LoginProcess::runWorker(std::function<QString()> work, std::function<void(const QString&)> then)
{
    // The destructor waits for the worker, and a call queued for a destroyed object is dropped.
    m_pool.start(vessar::platform::HandedOver([this, work = std::move(work), then = std::move(then)]() {
        QString result;
        try {
            result = work();
        } catch (const std::exception& e) {
            // Nothing may leave the worker (it would end the program): the step ends with the
            // exception's text as its error.
            qCWarning(lcSession) << "login step failed:" << e.what();
            result = QString::fromUtf8(e.what());
            // An exception without a text would otherwise look like success, since an empty result
            // means no error.
            if (result.isEmpty())
                result = QStringLiteral("?");
        }
        vessar::platform::RunQueuedOn(this, [then, result]() { then(result); });
    }));
}

void LoginProcess::send(const QString& json, Next next)
{
    // Both closures share the reply: the worker fills it and the continuation reads it afterwards,
    // so it must outlive this call. Host and port are copied here so that the worker does not read
    // m_in.
    auto reply = std::make_shared<jsonansw>();
    const QString host = m_in.host;
    const quint16 port = vessar::session::state().serverPort();
    runWorker(
        [host, port, json, reply]() {
            jsonrequest(host, port, json, *reply);
            return QString();
        },
        [this, reply, next](const QString&) { (this->*next)(*reply); });
}

// The access key is read at the time of the call, so it must already be in the session state, as
// onLogin() sees to.
void LoginProcess::sendSimple(const QString& command, Next next)
{
    send(MakeJsonObjectText({{QStringLiteral("command"), command},
                             {QStringLiteral("accesskey"), vessar::session::state().serverAccessKey()}}),
         next);
}

void LoginProcess::start(const LoginInput& input)
{
    // A second call while a login is under way is ignored; m_running stays true until endPress().
    // The attempt counter is not reset here, so wrong passwords add up over successive calls.
    if (m_running)
        return;
    m_running = true;
    m_in = input;
    m_sessionOpen = false;
    m_lastIbError.clear();
    m_lastIbCode.clear();
    vessar::session::state().setServerAccessKey(QString());
    emit statusChanged(QString::fromUtf8(kStatusConnectServer));
    // The hash is kept for the whole chain: it goes to the server here, is compared with the
    // account row in checkAccount(), and ends up in the operator credentials.
    m_passHash = Md5DigestToHex(Md5OfText(m_in.password));
    QString ident = vessar::session::state().clientIdent().isEmpty() ? clientConfig().clientIdent : vessar::session::state().clientIdent();
    QString version = m_in.clientVersion;
    version.replace(QStringLiteral("сборка"), QStringLiteral("build"));
    send(MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("login")},
                             {QStringLiteral("user"), m_in.login},
                             {QStringLiteral("password"), m_passHash},
                             {QStringLiteral("client"), ident},
                             {QStringLiteral("uniqueid"), vessar::session::state().sessionUniqueId()},
                             {QStringLiteral("clientversion"), version}}),
         &LoginProcess::onLogin);
}

void LoginProcess::endPress()
{
    m_running = false;
}

// Common clean-up for the failing ends: closes the trial connection, says `bye` if asked to and a
// session is open, then clears the key and runs `then`. The key is copied beforehand because the
// worker needs it for `bye`. The database is closed on the worker, where it was opened.
void LoginProcess::abandon(bool sayBye, std::function<void()> then)
{
    const bool bye = sayBye && m_sessionOpen;
    const QString host = m_in.host;
    const quint16 port = vessar::session::state().serverPort();
    const QString key = vessar::session::state().serverAccessKey();
    runWorker(
        [this, bye, host, port, key]() {
            if (m_db) {
                m_db->close();
                m_db.reset();
            }
            if (bye) {
                jsonansw ignored;
                jsonrequest(host, port,
                            MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("bye")},
                                                {QStringLiteral("accesskey"), key}}),
                            ignored);
            }
            return QString();
        },
        [this, then](const QString&) {
            m_sessionOpen = false;
            vessar::session::state().setServerAccessKey(QString());
            then();
        });
}

void LoginProcess::stopWithError(const QString& text, bool sayBye)
{
    abandon(sayBye, [this, text]() {
        // m_running is cleared before the signal so that a handler may call start() again at once.
        endPress();
        emit stopped(LoginStop::ServerError);
        errorBox(text);
    });
}

void LoginProcess::terminateWith(const QString& text, bool sayBye)
{
    abandon(sayBye, [this, text]() {
        // An empty text ends without a box, as when the operator has just answered No to the
        // version question. Otherwise the box comes before the signal, so the reason is shown
        // before anything reacts to the end.
        if (!text.isEmpty())
            errorBox(text);
        endPress();
        emit terminated();
    });
}

void LoginProcess::terminatePlain(const QString& text)
{
    abandon(true, [this, text]() {
        vessar::ui::message(text, QString(), vessar::ui::Icon::None);
        endPress();
        emit terminated();
    });
}

// Step 5.
void LoginProcess::onLogin(const jsonansw& a)
{
    if (!a.error.isEmpty()) {
        // No session is open yet at this step, so none of these ends asks for a `bye`.
        if (isTransportError(a.error))
            stopWithError(QString::fromUtf8(kNoServerText), false);
        else if (a.error == QLatin1String("monopoly"))
            stopWithError(QString::fromUtf8(kMonopolyText), false);
        else if (a.error == QLatin1String("monopoly2"))
            stopWithError(QString::fromUtf8(kMonopoly2Text), false);
        else if (a.error == QLatin1String("unknown command #1002")) {
            // Only a wrong login or password uses up an attempt.
            --m_attempts;
            // The chain stays marked as running during the delay, so start() is ignored until
            // afterWrongPassword() has run. With this object as the timer's context, the call is
            // dropped if the object is destroyed first.
            QTimer::singleShot(m_timing.wrongPasswordDelayMs, this, &LoginProcess::afterWrongPassword);
        } else {
            stopWithError(a.error, false);
        }
        return;
    }
    // Step 6.
    vessar::session::state().setServerAccessKey(a.answer);
    // From here on abandon() can send `bye`. The key had to be stored before sendSimple() below,
    // which reads it from the session state.
    m_sessionOpen = true;
    emit statusChanged(QString::fromUtf8(kStatusConnectDatabase));
    sendSimple(QStringLiteral("getdb"), &LoginProcess::onGetDb);
}

void LoginProcess::afterWrongPassword()
{
    if (m_attempts <= 0) {
        errorBox(QString::fromUtf8(kWrongPasswordLastText));
        endPress();
        emit terminated();
        return;
    }
    emit statusChanged(WrongPasswordText(m_attempts));
    endPress();
    emit stopped(LoginStop::WrongPassword);
}

// Step 7.
void LoginProcess::onGetDb(const jsonansw& a)
{
    if (!a.error.isEmpty()) {
        stopWithError(a.error, !isTransportError(a.error));
        return;
    }
    const DatabaseLocation loc = DatabaseLocationFrom(m_in.host, a.answer);
    // onGetDbPass() reads both values back from the session state to build the connection
    // parameters.
    vessar::session::state().setDbLocation(loc.location);
    vessar::session::state().setDbPathSlash(loc.slash);
    sendSimple(QStringLiteral("getdbpass"), &LoginProcess::onGetDbPass);
}

// Steps 8 and 9.
void LoginProcess::onGetDbPass(const jsonansw& a)
{
    if (!a.error.isEmpty()) {
        stopWithError(a.error, !isTransportError(a.error));
        return;
    }
    const ClientConfig& cfg = clientConfig();
    vessar::session::state().setDbPassword(DatabasePasswordFrom(a.answer, cfg.defaultDbPassword, cfg.dbPassKey));
    vessar::db::ConnectionParams p;
    p.location = vessar::session::state().dbLocation();
    p.file = QStringLiteral("CBASE.FDB");
    p.slash = vessar::session::state().dbPathSlash();
    p.user = QStringLiteral("SYSDBA");
    p.password = vessar::session::state().dbPassword();
    runWorker(
        [this, p]() {
            auto db = std::make_unique<vessar::db::Session>();
            try {
                db->open(p);
            } catch (const vessar::db::DbError& e) {
                if (m_lastIbError.isEmpty())
                    m_lastIbError = e.message();
                // The first entry of the status vector is the reported code; the SQL code stands
                // in when the vector is empty.
                m_lastIbCode = QString::number(e.status().empty() ? long(e.sqlcode()) : e.status().front());
                return m_lastIbError.isEmpty() ? QStringLiteral("?") : m_lastIbError;
            } catch (const std::exception& e) {
                m_lastIbError = QString::fromUtf8(e.what());
                return m_lastIbError;
            }
            // m_db takes the session only after it has opened, so a failed attempt leaves m_db
            // empty and abandon() has nothing to close.
            m_db = std::move(db);
            return QString();
        },
        [this](const QString& error) { onConnected(error); });
}

void LoginProcess::onConnected(const QString& error)
{
    if (!error.isEmpty()) {
        terminateWith(QStringLiteral("Невозможно соединиться с базой данных. Приложение будет закрыто.\rКод ошибки: ")
                      + m_lastIbCode + QStringLiteral("\r") + QStringLiteral("Причина ошибки: ") + m_lastIbError);
        return;
    }
    // Step 10: the database server against the client library; any failure here is ignored.
    auto versions = std::make_shared<std::pair<QString, QString>>();
    // readVersions, when set, replaces the real query. If either one throws, the shared pair stays
    // empty and checkVersions() goes on without comparing.
    std::function<std::pair<QString, QString>(vessar::db::Session&)> read = DatabaseVersions;
    if (readVersions)
        read = readVersions;
    runWorker(
        [this, versions, read]() {
            try {
                *versions = read(*m_db);
            } catch (const std::exception& e) {
                // Unknown versions are not compared: the login goes on.
                qCWarning(lcSession) << "database versions not read:" << e.what();
            } catch (...) {
                // Same; on the worker an escaping exception would end the program.
                qCWarning(lcSession) << "database versions not read: unknown exception";
            }
            return QString();
        },
        [this, versions](const QString&) { checkVersions(versions->first, versions->second); });
}

void LoginProcess::checkVersions(const QString& serverVersion, const QString& libraryVersion)
{
    // Asks only when both versions are known and differ, for example server "3.0.11" against
    // library "3.0.10". Any answer but Yes ends the program's login for good, without a further
    // message.
    if (!serverVersion.isEmpty() && !libraryVersion.isEmpty() && serverVersion != libraryVersion) {
        const QString text = LibraryMismatchText(serverVersion, libraryVersion);
        // Without the window's counting box the question is asked once, without a count-down.
        const vessar::ui::Button b =
            askWithCountdown ? askWithCountdown(text)
                             : vessar::ui::message(text, CountdownCaption(m_timing.countdownSeconds),
                                                   vessar::ui::Icon::Warning,
                                                   {vessar::ui::Button::Yes, vessar::ui::Button::No},
                                                   vessar::ui::Button::Yes);
        if (b != vessar::ui::Button::Yes) {
            terminateWith(QString());
            return;
        }
    }
    // Step 11.
    emit statusChanged(QString::fromUtf8(kStatusCheckServer));
    sendSimple(QStringLiteral("firmware"), &LoginProcess::onFirmware);
}

void LoginProcess::onFirmware(const jsonansw& a)
{
    if (!a.error.isEmpty()) {
        terminateWith(a.error, !isTransportError(a.error));
        return;
    }
    // Only the exact answer "yes" stops the login; any other answer lets it go on.
    if (a.answer == QLatin1String("yes")) {
        stopWithError(QString::fromUtf8(kFirmwareUpdateText));
        return;
    }
    // Step 12.
    vessar::session::state().setServerVersion({0, 0, 0, 0, 0});
    sendSimple(QStringLiteral("getserverversion"), &LoginProcess::onServerVersion);
}

void LoginProcess::onServerVersion(const jsonansw& a)
{
    if (!a.error.isEmpty()) {
        stopWithError(a.error, !isTransportError(a.error));
        return;
    }
    // An answer that cannot be parsed leaves the zeros that onFirmware() stored, so no version
    // from an earlier login is compared by mistake.
    if (const auto v = ParseServerVersion(a.answer))
        vessar::session::state().setServerVersion(*v);
    // Step 13.
    if (ServerVersionTooOld(vessar::session::state().serverVersion())) {
        terminatePlain(ServerVersionRefusalText(vessar::session::state().serverVersion()));
        return;
    }
    // Step 14.
    sendSimple(QStringLiteral("gettime"), &LoginProcess::onTime);
}

void LoginProcess::onTime(const jsonansw& a)
{
    if (!a.error.isEmpty()) {
        stopWithError(a.error, !isTransportError(a.error));
        return;
    }
    // An unreadable time ends the attempt, while a clock difference only shows a warning and the
    // login goes on.
    switch (CheckServerClock(a.answer, now())) {
    case ClockCheck::Invalid:
        stopWithError(QString::fromUtf8(kBadClockAnswerText));
        return;
    case ClockCheck::Warn:
        vessar::ui::message(QString::fromUtf8(kClockWarningText), QString::fromUtf8(kClockWarningCaption),
                            vessar::ui::Icon::Warning);
        break;
    case ClockCheck::Ok:
        break;
    }
    // Step 15: the saved login. A failed write costs only the convenience; the server list is
    // written to the same file below and reports a file that cannot be written.
    try {
        // With saving switched off, an earlier saved login is erased, but the settings are written
        // only if there is something to erase.
        if (m_in.saveLogin) {
            vessar::session::Settings::setText(vessar::session::SettingKey::SavedLogin,
                                               EncryptSavedLogin(clientConfig().loginKey, m_in.login, m_in.password));
        } else if (!vessar::session::Settings::text(vessar::session::SettingKey::SavedLogin).isEmpty()) {
            vessar::session::Settings::setText(vessar::session::SettingKey::SavedLogin, QString());
        }
    } catch (const vessar::text::IniWriteError& e) {
        qCWarning(lcSession) << "saved login not written:" << e.what();
    }
    checkAccount();
}

// Step 16.
void LoginProcess::checkAccount()
{
    struct Account {
        bool found = false;
        int type = 0;
        QString set, set2, set3;
    };
    // The worker fills this record and the continuation reads it; shared ownership keeps it alive
    // across the two threads.
    auto acc = std::make_shared<Account>();
    const QString login = m_in.login;
    const QString hash = m_passHash;
    runWorker(
        [this, acc, login, hash]() {
            try {
                // The login is compared without regard to case. UPPER is applied to the stored
                // hash but not to the parameter, so m_passHash has to use upper-case hex letters
                // to match. An account of type 5 or above is not found, and only the first row is
                // read.
                const vessar::db::Result r = m_db->query(
                    QStringLiteral("SELECT u_type, u_set, u_set2, u_set3 FROM fb_uzp "
                                   "WHERE UPPER(u_login) = UPPER(:login) AND UPPER(u_pass) = :pass AND u_type < 5"),
                    {{QStringLiteral("login"), login}, {QStringLiteral("pass"), hash}});
                if (!r.isEmpty()) {
                    acc->found = true;
                    acc->type = r.value(0, 0).toInt();
                    acc->set = r.value(0, 1).toString();
                    acc->set2 = r.value(0, 2).toString();
                    acc->set3 = r.value(0, 3).toString();
                }
            } catch (const vessar::db::DbError& e) {
                return e.message().isEmpty() ? QStringLiteral("?") : e.message();
            }
            return QString();
        },
        [this, acc](const QString& error) {
            if (!error.isEmpty()) {
                stopWithError(error);
                return;
            }
            // A query that worked but found no account terminates the login, whereas a database
            // error above only stops this attempt.
            if (!acc->found) {
                terminateWith(QString::fromUtf8(kAuthFailedText));
                return;
            }
            finishLogin(acc->type, acc->set, acc->set2, acc->set3);
        });
}

// Steps 17 to 19.
void LoginProcess::finishLogin(int type, const QString& set, const QString& set2, const QString& set3)
{
    // These are the credentials that KeepAliveThread::relogin() sends when the server no longer
    // knows the access key.
    vessar::session::state().setOperatorCredentials(m_in.login, m_passHash);
    vessar::session::state().setOperatorType(static_cast<quint16>(type));
    vessar::session::state().setOperatorSet(set);
    vessar::session::state().setOperatorSet2(set2);
    vessar::session::state().setOperatorSet3(set3);
    vessar::session::state().setServerHost(m_in.host);
    try {
        vessar::session::Settings::rememberServerHost(m_in.host);
    } catch (const vessar::text::IniWriteError&) {
        terminateWith(QString::fromUtf8(kSettingsWriteFailedText));
        return;
    }
    runWorker(
        [this]() {
            // The connection served only the login steps and is closed on the worker before
            // success is reported. No `bye` is sent: the server session and its access key stay in
            // use after the login.
            if (m_db) {
                m_db->close();
                m_db.reset();
            }
            return QString();
        },
        [this](const QString&) {
            endPress();
            emit succeeded();
        });
}

} // namespace vessar::session
