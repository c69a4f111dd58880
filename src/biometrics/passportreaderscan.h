#pragma once
// Recognition through the ABBYY PassportReader kit.
#include "biometrics/passportreaderkit.h"
#include "biometrics/passportscankit.h"

#include <memory>

namespace vessar::biometrics {

class PassportReaderScan : public PassportScanKit {
public:
    explicit PassportReaderScan(std::unique_ptr<PassportReaderKit> kit);
    PassportKitKind kind() const override { return PassportKitKind::Reader; }
    QStringList connectKit(bool* diskEntry) override;
    std::optional<PassportRecognition> recognize(int scannerPosition, const TemplateMapping& mapping) override;
    void disconnectKit() override;
    PassportReaderKit& kit() { return *m_kit; }

private:
    std::unique_ptr<PassportReaderKit> m_kit;
    bool m_engineStarted = false;
};

// Starts the engine unless it runs already; a failure is shown as kind " ERROR : " message and
// gives false. The scan window and the template editor start it the same way.
bool StartReaderEngine(PassportReaderKit& kit);
// Stops it again when the program ends (a failure only logged).
void StopReaderEngine(PassportReaderKit& kit);

} // namespace vessar::biometrics
