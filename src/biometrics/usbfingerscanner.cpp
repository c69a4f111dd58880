/*
 * Drives a fingerprint scanner through C functions looked up by name in a library loaded at run
 * time. The constructor fills a table of function pointers and creates one scanner handle; the
 * other methods pass that handle on and turn integer flags and character buffers into C++ and Qt
 * types. Events are polled, and the template handle an event carries is what encodeTemplate takes.
 */
#include "biometrics/usbfingerscanner.h"

#include "biometrics/readerdevice.h"
#include "biometrics/readerprovider.h"

#include <QLibrary>

namespace vessar::biometrics {

struct UsbFingerScanner::Api {
    VfsCreate create = nullptr;
    VfsDestroy destroy = nullptr;
    VfsSetEngineVersion setEngineVersion = nullptr;
    VfsInitEngine initEngine = nullptr;
    VfsActive active = nullptr;
    VfsBeginEnroll beginEnroll = nullptr;
    VfsCancelEnroll cancelEnroll = nullptr;
    VfsEncodeTemplate encodeTemplate = nullptr;
    VfsPollEvent pollEvent = nullptr;
};

UsbFingerScanner::UsbFingerScanner() : m_lib(LoadReaderProvider(ReaderProviderPath())), m_api(new Api)
{
    // The cast takes its type from the slot, so each pointer gets the signature of its Api field.
    // A missing name throws here, which lets the other methods call through the table without null
    // checks.
    auto bind = [this](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(m_lib->resolve(name));
        if (!slot)
            throw ReaderError(QStringLiteral("в библиотеке считывателей нет ") + QLatin1String(name));
    };
    Api& a = *m_api;
    bind(a.create, "vfs_create");
    bind(a.destroy, "vfs_destroy");
    bind(a.setEngineVersion, "vfs_set_engine_version");
    bind(a.initEngine, "vfs_init_engine");
    bind(a.active, "vfs_active");
    bind(a.beginEnroll, "vfs_begin_enroll");
    bind(a.cancelEnroll, "vfs_cancel_enroll");
    bind(a.encodeTemplate, "vfs_encode_template");
    bind(a.pollEvent, "vfs_poll_event");
    // Created only after every name is bound: a throwing constructor skips the destructor, so a
    // handle made earlier would never be destroyed.
    m_scanner = a.create();
    if (!m_scanner)
        throw ReaderError(QStringLiteral("сканер не создан"));
}

UsbFingerScanner::~UsbFingerScanner()
{
    // Runs before the members are released, while m_lib still holds the library that destroy lives
    // in.
    if (m_scanner)
        m_api->destroy(m_scanner);
}

bool UsbFingerScanner::setEngineVersion(const QString& version)
{
    return m_api->setEngineVersion(m_scanner, version.toUtf8().constData()) != 0;
}
int UsbFingerScanner::initEngine() { return m_api->initEngine(m_scanner); }
bool UsbFingerScanner::active() { return m_api->active(m_scanner) != 0; }
void UsbFingerScanner::beginEnroll() { m_api->beginEnroll(m_scanner); }
void UsbFingerScanner::cancelEnroll() { m_api->cancelEnroll(m_scanner); }

QString UsbFingerScanner::encodeTemplate(int templ)
{
    // Zero-filled, and read back only up to the first zero byte; a refused call gives a null
    // string.
    char buf[16384] = {};
    if (!m_api->encodeTemplate(m_scanner, templ, buf, sizeof buf))
        return {};
    return QString::fromUtf8(buf);
}

std::optional<UsbFingerScanner::Event> UsbFingerScanner::pollEvent()
{
    int kind = 0, a = 0, b = 0;
    if (!m_api->pollEvent(m_scanner, &kind, &a, &b))
        return std::nullopt;
    // kind is passed on unchecked, so callers must expect values outside Event::Kind.
    return Event{kind, a != 0, b};
}

} // namespace vessar::biometrics
