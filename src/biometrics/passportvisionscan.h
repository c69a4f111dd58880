#pragma once
// Recognition through the PassportVision kit.
#include "biometrics/passportscankit.h"
#include "biometrics/passportvisionkit.h"

#include <memory>

namespace vessar::biometrics {

class PassportVisionScan : public PassportScanKit {
public:
    explicit PassportVisionScan(std::unique_ptr<PassportVisionKit> service);
    PassportKitKind kind() const override { return PassportKitKind::Vision; }
    // Lists the scanners with a name (any kit failure throws: the window is not made).
    QStringList connectKit(bool* diskEntry) override;
    std::optional<PassportRecognition> recognize(int scannerPosition, const TemplateMapping& mapping) override;
    // The identifiers of the offered scanners, at the same positions as their names.
    const QStringList& scannerIds() const { return m_scannerIds; }

private:
    std::optional<PassportRecognition> recognizeStarted(int scannerPosition, const TemplateMapping& mapping);

    std::unique_ptr<PassportVisionKit> m_service;
    QStringList m_scannerIds;
};

} // namespace vessar::biometrics
