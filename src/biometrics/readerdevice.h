#pragma once
// The device object of the network fingerprint readers, reached through the provider library
// named in client.conf (readerprovider.h). One object talks to one reader at a time; every
// operation passes machine number 1. Creating it fails with ReaderError when no provider is
// installed or the provider lacks an operation, as a component that is not registered would.
// An object is used from one thread at a time (the worker that runs a load or a sync owns its own).
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QLibrary;

namespace vessar::biometrics {

class ReaderError : public std::runtime_error {
public:
    explicit ReaderError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The provider library's path from client.conf (`ReaderProvider`), resolved against the program's
// folder when relative; empty when none is configured.
QString ReaderProviderPath();
// The library, loaded (once per path for the process). Throws ReaderError.
std::shared_ptr<QLibrary> LoadReaderProvider(const QString& path);

// Largest key number a reader's 32-bit user number holds.
inline constexpr quint64 kMaxReaderUserNumber = 0xFFFFFFFFull;

class ReaderDevice {
public:
    // Backup number that deletes all of a user's enrolment data.
    static constexpr int kWholeUser = 12;
    // Data kind of "clear the reader's memory" that removes the users and their templates.
    static constexpr int kAllUserData = 5;

    struct Event {
        enum Kind { FingerFeature = 1, EnrollFinished = 2 };
        int kind = 0;
        int score = 0;   // finger feature
        int result = 0;  // enrolment finished: 0 success
        int user = 0;
        int finger = 0;
    };

    // Throws ReaderError (provider missing or incomplete).
    explicit ReaderDevice(const QString& providerPath = ReaderProviderPath());
    ~ReaderDevice();
    ReaderDevice(const ReaderDevice&) = delete;
    ReaderDevice& operator=(const ReaderDevice&) = delete;

    bool connectNet(const QString& ip, int port);
    void disconnect();
    bool isConnected() const { return m_connected; }
    void enableDevice(bool on);
    // The option's value; nothing when it cannot be read.
    std::optional<QString> getOption(const QString& name);
    bool setOption(const QString& name, const QString& value);
    void restart();
    std::optional<QString> getIp();
    bool setIp(const QString& ip);
    bool clearData(int kind);
    void setStrCardNumber(const QString& card);
    bool setUserInfo(quint32 user, const QString& name);
    void deleteEnrollData(quint32 user, int backup = kWholeUser);
    void deleteFinger(quint32 user, int finger);
    void refresh();
    void cancelOperation();
    bool startEnroll(quint32 user, int finger);
    void startIdentify();
    std::optional<QString> getTemplate(const QString& user, int finger);
    bool setTemplate(const QString& user, int finger, const QString& templ);
    std::optional<Event> pollEvent();

private:
    struct Api;
    std::shared_ptr<QLibrary> m_lib;
    std::unique_ptr<Api> m_api;
    void* m_dev = nullptr;
    bool m_connected = false;
};

} // namespace vessar::biometrics
