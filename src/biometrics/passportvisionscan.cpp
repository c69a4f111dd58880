/*
 * Recognises documents through the PassportVision service, from a scanner or a picture file.
 * connectKit starts the service just long enough to list the scanners and remembers their ids in
 * m_scannerIds, at the same positions as the names it returns. recognize wraps recognizeStarted
 * with the cursor and the final stop; recognizeStarted starts the service, picks the template,
 * gets the picture and has it recognised. Problems the operator can react to are shown as warnings
 * and give nothing, while other kit failures leave as PassportKitError.
 */
#include "biometrics/passportvisionscan.h"

#include "biometrics/log.h"
#include "biometrics/passporttext.h"
#include "platform/dialogs/messages.h"
#include "session/workerwait.h"

#include <QCursor>
#include <QGuiApplication>

namespace vessar::biometrics {

namespace {

// Goes to the scanner as scan value A.
constexpr int kScanResolution = 300;
// Fewer bytes than this cannot be a portrait: the kit hands out such stubs when it found none.
constexpr int kLeastPortraitBytes = 100;

// Counts areas from 0. A missing area, a null one and a null cut-out give empty bytes, while an
// exception from the kit passes through to the caller.
QByteArray areaBytes(PassportVisionKit& service, const VisionResult& result, int area)
{
    const auto areas = result.pictureAreas();
    if (areas.size() <= area || !areas[area])
        return {};
    const VisionPictureRef picture = areas[area]->cutOut(service, result.sourcePicture());
    return picture ? picture->encodedBytes() : QByteArray();
}

} // namespace

PassportVisionScan::PassportVisionScan(std::unique_ptr<PassportVisionKit> service) : m_service(std::move(service)) {}

QStringList PassportVisionScan::connectKit(bool* diskEntry)
{
    QStringList names;
    // Emptied first, so that connecting again does not shift the ids against the new names.
    m_scannerIds.clear();
    // Starting the service and asking the scanners take seconds: on a worker while the window paints.
    vessar::session::RunOnWorkerAndWait([&] {
        m_service->startService();
        const auto manager = m_service->scannerManager();
        // Listing scanners requires a template, so the one for the first document kind is used; no
        // document has been chosen yet.
        const auto tmpl = m_service->templateProvider()->templateForType(VisionTypeFor(*m_service, VisionDocumentKinds()[0].id));
        for (const auto& scanner : manager->listScanners(tmpl, false)) {
            const QString name = scanner->scannerName();
            // Skipped for both lists, which keeps their positions equal: scanners named "A", ""
            // and "C" give the names A and C, and position 1 leads to the id of C.
            if (name.isEmpty())
                continue;
            names << name;
            m_scannerIds << scanner->scannerId();
        }
        // recognizeStarted starts the service for itself, so nothing has to keep running in
        // between.
        m_service->stopService();
    });
    *diskEntry = true;
    return names;
}

std::optional<PassportRecognition> PassportVisionScan::recognize(int scannerPosition, const TemplateMapping& mapping)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Runs on each way out, exceptions included. Its destructor catches the kit's error because an
    // exception leaving a destructor ends the program.
    struct Restore {
        PassportVisionKit& service;
        bool fromFile;
        ~Restore()
        {
            QGuiApplication::restoreOverrideCursor();
            // A picture-file recognition always leaves the service stopped; a scanner stays open
            // until the next recognition starts the service again.
            if (!fromFile)
                return;
            try {
                service.stopService();
            } catch (const PassportKitError& e) {
                qCWarning(lcBiometrics) << "PassportVision service did not stop:" << e.message();
            }
        }
    } restore{*m_service, scannerPosition < 0};
    // The scanner, picture and result objects are locals of recognizeStarted, so its references to
    // them are gone before Restore stops the service.
    return recognizeStarted(scannerPosition, mapping);
}

std::optional<PassportRecognition> PassportVisionScan::recognizeStarted(int scannerPosition, const TemplateMapping& mapping)
{
    m_service->startService();
    const auto recognizer = m_service->recognizer();
    const auto loader = m_service->pictureLoader();
    const auto provider = m_service->templateProvider();
    const auto manager = m_service->scannerManager();

    const VisionDocumentTypeRef type = VisionTypeFor(*m_service, mapping.id);
    if (!type) {
        vessar::ui::warning(QStringLiteral("Не удалось получить шаблон"));
        return std::nullopt;
    }
    const VisionTemplateRef tmpl = provider->templateForType(type);

    VisionPictureRef picture;
    if (scannerPosition < 0) {
        // The file question gets the normal cursor. The busy one is set again before the
        // empty-file return, because Restore takes one cursor off in every case.
        QGuiApplication::restoreOverrideCursor();
        const QString file = AskPassportPictureFile();
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        if (file.isEmpty())
            return std::nullopt;
        vessar::session::RunOnWorkerAndWait([&] { picture = loader->loadPicture(file); });
    } else {
        const QString wanted = m_scannerIds.value(scannerPosition);
        std::shared_ptr<VisionScanner> scanner;
        // Searched by id because this listing uses the mapping's template and forScanning true, so
        // its positions need not be those of connectKit. If an id occurs twice, the last one is
        // taken.
        for (const auto& s : manager->listScanners(tmpl, true))
            if (s && s->scannerId() == wanted)
                scanner = s;
        if (!scanner) {
            vessar::ui::warning(QStringLiteral("Не удалось получить сканер"));
            return std::nullopt;
        }
        const auto settings = manager->scanSettingsFor(tmpl);
        // The values have to be set before openingSettings() is read below.
        settings->setScanValueA(kScanResolution);
        settings->setScanValueB(manager->defaultScanValue());
        settings->setScanOption(manager->defaultScanOption());
        std::shared_ptr<VisionOpenedScanner> opened;
        // A thrown error and a null scanner end in the same warning; the reason of a thrown one
        // goes to the log.
        try {
            opened = scanner->openScanner(settings->openingSettings());
        } catch (const PassportKitError& e) {
            qCWarning(lcBiometrics) << "scanner" << wanted << "does not open:" << e.message();
        }
        if (!opened) {
            vessar::ui::warning(QStringLiteral("Не удалось открыть сканер"));
            return std::nullopt;
        }
        // Kept in one variable so that the scan and the fetching of its picture use the same
        // option.
        const int option = manager->defaultScanOption();
        // Scanning and recognition take seconds: on a worker, while the window paints and live
        // events come in (the operator's input waits for the result).
        VisionOutcome outcome;
        vessar::session::RunOnWorkerAndWait([&] { outcome = opened->scan(option); });
        if (outcome.statusText != manager->successStatus()) {
            vessar::ui::warning(QStringLiteral("Сканирование не удалось. Код: ") + outcome.statusText +
                                QStringLiteral(", сообщение: ") + outcome.message);
            return std::nullopt;
        }
        vessar::session::RunOnWorkerAndWait([&] { picture = opened->scannedPicture(option); });
    }

    std::shared_ptr<VisionResult> result;
    PassportRecognition r;
    // The recognition and the pictures it cuts out, decoded there too.
    vessar::session::RunOnWorkerAndWait([&] {
        result = recognizer->recognize(picture, tmpl);
        if (!result)
            throw PassportKitError(QStringLiteral("EPassportVision"), QStringLiteral("Распознавание не вернуло результат"));
        r.document = QImage::fromData(areaBytes(*m_service, *result, 0));
        // A portrait is looked for in the first two document kinds; for others r.portrait stays
        // null.
        if (mapping.id == VisionDocumentKinds()[0].id || mapping.id == VisionDocumentKinds()[1].id) {
            QByteArray portrait;
            try {
                portrait = areaBytes(*m_service, *result, 1);
            } catch (const PassportKitError& e) {
                // Documented behaviour: a portrait that cannot be cut out just means no portrait.
                qCWarning(lcBiometrics) << "portrait not cut out:" << e.message();
            }
            // The comparison is strict: 100 bytes still count as a stub, 101 are decoded.
            if (portrait.size() > kLeastPortraitBytes)
                r.portrait = QImage::fromData(portrait);
        }
    });
    r.savePhoto = mapping.savePhoto;
    r.saveDocument = mapping.saveDocument;
    QVector<RecognizedText> fields;
    for (const VisionField& f : result->fields()) {
        // Both spellings fill the same slot, so if the kit delivers both, the later one in its
        // list stays.
        if (f.name == QLatin1String("LastName") || f.name == QLatin1String("LastNameRu"))
            r.names[0] = f.text;
        else if (f.name == QLatin1String("FirstName") || f.name == QLatin1String("FirstNameRu"))
            r.names[1] = f.text;
        else if (f.name == QLatin1String("MiddleName"))
            r.names[2] = f.text;
        // Name fields are added too, under their own names, so a pattern can hold "<%LastNameRu%>"
        // as well.
        fields << RecognizedText{f.name, f.text};
    }
    // With A = "12", line break, "34" and no field B, "No. <%A%><%B%>" is filled to hold the line
    // break, flattened to "No. 12 34<%B%>" and stripped to "No. 12 34".
    for (int i = 0; i < 4; ++i)
        r.properties[i] = StripFieldMarkers(FlattenLines(ReplaceFieldMarkers(mapping.patterns[i], fields)));
    return r;
}

} // namespace vessar::biometrics
