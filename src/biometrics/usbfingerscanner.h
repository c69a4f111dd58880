#pragma once
// The USB fingerprint scanner of the enrolment, reached through the provider library named in
// client.conf. Creating it fails with ReaderError when the provider is missing or incomplete.
#include <QString>

#include <memory>
#include <optional>

class QLibrary;

namespace vessar::biometrics {

class UsbFingerScanner {
public:
    struct Event {
        enum Kind { FingerTouching = 1, EnrollFinished = 2 };
        int kind = 0;
        bool success = false;
        int templ = 0; // the template's handle, for encodeTemplate
    };

    // Throws ReaderError.
    UsbFingerScanner();
    ~UsbFingerScanner();
    UsbFingerScanner(const UsbFingerScanner&) = delete;
    UsbFingerScanner& operator=(const UsbFingerScanner&) = delete;

    // FPEngineVersion; false when refused.
    bool setEngineVersion(const QString& version);
    // 0 when the engine is ready.
    int initEngine();
    bool active();
    void beginEnroll();
    void cancelEnroll();
    QString encodeTemplate(int templ);
    std::optional<Event> pollEvent();

private:
    struct Api;
    std::shared_ptr<QLibrary> m_lib;
    std::unique_ptr<Api> m_api;
    void* m_scanner = nullptr;
};

} // namespace vessar::biometrics
