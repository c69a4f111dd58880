#pragma once
// The ABBYY PassportReader kit as the workstation uses it: an engine that lists scanners and
// templates and recognises a picture file or a scanned page into a document of fields. A provider
// library implements it (passportprovider.h); every operation may throw PassportKitError.
#include "biometrics/passportkiterror.h"

#include <QString>

#include <memory>

namespace vessar::biometrics {

class ReaderField {
public:
    virtual ~ReaderField() = default;
    virtual QString fieldId() const = 0;
    virtual bool hasValue() const = 0;
    virtual QString recognizedText() const = 0;
    // The value in a form: 2 is the Base64 text of a PNG picture (picture fields).
    virtual QString valueText(int form) const = 0;
};

class ReaderDocument {
public:
    virtual ~ReaderDocument() = default;
    virtual int fieldCount() const = 0;
    virtual std::shared_ptr<ReaderField> fieldAt(int position) const = 0;
    // Nullptr when the document has no such field.
    virtual std::shared_ptr<ReaderField> fieldByName(const QString& name) const = 0;
    // The recognised text of a named field (empty when there is none); form 0 is the plain text.
    virtual QString namedFieldText(const QString& name, int form) const = 0;
};

class ReaderTemplateList {
public:
    virtual ~ReaderTemplateList() = default;
    virtual int templateCount() const = 0;
    virtual QString templateIdAt(int position) const = 0;
    virtual QString templateName(const QString& id) const = 0;
};

class ReaderTemplate {
public:
    virtual ~ReaderTemplate() = default;
    virtual int templateFieldCount() const = 0;
    virtual QString templateFieldIdAt(int position) const = 0;
    virtual QString templateFieldCaption(const QString& fieldId) const = 0;
};

// Handed to initEngine; the kit keeps its own defaults in it.
struct ReaderInitParams {
    QString locale = QStringLiteral("ru");
};

class PassportReaderKit {
public:
    virtual ~PassportReaderKit() = default;
    virtual bool isEngineInitialized() const = 0;
    virtual void initEngine(const ReaderInitParams& params) = 0;
    virtual void finishInit() = 0;
    virtual void deinitEngine() = 0;
    virtual int scannerCount() const = 0;
    virtual QString scannerName(int position) const = 0;
    virtual void selectScanner(int position) = 0;
    virtual std::shared_ptr<ReaderTemplateList> templateList() const = 0;
    virtual std::shared_ptr<ReaderTemplate> templateById(const QString& id) const = 0;
    virtual std::shared_ptr<ReaderDocument> recognizeFile(const QString& fileName, const QString& templateId) = 0;
    virtual std::shared_ptr<ReaderDocument> scanAndRecognize(const QString& templateId) = 0;
};

} // namespace vessar::biometrics
