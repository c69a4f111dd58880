#pragma once
// The bulk-table library of the fingerprint readers without the device object: whole tables of
// users, authorisations and templates written as text records. Each window (the reader load, the
// person sync) keeps its own instance; LoadPullSdk binds the seven entry points and refuses a
// library that lacks any of them, also those never called.
#include <QString>

#include <memory>

class QLibrary;

namespace vessar::biometrics {

class BulkReaderLibrary {
public:
    BulkReaderLibrary();
    ~BulkReaderLibrary();
    BulkReaderLibrary(const BulkReaderLibrary&) = delete;
    BulkReaderLibrary& operator=(const BulkReaderLibrary&) = delete;

    // Frees a loaded library first, then loads the one at path and looks up "Connect",
    // "SetDeviceData", "DeleteDeviceData", "SetDeviceParam", "GetDeviceParam", "ControlDevice"
    // and "Disconnect" in that order. False when the file or any entry point is missing.
    bool LoadPullSdk(const QString& path);
    bool isLoaded() const { return m_loaded; }
    void unload();

    // A connection handle; nullptr means no connection.
    void* connect(const QString& ip, int port);
    // 0 for success.
    int setDeviceData(void* handle, const QString& table, const QString& record);
    // filter: empty for the whole table, "Pin=..." for one person.
    void deleteDeviceData(void* handle, const QString& table, const QString& filter);
    void setDeviceParam(void* handle, const QString& parameter);
    void disconnect(void* handle);

private:
    struct Api;
    std::shared_ptr<QLibrary> m_lib;
    std::unique_ptr<Api> m_api;
    bool m_loaded = false;
};

} // namespace vessar::biometrics
