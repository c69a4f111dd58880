/*
 * Gives C++ callers a fingerprint reader through a provider library with a C interface. The
 * constructor loads the library, resolves the functions into the Api table and creates the device
 * handle m_dev, which the methods then pass to the table's functions. Texts cross the border as
 * UTF-8, and integer results become bool or optional. m_connected remembers an open link, so that
 * a new connection and the destructor close it first. Devices with the same provider path share
 * one library object while any of them holds it.
 */
#include "biometrics/readerdevice.h"

#include "biometrics/log.h"
#include "biometrics/readerprovider.h"
#include "session/clientconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <functional>

namespace vessar::biometrics {

// The message is kept twice: as UTF-8 for what() and as the QString for display.
ReaderError::ReaderError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

// A relative path is taken from the program's folder, not the working directory: "vrd/reader"
// under "/opt/app" gives "/opt/app/vrd/reader". An empty setting stays empty, and
// LoadReaderProvider reports it.
QString ReaderProviderPath()
{
    const QString p = vessar::session::clientConfig().readerProvider.trimmed();
    if (p.isEmpty() || QDir::isAbsolutePath(p))
        return p;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + p;
}

std::shared_ptr<QLibrary> LoadReaderProvider(const QString& path)
{
    if (path.isEmpty())
        throw ReaderError(QStringLiteral("не указана библиотека считывателей (ReaderProvider)"));
    static QMutex mutex;
    // Weak references let the devices decide how long a QLibrary object lives. After the last
    // holder is gone, lock() gives null and the next call creates a new object and overwrites the
    // entry.
    static QHash<QString, std::weak_ptr<QLibrary>> loaded;
    // Held over both the lookup and the insertion, so two threads cannot load the same path side
    // by side.
    QMutexLocker lock(&mutex);
    if (auto lib = loaded.value(path).lock())
        return lib;
    auto lib = std::make_shared<QLibrary>(path);
    // A failed load is not stored, so a later call tries again.
    if (!lib->load()) {
        qCWarning(lcBiometrics) << "reader provider not loaded:" << lib->errorString();
        throw ReaderError(lib->errorString());
    }
    loaded.insert(path, lib);
    return lib;
}

namespace {

// The cast checks nothing, so F has to match the signature the library exports under that name. A
// missing function throws, which is why the methods call the table without null checks.
template <class F>
F providerEntry(QLibrary& lib, const char* name)
{
    auto f = reinterpret_cast<F>(lib.resolve(name));
    if (!f)
        throw ReaderError(QStringLiteral("в библиотеке считывателей нет ") + QLatin1String(name));
    return f;
}

// Returns the text even when the call reports failure with 0; callers look at *ok and drop it
// then.
QString readBuffered(const std::function<int(char*, int)>& read, bool* ok)
{
    // Zero-filled, so a call that writes nothing leaves an empty string. The size passed on counts
    // the terminating zero as well.
    char buf[16384] = {};
    *ok = read(buf, sizeof buf) != 0;
    return QString::fromUtf8(buf);
}

} // namespace

// Filled by position in the constructor, so the order here has to match the order there. Swapping
// two members of the same type would still compile and call the wrong function.
struct ReaderDevice::Api {
    VrdCreate create;
    VrdDestroy destroy;
    VrdConnect connect;
    VrdDisconnect disconnect;
    VrdEnable enable;
    VrdGetOption getOption;
    VrdSetOption setOption;
    VrdRestart restart;
    VrdGetIp getIp;
    VrdSetIp setIp;
    VrdClearData clearData;
    VrdSetStrCard setStrCard;
    VrdSetUserInfo setUserInfo;
    VrdDeleteEnrollData deleteEnrollData;
    VrdDeleteFinger deleteFinger;
    VrdRefresh refresh;
    VrdCancel cancel;
    VrdStartEnroll startEnroll;
    VrdStartIdentify startIdentify;
    VrdGetTemplate getTemplate;
    VrdSetTemplate setTemplate;
    VrdPollEvent pollEvent;
};

ReaderDevice::ReaderDevice(const QString& providerPath) : m_lib(LoadReaderProvider(providerPath)), m_api(new Api)
{
    QLibrary& l = *m_lib;
    *m_api = Api{providerEntry<VrdCreate>(l, "vrd_create"),
                 providerEntry<VrdDestroy>(l, "vrd_destroy"),
                 providerEntry<VrdConnect>(l, "vrd_connect"),
                 providerEntry<VrdDisconnect>(l, "vrd_disconnect"),
                 providerEntry<VrdEnable>(l, "vrd_enable"),
                 providerEntry<VrdGetOption>(l, "vrd_get_option"),
                 providerEntry<VrdSetOption>(l, "vrd_set_option"),
                 providerEntry<VrdRestart>(l, "vrd_restart"),
                 providerEntry<VrdGetIp>(l, "vrd_get_ip"),
                 providerEntry<VrdSetIp>(l, "vrd_set_ip"),
                 providerEntry<VrdClearData>(l, "vrd_clear_data"),
                 providerEntry<VrdSetStrCard>(l, "vrd_set_str_card"),
                 providerEntry<VrdSetUserInfo>(l, "vrd_set_user_info"),
                 providerEntry<VrdDeleteEnrollData>(l, "vrd_delete_enroll_data"),
                 providerEntry<VrdDeleteFinger>(l, "vrd_delete_finger"),
                 providerEntry<VrdRefresh>(l, "vrd_refresh"),
                 providerEntry<VrdCancel>(l, "vrd_cancel"),
                 providerEntry<VrdStartEnroll>(l, "vrd_start_enroll"),
                 providerEntry<VrdStartIdentify>(l, "vrd_start_identify"),
                 providerEntry<VrdGetTemplate>(l, "vrd_get_template"),
                 providerEntry<VrdSetTemplate>(l, "vrd_set_template"),
                 providerEntry<VrdPollEvent>(l, "vrd_poll_event")};
    // Comes after the table is complete: a missing function then throws while there is no handle
    // to destroy.
    m_dev = m_api->create();
    if (!m_dev)
        throw ReaderError(QStringLiteral("объект считывателя не создан"));
}

// An open link is closed before the handle it belongs to is destroyed.
ReaderDevice::~ReaderDevice()
{
    if (m_dev) {
        if (m_connected)
            m_api->disconnect(m_dev);
        m_api->destroy(m_dev);
    }
}

bool ReaderDevice::connectNet(const QString& ip, int port)
{
    // Drops the old link first, so one handle does not connect twice. If the new attempt fails,
    // m_connected ends up false.
    if (m_connected)
        disconnect();
    m_connected = m_api->connect(m_dev, ip.toUtf8().constData(), port) != 0;
    return m_connected;
}

// Calls the provider whether or not a link is open; clearing the flag keeps the destructor from
// disconnecting again.
void ReaderDevice::disconnect()
{
    m_api->disconnect(m_dev);
    m_connected = false;
}

void ReaderDevice::enableDevice(bool on) { m_api->enable(m_dev, 1, on ? 1 : 0); }

std::optional<QString> ReaderDevice::getOption(const QString& name)
{
    bool ok = false;
    const QByteArray n = name.toUtf8();
    const QString v = readBuffered([&](char* b, int s) { return m_api->getOption(m_dev, 1, n.constData(), b, s); }, &ok);
    // An option that exists but is empty comes back as an empty string, a failed read as nullopt.
    return ok ? std::optional<QString>(v) : std::nullopt;
}

bool ReaderDevice::setOption(const QString& name, const QString& value)
{
    // The temporary UTF-8 arrays live until the end of the statement, so their pointers hold
    // during the call. A provider that needs the text later has to copy it.
    return m_api->setOption(m_dev, 1, name.toUtf8().constData(), value.toUtf8().constData()) != 0;
}

void ReaderDevice::restart() { m_api->restart(m_dev, 1); }

std::optional<QString> ReaderDevice::getIp()
{
    bool ok = false;
    const QString v = readBuffered([&](char* b, int s) { return m_api->getIp(m_dev, 1, b, s); }, &ok);
    return ok ? std::optional<QString>(v) : std::nullopt;
}

bool ReaderDevice::setIp(const QString& ip) { return m_api->setIp(m_dev, 1, ip.toUtf8().constData()) != 0; }
bool ReaderDevice::clearData(int kind) { return m_api->clearData(m_dev, 1, kind) != 0; }
void ReaderDevice::setStrCardNumber(const QString& card) { m_api->setStrCard(m_dev, card.toUtf8().constData()); }

bool ReaderDevice::setUserInfo(quint32 user, const QString& name)
{
    // Callers choose the number and the name; the last three arguments are the same for every
    // user.
    return m_api->setUserInfo(m_dev, 1, user, name.toUtf8().constData(), "", 0, 1) != 0;
}

void ReaderDevice::deleteEnrollData(quint32 user, int backup) { m_api->deleteEnrollData(m_dev, 1, user, 1, backup); }
void ReaderDevice::deleteFinger(quint32 user, int finger) { m_api->deleteFinger(m_dev, 1, user, finger); }
void ReaderDevice::refresh() { m_api->refresh(m_dev, 1); }
void ReaderDevice::cancelOperation() { m_api->cancel(m_dev); }
bool ReaderDevice::startEnroll(quint32 user, int finger) { return m_api->startEnroll(m_dev, user, finger) != 0; }
void ReaderDevice::startIdentify() { m_api->startIdentify(m_dev); }

std::optional<QString> ReaderDevice::getTemplate(const QString& user, int finger)
{
    bool ok = false;
    const QByteArray u = user.toUtf8();
    // The function's signature demands these two, but their values are not used: the text ends at
    // its first zero byte.
    int flag = 0, length = 0;
    const QString v = readBuffered([&](char* b, int s) { return m_api->getTemplate(m_dev, 1, u.constData(), finger, &flag, b, s, &length); },
                               &ok);
    return ok ? std::optional<QString>(v) : std::nullopt;
}

bool ReaderDevice::setTemplate(const QString& user, int finger, const QString& templ)
{
    return m_api->setTemplate(m_dev, 1, user.toUtf8().constData(), finger, 1, templ.toUtf8().constData()) != 0;
}

// Gives nullopt when the provider returns 0, so a caller can repeat the call until then to drain
// waiting events.
std::optional<ReaderDevice::Event> ReaderDevice::pollEvent()
{
    int kind = 0, a = 0, b = 0, c = 0, d = 0;
    if (!m_api->pollEvent(m_dev, &kind, &a, &b, &c, &d))
        return std::nullopt;
    Event e;
    e.kind = kind;
    // The meaning of the numbers depends on the kind. For FingerFeature a is the score; for other
    // kinds a = 0, b = 17, c = 6 means result 0, user 17, finger 6. Members not set here keep
    // their initial values, so check kind before reading them.
    if (kind == Event::FingerFeature) {
        e.score = a;
    } else {
        e.result = a;
        e.user = b;
        e.finger = c;
    }
    return e;
}

} // namespace vessar::biometrics
