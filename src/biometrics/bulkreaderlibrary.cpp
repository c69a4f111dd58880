/*
 * Loads the bulk library at run time and forwards calls to it through a table of function
 * pointers. The forwarding methods use the pointers unchecked, so LoadPullSdk has to succeed
 * first. The handle from connect then goes into the data and parameter calls until disconnect.
 */
#include "biometrics/bulkreaderlibrary.h"

#include "biometrics/log.h"
#include "biometrics/readerdevice.h"
#include "biometrics/readerprovider.h"

#include <QLibrary>

namespace vessar::biometrics {

// Defined here so that the header needs no entry-point types. The constructor and destructor are
// in this file too, because unique_ptr needs the complete type.
struct BulkReaderLibrary::Api {
    PullConnect connect = nullptr;
    PullSetDeviceData setDeviceData = nullptr;
    PullDeleteDeviceData deleteDeviceData = nullptr;
    PullSetDeviceParam setDeviceParam = nullptr;
    PullGetDeviceParam getDeviceParam = nullptr;
    PullControlDevice controlDevice = nullptr;
    PullDisconnect disconnect = nullptr;
};

BulkReaderLibrary::BulkReaderLibrary() : m_api(new Api) {}
BulkReaderLibrary::~BulkReaderLibrary() { unload(); }

void BulkReaderLibrary::unload()
{
    // The pointers are cleared along with the library, as they may lead into code that is no
    // longer mapped.
    m_lib.reset();
    *m_api = Api{};
    m_loaded = false;
}

bool BulkReaderLibrary::LoadPullSdk(const QString& path)
{
    // Done before the attempt, so a failed load leaves nothing of an earlier library in use.
    unload();
    try {
        m_lib = LoadReaderProvider(path);
    } catch (const ReaderError& e) {
        qCWarning(lcBiometrics) << "bulk reader library not loaded:" << e.message();
        return false;
    }
    // Casts the symbol to the type of the slot it fills, so one lambda serves every signature.
    auto bind = [this](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(m_lib->resolve(name));
        if (!slot)
            qCWarning(lcBiometrics) << "bulk reader library lacks" << name;
        return slot != nullptr;
    };
    Api& a = *m_api;
    // The chain stops at the first missing name, so the log shows that one only.
    if (!bind(a.connect, "Connect") || !bind(a.setDeviceData, "SetDeviceData") || !bind(a.deleteDeviceData, "DeleteDeviceData") ||
        !bind(a.setDeviceParam, "SetDeviceParam") || !bind(a.getDeviceParam, "GetDeviceParam") ||
        !bind(a.controlDevice, "ControlDevice") || !bind(a.disconnect, "Disconnect")) {
        // Drops a half-filled table: either every entry point is bound or none is.
        unload();
        return false;
    }
    m_loaded = true;
    return true;
}

void* BulkReaderLibrary::connect(const QString& ip, int port)
{
    const QString params = QStringLiteral("protocol=TCP,ipaddress=") + ip + QStringLiteral(",port=") + QString::number(port) +
                           QStringLiteral(",timeout=4000,passwd=");
    // The UTF-8 temporary lives until the call returns, so the pointer is valid only during it.
    return m_api->connect(params.toUtf8().constData());
}

int BulkReaderLibrary::setDeviceData(void* handle, const QString& table, const QString& record)
{
    return m_api->setDeviceData(handle, table.toUtf8().constData(), record.toUtf8().constData(), "");
}

void BulkReaderLibrary::deleteDeviceData(void* handle, const QString& table, const QString& filter)
{
    m_api->deleteDeviceData(handle, table.toUtf8().constData(), filter.toUtf8().constData(), "");
}

void BulkReaderLibrary::setDeviceParam(void* handle, const QString& parameter)
{
    m_api->setDeviceParam(handle, parameter.toUtf8().constData());
}

void BulkReaderLibrary::disconnect(void* handle) { m_api->disconnect(handle); }

} // namespace vessar::biometrics
