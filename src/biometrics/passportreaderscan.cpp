/*
 * Runs one recognition kit from start to stop and turns what it reads into a PassportRecognition.
 * Kit calls that take seconds go through RunOnWorkerAndWait, and the code after each call relies
 * on the result being there. connectKit records in m_engineStarted whether the engine came up, and
 * disconnectKit acts on that flag. Pictures come from named fields as Base64 text, while the four
 * properties come from the mapping's patterns filled with the document's field texts.
 */
#include "biometrics/passportreaderscan.h"

#include "biometrics/log.h"
#include "biometrics/passporttext.h"
#include "platform/dialogs/messages.h"
#include "session/workerwait.h"

#include <QCursor>
#include <QGuiApplication>

namespace vessar::biometrics {

namespace {

// A missing field, a field without a value and bytes that do not decode as an image give a null
// QImage, so callers test isNull().
QImage readerPictureField(const ReaderDocument& document, const QString& name)
{
    const auto field = document.fieldByName(name);
    if (!field || !field->hasValue())
        return {};
    return QImage::fromData(DecodeLenientBase64(field->valueText(2)), "PNG");
}

// The busy cursor while the kit works, restored however the work ends.
struct ReaderBusyCursor {
    ReaderBusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~ReaderBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

bool StartReaderEngine(PassportReaderKit& kit)
{
    ReaderBusyCursor busy;
    try {
        // The engine starts in seconds: on a worker while the window paints.
        vessar::session::RunOnWorkerAndWait([&kit] {
            // A repeated start skips initEngine but still runs finishInit.
            if (!kit.isEngineInitialized())
                kit.initEngine(ReaderInitParams{});
            kit.finishInit();
        });
        return true;
    } catch (const PassportKitError& e) {
        vessar::ui::error(e.kind() + QStringLiteral(" ERROR : ") + e.message());
        return false;
    }
}

PassportReaderScan::PassportReaderScan(std::unique_ptr<PassportReaderKit> kit) : m_kit(std::move(kit)) {}

QStringList PassportReaderScan::connectKit(bool* diskEntry)
{
    *diskEntry = false;
    // *diskEntry is still false here, so a failed start offers neither scanners nor the picture
    // file.
    m_engineStarted = StartReaderEngine(*m_kit);
    if (!m_engineStarted)
        return {};
    QStringList names;
    const int count = m_kit->scannerCount();
    for (int i = 0; i < count; ++i)
        names << m_kit->scannerName(i);
    *diskEntry = true;
    return names;
}

std::optional<PassportRecognition> PassportReaderScan::recognize(int scannerPosition, const TemplateMapping& mapping)
{
    PassportRecognition r;
    std::shared_ptr<ReaderDocument> document;
    if (scannerPosition < 0) {
        const QString file = AskPassportPictureFile();
        if (file.isEmpty())
            return std::nullopt;
        // The chosen file serves as the document picture unless the kit delivers a FullImage
        // below.
        r.document = QImage(file);
        ReaderBusyCursor busy;
        // The kit works for seconds: on a worker, while the window paints and live events come in.
        vessar::session::RunOnWorkerAndWait([&] { document = m_kit->recognizeFile(file, mapping.id); });
    } else {
        ReaderBusyCursor busy;
        vessar::session::RunOnWorkerAndWait([&] {
            // The position counts from 0 in the order connectKit listed the names; the scanner has
            // to be selected before the scan, which takes no position itself.
            m_kit->selectScanner(scannerPosition);
            document = m_kit->scanAndRecognize(mapping.id);
        });
    }
    if (!document)
        throw PassportKitError(QStringLiteral("EPassportReader"), QStringLiteral("Распознавание не вернуло документ"));
    // The pictures are decoded on a worker too.
    vessar::session::RunOnWorkerAndWait([&] {
        // The null test keeps the picture loaded from the file when the kit has none to offer.
        if (const QImage full = readerPictureField(*document, QStringLiteral("FullImage")); !full.isNull())
            r.document = full;
        r.portrait = readerPictureField(*document, QStringLiteral("Photo"));
    });
    r.names[0] = document->namedFieldText(QStringLiteral("LastName"), 0);
    r.names[1] = document->namedFieldText(QStringLiteral("FirstName"), 0);
    r.names[2] = document->namedFieldText(QStringLiteral("MiddleName"), 0);
    r.savePhoto = mapping.savePhoto;
    r.saveDocument = mapping.saveDocument;
    QVector<RecognizedText> fields;
    const int count = document->fieldCount();
    for (int i = 0; i < count; ++i) {
        const auto field = document->fieldAt(i);
        // A null field is skipped, so its identifier stays in the pattern as written.
        if (field)
            fields << RecognizedText{field->fieldId(), field->recognizedText()};
    }
    // With fields F1 = "alpha" and F2 = "beta", line break, "gamma", the pattern "F1 F2" becomes
    // "alpha beta gamma".
    for (int i = 0; i < 4; ++i)
        r.properties[i] = FlattenLines(ReplaceFieldIdentifiers(mapping.patterns[i], fields));
    return r;
}

void PassportReaderScan::disconnectKit()
{
    // Clearing the flag afterwards makes a second call do nothing.
    if (m_engineStarted)
        StopReaderEngine(*m_kit);
    m_engineStarted = false;
}

void StopReaderEngine(PassportReaderKit& kit)
{
    try {
        kit.deinitEngine();
    } catch (const PassportKitError& e) {
        // The program is ending; nothing is left to do about an engine that will not stop.
        qCWarning(lcBiometrics) << "passport reader engine did not stop:" << e.message();
    }
}

} // namespace vessar::biometrics
