#pragma once
// The login sequence of the login window without its widgets: the server commands login, getdb,
// getdbpass, firmware, getserverversion, gettime (and bye on refusals), the check connection to
// the main database, the version and clock checks, the saved login and the session state.
//
// LoginProcess runs one press of "ОК" as a chain of steps on the UI thread; every request and
// every database call runs on a worker thread of its own, so the window never freezes. Waits are
// timers (the pause after a wrong password, the count-down of the version question); their
// durations can be shortened by tests.
#include "platform/dialogs/messages.h"
#include "session/sessionstate.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vessar::db { class Session; }

namespace vessar::session {

struct jsonansw;

// ---- Texts ----------------------------------------------------------------------------------

inline constexpr char kStatusConnectServer[] = "Подключение к серверу";
inline constexpr char kStatusConnectDatabase[] = "Подключение к базе данных";
inline constexpr char kStatusCheckServer[] = "Проверка статуса сервера";
inline constexpr char kErrorCaption[] = "Ошибка";
inline constexpr char kNoServerText[] = "Невозможно подключится к серверу.";
inline constexpr char kMonopolyText[] = "К серверу подключен пользователь с правами \"администратор\".";
inline constexpr char kMonopoly2Text[] =
    "Подключение к серверу с правами \"администратор\" возможно только в монопольном режиме.";
inline constexpr char kWrongPasswordLastText[] = "Имя пользователя или пароль указаны неверно!\rПриложение будет закрыто.";
inline constexpr char kFirmwareUpdateText[] = "Идет обновление микропрограммы.\rПопробуйте позже.";
inline constexpr char kClockWarningText[] = "Внимание! Разница во времени сервера и данного компьютера больше 2-x минут.";
inline constexpr char kClockWarningCaption[] = "Внимание!";
inline constexpr char kBadClockAnswerText[] =
    "Сервер сообщил время в неверном виде. Проверка времени невозможна, попробуйте войти ещё раз.";
inline constexpr char kAuthFailedText[] = "Ошибка авторизации\rПриложение будет закрыто.";
inline constexpr char kSettingsWriteFailedText[] = "Ошибка доступа к файлу settings.ini\rПриложение будет закрыто.";
inline constexpr char kScreenTooSmallText[] = "Минимально допустимое разрешение экрана 1024x768 пикселей\rПриложение будет закрыто!";
inline constexpr char kNoClientLibraryText[] = "Библиотека fbclient.dll не найдена. Приложение будет закрыто!";

// The status line after a wrong login or password with `attemptsLeft` (2 or 1) attempts left.
QString WrongPasswordText(int attemptsLeft);

// ---- Saved login ([server] autologin) -----------------------------------------------------------

// login ":" password padded with spaces to at least 30 characters, encrypted under the saved-login
// key string (cp1251 bytes), Base64.
QString EncryptSavedLogin(const QString& keyString, const QString& login, const QString& password);

struct SavedLogin {
    QString login;    // the text before the first ":"
    QString password; // everything after it (may itself hold ":")
};
// The stored text decrypted, trailing spaces cut and split at the first ":". Nothing for an empty
// text or one that is not Base64.
std::optional<SavedLogin> DecryptSavedLogin(const QString& keyString, const QString& stored);

// ---- Database hand-over ---------------------------------------------------------------------

// The database password from the answer of getdbpass: empty -> the default; equal to the default
// -> unchanged; anything else decrypted under the database-password key string.
QString DatabasePasswordFrom(const QString& answer, const QString& defaultPassword, const QString& keyString);

struct DatabaseLocation {
    QString location; // host ":" folder
    bool slash;       // the folder is written with "/" and no backslash
    QString mainFile; // location + "/CBASE.FDB" or location + "\CBASE.FDB"
};
DatabaseLocation DatabaseLocationFrom(const QString& host, const QString& folder);

// ---- Server version ----------------------------------------------------------------------------

inline constexpr ServerVersionNumbers kMinServerVersion{3, 2, 43, 82, 0}; // the build (82) is only shown

// The five numbers of a getserverversion answer; nothing unless it has exactly five parts
// ("error" included). An unreadable part counts as 0.
std::optional<ServerVersionNumbers> ParseServerVersion(const QString& answer);
// Below 3.2.43 (the fourth and fifth numbers are not compared); a first number 0 is never too old.
bool ServerVersionTooOld(const ServerVersionNumbers& v);
QString ServerVersionRefusalText(const ServerVersionNumbers& v);

// The question when the database server and the client library differ.
QString LibraryMismatchText(const QString& serverVersion, const QString& libraryVersion);
QString CountdownCaption(int secondsLeft);

// ---- Server clock ----------------------------------------------------------------------------

// The server's count of a moment: yy * 525600 + mo * 44640 + d * 1440 + h * 60 + mi (two-digit year).
qint64 ClockMinutes(const QDateTime& t);
// The moment a server count stands for that lies nearest to `near` (the count is not unique: late
// December of one year and early January of the next can share a count). Nothing when no date
// gives that count.
std::optional<QDateTime> DecodeClockMinutes(qint64 minutes, const QDateTime& near);

enum class ClockCheck { Ok, Warn, Invalid };
// Empty answer: Ok. Not a count of a real moment: Invalid. Warn when the workstation's clock
// (to the minute) runs more than 2 minutes ahead of the server's.
ClockCheck CheckServerClock(const QString& answer, const QDateTime& localNow);

// ---- The login sequence ------------------------------------------------------------------------

struct LoginTiming {
    int wrongPasswordDelayMs = 2000;
    int countdownSeconds = 20;
    int countdownFirstTickMs = 100;
    int countdownTickMs = 1000;
};

struct LoginInput {
    QString host;          // the server field
    QString login;
    QString password;
    bool saveLogin = false;  // checkbox1
    QString clientVersion;   // the text of Label5
};

// How a press that did not end the window left it.
enum class LoginStop {
    ServerError,   // an error box was shown: enable everything, focus the server field
    WrongPassword, // empty login and password, enable everything, focus the login field
};

class LoginProcess : public QObject {
    Q_OBJECT
public:
    explicit LoginProcess(QObject* parent = nullptr);
    ~LoginProcess() override; // waits for a request still running

    void setTiming(const LoginTiming& t) { m_timing = t; }
    const LoginTiming& timing() const { return m_timing; }
    // Wrong passwords still allowed before the program ends (3 at the start).
    int attemptsLeft() const { return m_attempts; }
    bool running() const { return m_running; }
    // The database session of the running press (open from the connect to the end of the press).
    bool databaseOpen() const;

    // Steps 4 to 19 of one press of "ОК". Ignored while a press runs.
    void start(const LoginInput& input);

    // The clock of the clock check (tests move it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The versions compared before the login goes on: {database server, client library}, each
    // "major.minor.release" or empty when unknown. Runs on the worker with the open connection;
    // by default the connected server's engine version and the loaded client library's version.
    std::function<std::pair<QString, QString>(vessar::db::Session&)> readVersions;
    // Asks the question about differing versions in a Yes/No box whose caption counts down from
    // timing().countdownSeconds (Button::None when the count ran out); the login window installs
    // its box here.
    std::function<vessar::ui::Button(const QString& text)> askWithCountdown;

signals:
    void statusChanged(const QString& text);
    // The press ended and the window stays open.
    void stopped(LoginStop how);
    // The login succeeded: the session state is filled; end the window with OK.
    void succeeded();
    // The program must end (the message has been shown).
    void terminated();

private:
    using Next = void (LoginProcess::*)(const jsonansw&);
    void send(const QString& json, Next next);
    void sendSimple(const QString& command, Next next);
    // Runs work on the worker; then on the UI thread. work returns an error text (empty: fine).
    void runWorker(std::function<QString()> work, std::function<void(const QString&)> then);

    void onLogin(const jsonansw& a);
    void afterWrongPassword();
    void onGetDb(const jsonansw& a);
    void onGetDbPass(const jsonansw& a);
    void onConnected(const QString& error);
    void checkVersions(const QString& serverVersion, const QString& libraryVersion);
    void onFirmware(const jsonansw& a);
    void onServerVersion(const jsonansw& a);
    void onTime(const jsonansw& a);
    void checkAccount();
    void finishLogin(int type, const QString& set, const QString& set2, const QString& set3);

    // Closes the database and ends the server session (bye; its failure ignored), then runs then.
    void abandon(bool sayBye, std::function<void()> then);
    // The error box of the window (the window stays open); the press is abandoned first.
    void stopWithError(const QString& text, bool sayBye = true);
    // Shows the text (caption "Ошибка", error icon) and ends the program; abandoned first.
    void terminateWith(const QString& text, bool sayBye = true);
    void terminatePlain(const QString& text);
    void endPress();

    LoginTiming m_timing;
    LoginInput m_in;
    int m_attempts = 3;
    bool m_running = false;
    bool m_sessionOpen = false; // the server gave us an access key in this press
    QString m_passHash;
    QString m_lastIbError;
    QString m_lastIbCode;
    std::unique_ptr<vessar::db::Session> m_db;
    QThreadPool m_pool;
};

} // namespace vessar::session
