/*
 * Lists the templates of a passport kit and the fields of one template, behind a common interface
 * with one class per kit. The factory creates the kit and hands it to the matching catalogue,
 * which owns it from then on. Each catalogue starts its engine or service in the constructor and
 * stops it in the destructor, so the kit runs for as long as the catalogue object lives. Callers
 * take an identifier from templates() and pass it to fields().
 */
#include "biometrics/documenttemplatecatalogue.h"

#include "biometrics/documenttemplates.h"
#include "biometrics/log.h"
#include "biometrics/passportreaderscan.h"

namespace vessar::biometrics {

namespace {

class ReaderCatalogue : public DocumentTemplateCatalogue {
public:
    explicit ReaderCatalogue(std::unique_ptr<PassportReaderKit> kit) : m_kit(std::move(kit))
    {
        m_started = StartReaderEngine(*m_kit);
    }
    ~ReaderCatalogue() override
    {
        // Only an engine that did start is stopped.
        if (m_started)
            StopReaderEngine(*m_kit);
    }
    QVector<TemplateChoice> templates() override
    {
        QVector<TemplateChoice> out;
        if (!m_started)
            return out;
        const auto list = m_kit->templateList();
        if (!list)
            return out;
        const int count = list->templateCount();
        for (int i = 0; i < count; ++i) {
            const QString id = list->templateIdAt(i);
            // The identifier is the key fields() looks a template up by, so an entry without one
            // could not be opened.
            if (id.isEmpty())
                continue;
            // Identifier "T1" with the name "Visa" is listed as "Visa [T1]", which keeps templates
            // of the same name apart.
            out << TemplateChoice{id, list->templateName(id) + QStringLiteral(" [") + id + QStringLiteral("]")};
        }
        return out;
    }
    QVector<TemplateFieldItem> fields(const QString& templateId) override
    {
        QVector<TemplateFieldItem> out;
        const auto tmpl = m_kit->templateById(templateId);
        if (!tmpl)
            return out;
        const int count = tmpl->templateFieldCount();
        for (int i = 0; i < count; ++i) {
            const QString id = tmpl->templateFieldIdAt(i);
            out << TemplateFieldItem{tmpl->templateFieldCaption(id), id};
        }
        return out;
    }

private:
    std::unique_ptr<PassportReaderKit> m_kit;
    bool m_started = false;
};

class VisionCatalogue : public DocumentTemplateCatalogue {
public:
    explicit VisionCatalogue(std::unique_ptr<PassportVisionKit> service) : m_service(std::move(service))
    {
        m_service->startService();
        m_catalogue = m_service->documentCatalogue();
    }
    ~VisionCatalogue() override
    {
        // Destructors are noexcept by default, so an exception leaving this one would terminate
        // the program.
        try {
            m_service->stopService();
        } catch (const PassportKitError& e) {
            // Only at the program's end: nothing depends on the service stopping.
            qCWarning(lcBiometrics) << "PassportVision service did not stop:" << e.message();
        }
    }
    QVector<TemplateChoice> templates() override
    {
        QVector<TemplateChoice> out;
        for (const VisionDocumentKind& k : VisionDocumentKinds())
            out << TemplateChoice{k.id, k.caption};
        return out;
    }
    QVector<TemplateFieldItem> fields(const QString& templateId) override
    {
        QVector<TemplateFieldItem> out;
        const VisionDocumentTypeRef type = VisionTypeFor(*m_service, templateId);
        if (!type)
            return out;
        // A field with the identifier "Name" is inserted into a pattern as "<%Name%>".
        for (const VisionFieldDesc& d : type->typeFields())
            out << TemplateFieldItem{d.caption, QStringLiteral("<%") + d.id + QStringLiteral("%>")};
        return out;
    }

private:
    std::unique_ptr<PassportVisionKit> m_service;
    std::shared_ptr<VisionDocumentCatalogue> m_catalogue;
};

} // namespace

std::unique_ptr<DocumentTemplateCatalogue> MakeDocumentTemplateCatalogue(PassportKitKind kind)
{
    if (kind == PassportKitKind::Reader) {
        auto kit = CreatePassportReaderKit();
        // A null kit yields a null catalogue, because the catalogue constructors dereference the
        // kit at once.
        return kit ? std::make_unique<ReaderCatalogue>(std::move(kit)) : nullptr;
    }
    auto kit = CreatePassportVisionKit();
    return kit ? std::make_unique<VisionCatalogue>(std::move(kit)) : nullptr;
}

} // namespace vessar::biometrics
