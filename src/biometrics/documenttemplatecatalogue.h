#pragma once
// What the template editors offer: a kit's templates and, for the chosen one, its fields with
// the text a pattern takes for each (ABBYY: the identifier; PassportVision: "<%" id "%>").
#include "biometrics/passportprovider.h"

#include <QString>
#include <QVector>

#include <memory>

namespace vessar::biometrics {

struct TemplateChoice {
    QString id;
    QString caption; // as listed
};

struct TemplateFieldItem {
    QString caption;
    QString insertion;
};

class DocumentTemplateCatalogue {
public:
    virtual ~DocumentTemplateCatalogue() = default;
    virtual QVector<TemplateChoice> templates() = 0;
    // The fields of a template in the kit's order. Throws PassportKitError.
    virtual QVector<TemplateFieldItem> fields(const QString& templateId) = 0;
};

// The catalogue of a kit. Nothing when the kit's library is missing; a kit that fails to start
// throws PassportKitError (PassportVision) or shows its engine failure and lists nothing (ABBYY).
std::unique_ptr<DocumentTemplateCatalogue> MakeDocumentTemplateCatalogue(PassportKitKind kind);

} // namespace vessar::biometrics
