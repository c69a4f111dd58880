/*
 * Declares the abstract objects through which a recognition passes. The caller starts the service
 * and takes the manager, loader, recogniser and template provider from it. A document type from
 * the catalogue leads to a template, a scanner or the loader supplies a picture, and the
 * recogniser takes both and gives fields and picture areas. Objects travel as shared_ptr, so a
 * caller's reference keeps its object alive.
 */
#pragma once
// The PassportVision kit as the workstation uses it: a service that, while started, hands out a
// scanner manager, a picture loader, a recogniser, a template provider and the catalogue of
// document types. A provider library implements it (passportprovider.h); every operation may
// throw PassportKitError.
#include "biometrics/passportkiterror.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

namespace vessar::biometrics {

// Describes a field that a document type can have; the recognised values travel in VisionField.
struct VisionFieldDesc {
    QString id;      // FieldDescId
    QString caption; // FieldDescCaption
};

// The name is also what a "<%name%>" marker in a mapping's pattern is compared with.
struct VisionField {
    QString name; // FieldName
    QString text; // FieldText
};

// The status is text: a scan succeeded when it equals VisionScannerManager::successStatus().
// Otherwise both texts are shown to the operator.
struct VisionOutcome {
    QString statusText;
    QString message;
};

// Carries the result of VisionScanSettings::openingSettings() to VisionScanner::openScanner().
struct VisionOpeningSettings {
    int valueA = 0;
    int valueB = 0;
    int option = 0;
};

// The bytes are an encoded image, whose format QImage::fromData finds out from the content.
class VisionPicture {
public:
    virtual ~VisionPicture() = default;
    virtual QByteArray encodedBytes() const = 0;
};
using VisionPictureRef = std::shared_ptr<VisionPicture>;

class VisionDocumentType {
public:
    virtual ~VisionDocumentType() = default;
    virtual QVector<VisionFieldDesc> typeFields() const = 0;
};
using VisionDocumentTypeRef = std::shared_ptr<VisionDocumentType>;

class VisionDocumentGroup {
public:
    virtual ~VisionDocumentGroup() = default;
    virtual VisionDocumentTypeRef internalPassport() const = 0;
    virtual VisionDocumentTypeRef foreignPassport() const = 0;
    virtual VisionDocumentTypeRef insuranceCertificate() const = 0;
};

class VisionDocumentCatalogue {
public:
    virtual ~VisionDocumentCatalogue() = default;
    virtual std::shared_ptr<VisionDocumentGroup> documentGroup() const = 0;
};

// Has no operations of its own: callers just hand it back to the manager or the recogniser.
class VisionTemplate {
public:
    virtual ~VisionTemplate() = default;
};
using VisionTemplateRef = std::shared_ptr<VisionTemplate>;

class VisionTemplateProvider {
public:
    virtual ~VisionTemplateProvider() = default;
    virtual VisionTemplateRef templateForType(const VisionDocumentTypeRef& type) const = 0;
};

// PassportVisionScan sets the three values first and asks for openingSettings() last.
class VisionScanSettings {
public:
    virtual ~VisionScanSettings() = default;
    virtual void setScanValueA(int value) = 0;
    virtual void setScanValueB(int value) = 0;
    virtual void setScanOption(int value) = 0;
    virtual VisionOpeningSettings openingSettings() const = 0;
};

// scan() comes first; scannedPicture() is asked with the same option once the outcome reports
// success.
class VisionOpenedScanner {
public:
    virtual ~VisionOpenedScanner() = default;
    virtual VisionOutcome scan(int option) = 0;
    virtual VisionPictureRef scannedPicture(int option) = 0;
};

// The id has to be the same in a later listing, because PassportVisionScan keeps it from
// connectKit and searches for it when scanning.
class VisionScanner {
public:
    virtual ~VisionScanner() = default;
    virtual QString scannerId() const = 0;
    virtual QString scannerName() const = 0;
    virtual std::shared_ptr<VisionOpenedScanner> openScanner(const VisionOpeningSettings& settings) = 0;
};

class VisionScannerManager {
public:
    virtual ~VisionScannerManager() = default;
    // PassportVisionScan passes false for forScanning to collect names and true when it is about
    // to scan.
    virtual QVector<std::shared_ptr<VisionScanner>> listScanners(const VisionTemplateRef& tmpl, bool forScanning) = 0;
    virtual std::shared_ptr<VisionScanSettings> scanSettingsFor(const VisionTemplateRef& tmpl) = 0;
    virtual int defaultScanValue() const = 0;
    virtual int defaultScanOption() const = 0;
    virtual QString successStatus() const = 0;
};

class VisionPictureLoader {
public:
    virtual ~VisionPictureLoader() = default;
    virtual VisionPictureRef loadPicture(const QString& fileName) = 0;
};

// Declared ahead because cutOut() takes the service by reference before the class is defined.
class PassportVisionKit;

class VisionPictureArea {
public:
    virtual ~VisionPictureArea() = default;
    virtual VisionPictureRef cutOut(PassportVisionKit& service, const VisionPictureRef& picture) const = 0;
};

class VisionResult {
public:
    virtual ~VisionResult() = default;
    virtual VisionPictureRef sourcePicture() const = 0;
    // Area 1 (position 0 here) is the document, area 2 the holder's portrait.
    virtual QVector<std::shared_ptr<VisionPictureArea>> pictureAreas() const = 0;
    virtual QVector<VisionField> fields() const = 0;
};

class VisionRecognizer {
public:
    virtual ~VisionRecognizer() = default;
    virtual std::shared_ptr<VisionResult> recognize(const VisionPictureRef& picture, const VisionTemplateRef& tmpl) = 0;
};

// The service.
class PassportVisionKit {
public:
    virtual ~PassportVisionKit() = default;
    // Has to accept a call while the service runs: a scanner recognition leaves it started, and
    // the next recognition starts it again.
    virtual void startService() = 0;
    virtual void stopService() = 0;
    virtual std::shared_ptr<VisionScannerManager> scannerManager() = 0;
    virtual std::shared_ptr<VisionPictureLoader> pictureLoader() = 0;
    virtual std::shared_ptr<VisionRecognizer> recognizer() = 0;
    virtual std::shared_ptr<VisionTemplateProvider> templateProvider() = 0;
    virtual std::shared_ptr<VisionDocumentCatalogue> documentCatalogue() = 0;
};

} // namespace vessar::biometrics
