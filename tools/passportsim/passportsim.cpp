// Stand-in provider library for the two passport recognition kits. What it offers is read, when
// a kit is made, from the JSON file named by PASSPORTSIM_CONFIG (without it: the defaults below):
//   engineError   text: the ABBYY engine's start fails with it
//   serviceError  text: the PassportVision service's start fails with it
//   scanners      [{id, name, document (a picture file; empty: the invented demo page),
//                   openError (bool), scanStatus, scanMessage}]
//   templates     ABBYY templates [{id, name, fields: [{id, caption}]}]
//   recognizeMs   number: each recognition (of a scan or a picture file) takes this long, as a
//                 real kit does
// A picture file recognises as the description it carries (inventedpassport.h); one without a
// description yields only its picture.
#include "biometrics/passportreaderkit.h"
#include "biometrics/passportvisionkit.h"
#include "inventedpassport.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <atomic>

using namespace vessar::biometrics;

namespace {

// One scanner for both kits. An empty document means the demo page, and an empty scanStatus counts
// as success, so a scanner with nothing but an id works.
struct SimScanner {
    QString id;
    QString name;
    QString document;
    bool openError = false;
    QString scanStatus;
    QString scanMessage;
};

struct SimTemplate {
    QString id;
    QString name;
    QVector<VisionFieldDesc> fields;
};

// Each kit reads its own copy when it is made. A later change of the file reaches kits created
// after it, not those in use.
struct SimConfig {
    QString engineError;
    QString serviceError;
    QVector<SimScanner> scanners;
    QVector<SimTemplate> templates;
};

// Serves both sides of the comparison: SimOpenedScanner::scan returns it, and
// SimScannerManager::successStatus tells callers what to compare with.
const QString kSuccess = QStringLiteral("OK");

// The time one recognition takes (recognizeMs of the last configuration read).
std::atomic<int> g_recognizeMs{0};

// Blocks the calling thread, so a caller that recognises on its interface thread freezes for that
// time. Zero or a negative number returns at once. The value is shared by the whole library:
// making another kit changes the delay for those that already exist.
void recognitionTakesItsTime()
{
    if (const int ms = g_recognizeMs.load(); ms > 0)
        QThread::msleep(ms);
}

// The ids are the same ten that DemoDocument fills, so the demo page has a text for each of them.
// Both the default ABBYY passport template and the internal passport type use this list, and an id
// changed here must be changed there too.
QVector<VisionFieldDesc> passportFields()
{
    return {{QStringLiteral("LastName"), QStringLiteral("Фамилия")},
            {QStringLiteral("FirstName"), QStringLiteral("Имя")},
            {QStringLiteral("MiddleName"), QStringLiteral("Отчество")},
            {QStringLiteral("Name"), QStringLiteral("Имя и фамилия")},
            {QStringLiteral("BirthDate"), QStringLiteral("Дата рождения")},
            {QStringLiteral("BirthPlace"), QStringLiteral("Место рождения")},
            {QStringLiteral("Series"), QStringLiteral("Серия")},
            {QStringLiteral("Number"), QStringLiteral("Номер")},
            {QStringLiteral("IssueDate"), QStringLiteral("Дата выдачи")},
            {QStringLiteral("Issuer"), QStringLiteral("Кем выдан")}};
}

// Starts from the defaults and overrides them with what the file holds. No variable, an unreadable
// file or broken JSON all end in the defaults without an error.
SimConfig readConfig()
{
    SimConfig c;
    // The second scanner has no name and the third template below has no id, so callers meet
    // incomplete entries even without a configuration.
    c.scanners = {{QStringLiteral("SIM-1"), QStringLiteral("Сканер документов (симулятор)"), {}, false, {}, {}},
                  {QStringLiteral("SIM-0"), QString(), {}, false, {}, {}}};
    c.templates = {{QStringLiteral("RUS_PASSPORT"), QStringLiteral("Паспорт гражданина"), passportFields()},
                   {QStringLiteral("DRIVER_LICENSE"), QStringLiteral("Водительское удостоверение"),
                    {{QStringLiteral("LastName"), QStringLiteral("Фамилия")}, {QStringLiteral("FirstName"), QStringLiteral("Имя")},
                     {QStringLiteral("Number"), QStringLiteral("Номер")}}},
                   {QString(), QStringLiteral("Шаблон без идентификатора"), {}}};
    const QByteArray path = qgetenv("PASSPORTSIM_CONFIG");
    // Reset before the early returns, otherwise a kit made without a configuration would keep the
    // delay of the one before it.
    g_recognizeMs.store(0);
    if (path.isEmpty())
        return c;
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return c;
    // Broken JSON gives an empty object here. The errors then read as empty texts, the delay as 0,
    // and the lists keep their defaults.
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    c.engineError = o.value(QStringLiteral("engineError")).toString();
    c.serviceError = o.value(QStringLiteral("serviceError")).toString();
    g_recognizeMs.store(o.value(QStringLiteral("recognizeMs")).toInt());
    // The key's presence decides, not its content: "scanners": [] means no scanner at all, while a
    // missing key leaves the two defaults. The templates below follow the same rule.
    if (o.contains(QStringLiteral("scanners"))) {
        c.scanners.clear();
        for (const QJsonValue& v : o.value(QStringLiteral("scanners")).toArray()) {
            const QJsonObject s = v.toObject();
            c.scanners.push_back({s.value(QStringLiteral("id")).toString(), s.value(QStringLiteral("name")).toString(),
                                  s.value(QStringLiteral("document")).toString(), s.value(QStringLiteral("openError")).toBool(),
                                  s.value(QStringLiteral("scanStatus")).toString(), s.value(QStringLiteral("scanMessage")).toString()});
        }
    }
    if (o.contains(QStringLiteral("templates"))) {
        c.templates.clear();
        for (const QJsonValue& v : o.value(QStringLiteral("templates")).toArray()) {
            const QJsonObject t = v.toObject();
            // A configured template without "fields" has none. It doesn't fall back to
            // passportFields(), even under the id RUS_PASSPORT.
            SimTemplate st{t.value(QStringLiteral("id")).toString(), t.value(QStringLiteral("name")).toString(), {}};
            for (const QJsonValue& fv : t.value(QStringLiteral("fields")).toArray())
                st.fields.push_back({fv.toObject().value(QStringLiteral("id")).toString(),
                                     fv.toObject().value(QStringLiteral("caption")).toString()});
            c.templates.push_back(st);
        }
    }
    return c;
}

// A page as the kits see it: its picture and what can be read from it.
struct SimPage {
    QImage picture;
    // Filled when described is true. Otherwise it stays empty, and the readers below test the flag
    // before they use it.
    passportsim::InventedDocument doc;
    bool described = false;
};

// Both kits get their pages here, from scanners and files alike. An empty name gives the demo
// page, a file that can't be loaded throws EImageLoad, and a picture without a description is
// accepted with described left false.
SimPage loadPage(const QString& file)
{
    SimPage page;
    if (file.isEmpty()) {
        page.doc = passportsim::DemoDocument();
        // The demo page goes through PNG and back, so its picture carries the description just as
        // one loaded from disk would.
        page.picture = QImage::fromData(passportsim::EncodeDocumentPng(page.doc), "PNG");
        page.described = true;
        return page;
    }
    page.picture = QImage(file);
    if (page.picture.isNull())
        throw PassportKitError(QStringLiteral("EImageLoad"), QStringLiteral("Не удалось загрузить изображение: ") + file);
    page.described = passportsim::ReadDocumentDescription(page.picture, &page.doc);
    return page;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Cuts the portrait out of the page in page pixels and encodes it as PNG. No description or no
// frame gives an empty array, which callers take as "no photo". With portraitBytes = 10 just the
// first 10 bytes of the PNG come back, which is no longer a readable picture; a number above the
// real size gives all of it.
QByteArray portraitBytes(const SimPage& page)
{
    if (!page.described || page.doc.portrait.isEmpty())
        return {};
    const QByteArray png = pngBytes(page.picture.copy(page.doc.portrait));
    return page.doc.portraitBytes > 0 ? png.left(page.doc.portraitBytes) : png;
}

// The one range check for scanner positions. It also catches the -1 that stands for "none selected
// yet". The reference points into the given configuration and lives no longer than that does.
const SimScanner& scannerAt(const SimConfig& c, int position)
{
    if (position < 0 || position >= c.scanners.size())
        throw PassportKitError(QStringLiteral("EScanner"), QStringLiteral("Сканер не найден"));
    return c.scanners[position];
}

// ---- ABBYY ----------------------------------------------------------------------------------

class SimReaderField : public ReaderField {
public:
    // Document fields fill either the text or the value: recognised fields come with a text and an
    // empty value, the two picture fields the other way round.
    SimReaderField(QString id, QString text, QString value) : m_id(std::move(id)), m_text(std::move(text)), m_value(std::move(value)) {}
    QString fieldId() const override { return m_id; }
    bool hasValue() const override { return !m_value.isEmpty() || !m_text.isEmpty(); }
    QString recognizedText() const override { return m_text; }
    // Form 2 is the value and any other number the text. A recognised field such as LastName is
    // therefore empty in form 2, and a picture field is empty in the others.
    QString valueText(int form) const override { return form == 2 ? m_value : m_text; }

private:
    QString m_id, m_text, m_value;
};

class SimReaderDocument : public ReaderDocument {
public:
    // Builds all fields at once: the described ones in their order, then FullImage and Photo. A
    // picture without a description thus has exactly two fields, and its Photo is empty, so
    // hasValue() is false for it.
    explicit SimReaderDocument(const SimPage& page)
    {
        if (page.described)
            for (const auto& f : page.doc.fields)
                m_fields.push_back(std::make_shared<SimReaderField>(f.id, f.text, QString()));
        // Base64 broken into lines, as the kit delivers long values.
        QString full = QString::fromLatin1(pngBytes(page.picture).toBase64());
        // The step is 78 because each inserted break moves the rest by two characters, which keeps
        // the lines at 76. With 200 characters the breaks go in at 76 and 154, giving lines of 76,
        // 76 and 48. A text of exactly 76 gets no break at its end.
        for (int i = 76; i < full.size(); i += 78)
            full.insert(i, QStringLiteral("\r\n"));
        m_fields.push_back(std::make_shared<SimReaderField>(QStringLiteral("FullImage"), QString(), full));
        // Unlike the full image, the portrait's Base64 stays on one line, so readers have to
        // accept both shapes.
        const QByteArray portrait = portraitBytes(page);
        m_fields.push_back(std::make_shared<SimReaderField>(QStringLiteral("Photo"), QString(),
                                                            QString::fromLatin1(portrait.toBase64())));
    }
    int fieldCount() const override { return int(m_fields.size()); }
    // A position out of range gives a null pointer, not an exception.
    std::shared_ptr<ReaderField> fieldAt(int position) const override { return m_fields.value(position); }
    // The first match wins, and the described fields stand before the pictures: a description with
    // its own "Photo" field would hide the real one. An unknown name gives null.
    std::shared_ptr<ReaderField> fieldByName(const QString& name) const override
    {
        for (const auto& f : m_fields)
            if (f->fieldId() == name)
                return f;
        return nullptr;
    }
    // The number is ignored. FullImage and Photo give an empty text here, as their content is in
    // the value; use valueText(2) for them.
    QString namedFieldText(const QString& name, int) const override
    {
        const auto f = fieldByName(name);
        return f ? f->recognizedText() : QString();
    }

private:
    QVector<std::shared_ptr<ReaderField>> m_fields;
};

class SimTemplateList : public ReaderTemplateList {
public:
    explicit SimTemplateList(QVector<SimTemplate> t) : m_t(std::move(t)) {}
    int templateCount() const override { return int(m_t.size()); }
    // Out of range gives an empty id, which looks the same as the default template that has no id.
    // Count with templateCount() instead of stopping at the first empty id.
    QString templateIdAt(int position) const override { return m_t.value(position).id; }
    QString templateName(const QString& id) const override
    {
        for (const auto& t : m_t)
            if (t.id == id)
                return t.name;
        return {};
    }

private:
    QVector<SimTemplate> m_t;
};

class SimReaderTemplate : public ReaderTemplate {
public:
    explicit SimReaderTemplate(SimTemplate t) : m_t(std::move(t)) {}
    int templateFieldCount() const override { return int(m_t.fields.size()); }
    QString templateFieldIdAt(int position) const override { return m_t.fields.value(position).id; }
    QString templateFieldCaption(const QString& fieldId) const override
    {
        for (const auto& f : m_t.fields)
            if (f.id == fieldId)
                return f.caption;
        return {};
    }

private:
    SimTemplate m_t;
};

// Expected use is initEngine, selectScanner, then scanAndRecognize; recognizeFile needs no
// scanner. The initialised flag is merely reported: scanning and recognition here don't test it.
// Templates and documents handed out hold their own copies, so they outlive the kit.
class SimReaderKit : public PassportReaderKit {
public:
    SimReaderKit() : m_c(readConfig()) {}
    bool isEngineInitialized() const override { return m_initialized; }
    // Throws before the flag is set, so after a failed start isEngineInitialized() still tells the
    // truth.
    void initEngine(const ReaderInitParams&) override
    {
        if (!m_c.engineError.isEmpty())
            throw PassportKitError(QStringLiteral("EEngineStart"), m_c.engineError);
        m_initialized = true;
    }
    void finishInit() override {}
    void deinitEngine() override { m_initialized = false; }
    int scannerCount() const override { return int(m_c.scanners.size()); }
    QString scannerName(int position) const override { return scannerAt(m_c, position).name; }
    // scannerAt throws before either member is assigned, so a bad position leaves the earlier
    // selection in place.
    void selectScanner(int position) override { m_scanner = scannerAt(m_c, position).id, m_position = position; }
    std::shared_ptr<ReaderTemplateList> templateList() const override { return std::make_shared<SimTemplateList>(m_c.templates); }
    std::shared_ptr<ReaderTemplate> templateById(const QString& id) const override
    {
        for (const auto& t : m_c.templates)
            if (t.id == id)
                return std::make_shared<SimReaderTemplate>(t);
        // An unknown id is an exception and not a null pointer. Both recognition methods below
        // rely on that.
        throw PassportKitError(QStringLiteral("ETemplateNotFound"), QStringLiteral("Шаблон не найден: ") + id);
    }
    std::shared_ptr<ReaderDocument> recognizeFile(const QString& fileName, const QString& templateId) override
    {
        // Called for its exception alone, the result is dropped. It stands before the delay, so an
        // unknown template fails at once, while an unreadable file fails after the waiting time.
        templateById(templateId);
        recognitionTakesItsTime();
        return std::make_shared<SimReaderDocument>(loadPage(fileName));
    }
    // The checks run in a fixed order: template, selected scanner, opening, scan status, and last
    // the page itself. If several things are wrong, the first in this order is reported.
    std::shared_ptr<ReaderDocument> scanAndRecognize(const QString& templateId) override
    {
        templateById(templateId);
        // Without a selectScanner() before it, the position is still -1 and this throws EScanner.
        const SimScanner& s = scannerAt(m_c, m_position);
        if (s.openError)
            throw PassportKitError(QStringLiteral("EScannerOpen"), QStringLiteral("Сканер не отвечает"));
        if (!s.scanStatus.isEmpty() && s.scanStatus != kSuccess)
            throw PassportKitError(QStringLiteral("EScan"), QStringLiteral("Сканирование не удалось. Код: ") + s.scanStatus +
                                                                QStringLiteral(", сообщение: ") + s.scanMessage);
        // Failed scans have left by now, so the delay applies just to scans that reach
        // recognition.
        recognitionTakesItsTime();
        return std::make_shared<SimReaderDocument>(loadPage(s.document));
    }

private:
    SimConfig m_c;
    bool m_initialized = false;
    QString m_scanner;
    int m_position = -1;
};

// ---- PassportVision -------------------------------------------------------------------------

class SimPicture : public VisionPicture {
public:
    // In the initialisers the inner names are the parameters, the outer ones the members. The
    // bytes are kept apart from the page because they need not be its encoding: for a portrait the
    // page is whole while the bytes hold the cut-out.
    SimPicture(SimPage page, QByteArray bytes) : page(std::move(page)), bytes(std::move(bytes)) {}
    QByteArray encodedBytes() const override { return bytes; }
    SimPage page;
    QByteArray bytes;
};

// The id is public so that SimTemplateProvider can read it after its cast; callers outside see
// just the field list.
class SimDocumentType : public VisionDocumentType {
public:
    SimDocumentType(QString id, QVector<VisionFieldDesc> fields) : id(std::move(id)), m_fields(std::move(fields)) {}
    QVector<VisionFieldDesc> typeFields() const override { return m_fields; }
    QString id;

private:
    QVector<VisionFieldDesc> m_fields;
};

class SimDocumentGroup : public VisionDocumentGroup {
public:
    VisionDocumentTypeRef internalPassport() const override
    {
        return std::make_shared<SimDocumentType>(QStringLiteral("RussianPassport"), passportFields());
    }
    // Here the plain ids hold the Latin spelling and those ending in Ru the Russian one, whereas
    // for the internal passport LastName is the Russian name. Code that maps fields has to look at
    // the type first.
    VisionDocumentTypeRef foreignPassport() const override
    {
        return std::make_shared<SimDocumentType>(QStringLiteral("RussianForeignPassport"),
                                                 QVector<VisionFieldDesc>{{QStringLiteral("LastNameRu"), QStringLiteral("Фамилия")},
                                                                          {QStringLiteral("FirstNameRu"), QStringLiteral("Имя")},
                                                                          {QStringLiteral("LastName"), QStringLiteral("Фамилия (лат.)")},
                                                                          {QStringLiteral("FirstName"), QStringLiteral("Имя (лат.)")},
                                                                          {QStringLiteral("Number"), QStringLiteral("Номер")},
                                                                          {QStringLiteral("BirthDate"), QStringLiteral("Дата рождения")}});
    }
    VisionDocumentTypeRef insuranceCertificate() const override
    {
        return std::make_shared<SimDocumentType>(QStringLiteral("RussianInsuranceCertificate"),
                                                 QVector<VisionFieldDesc>{{QStringLiteral("Number"), QStringLiteral("Номер СНИЛС")},
                                                                          {QStringLiteral("LastName"), QStringLiteral("Фамилия")},
                                                                          {QStringLiteral("FirstName"), QStringLiteral("Имя")},
                                                                          {QStringLiteral("MiddleName"), QStringLiteral("Отчество")}});
    }
};

class SimCatalogue : public VisionDocumentCatalogue {
public:
    std::shared_ptr<VisionDocumentGroup> documentGroup() const override { return std::make_shared<SimDocumentGroup>(); }
};

class SimVisionTemplate : public VisionTemplate {
public:
    explicit SimVisionTemplate(QString id) : id(std::move(id)) {}
    QString id;
};

class SimTemplateProvider : public VisionTemplateProvider {
public:
    VisionTemplateRef templateForType(const VisionDocumentTypeRef& type) const override
    {
        // The cast gives null both for an empty reference and for a type that isn't from this
        // library, so one test covers both.
        const auto* t = dynamic_cast<const SimDocumentType*>(type.get());
        if (!t)
            throw PassportKitError(QStringLiteral("ETemplate"), QStringLiteral("Неизвестный тип документа"));
        return std::make_shared<SimVisionTemplate>(t->id);
    }
};

class SimScanSettings : public VisionScanSettings {
public:
    void setScanValueA(int v) override { m_s.valueA = v; }
    void setScanValueB(int v) override { m_s.valueB = v; }
    void setScanOption(int v) override { m_s.option = v; }
    // Returns the settings collected so far as a value. Setters called afterwards don't reach a
    // copy already taken.
    VisionOpeningSettings openingSettings() const override { return m_s; }

private:
    VisionOpeningSettings m_s;
};

class SimOpenedScanner : public VisionOpenedScanner {
public:
    explicit SimOpenedScanner(SimScanner s) : m_s(std::move(s)) {}
    // A failed scan is returned as status and message, whereas the ABBYY kit throws for the same
    // configuration. Callers must compare with successStatus() before they ask for the picture.
    VisionOutcome scan(int) override
    {
        if (!m_s.scanStatus.isEmpty() && m_s.scanStatus != kSuccess)
            return {m_s.scanStatus, m_s.scanMessage};
        return {kSuccess, {}};
    }
    // Does not look at the scan's outcome. The document is loaded anew at each call, so a file
    // replaced between two scans shows up, and an unreadable one throws here and not in scan().
    VisionPictureRef scannedPicture(int) override
    {
        SimPage page = loadPage(m_s.document);
        // Encoded in a statement of its own, before the page is moved: within one call the order
        // of arguments isn't fixed, and the picture might already be gone.
        const QByteArray bytes = pngBytes(page.picture);
        return std::make_shared<SimPicture>(std::move(page), bytes);
    }

private:
    SimScanner m_s;
};

class SimVisionScanner : public VisionScanner {
public:
    explicit SimVisionScanner(SimScanner s) : m_s(std::move(s)) {}
    QString scannerId() const override { return m_s.id; }
    QString scannerName() const override { return m_s.name; }
    std::shared_ptr<VisionOpenedScanner> openScanner(const VisionOpeningSettings& settings) override
    {
        // Opening demands valueA = 300 and fails with the same error as a dead scanner. With
        // setScanValueA(24), for example, it throws, so a wrongly passed setting shows up at once.
        if (m_s.openError || settings.valueA != 300)
            throw PassportKitError(QStringLiteral("EScannerOpen"), QStringLiteral("Сканер не отвечает"));
        return std::make_shared<SimOpenedScanner>(m_s);
    }

private:
    SimScanner m_s;
};

class SimScannerManager : public VisionScannerManager {
public:
    explicit SimScannerManager(QVector<SimScanner> s) : m_s(std::move(s)) {}
    // Both arguments are ignored: all configured scanners are listed, also those whose opening
    // will fail and those without a name.
    QVector<std::shared_ptr<VisionScanner>> listScanners(const VisionTemplateRef&, bool) override
    {
        QVector<std::shared_ptr<VisionScanner>> out;
        for (const auto& s : m_s)
            out.push_back(std::make_shared<SimVisionScanner>(s));
        return out;
    }
    std::shared_ptr<VisionScanSettings> scanSettingsFor(const VisionTemplateRef&) override { return std::make_shared<SimScanSettings>(); }
    int defaultScanValue() const override { return 24; }
    int defaultScanOption() const override { return 1; }
    QString successStatus() const override { return kSuccess; }

private:
    QVector<SimScanner> m_s;
};

class SimPictureLoader : public VisionPictureLoader {
public:
    VisionPictureRef loadPicture(const QString& fileName) override
    {
        // Goes first because it throws for a file that isn't a picture, so the bytes below are
        // read for loadable files alone.
        SimPage page = loadPage(fileName);
        QFile f(fileName);
        // The bytes are those on disk, not a new encoding: a JPEG stays a JPEG, whereas scanned
        // pictures come as PNG. With an empty name the demo page is loaded, but the file can't be
        // opened and the bytes stay empty.
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        return std::make_shared<SimPicture>(std::move(page), bytes);
    }
};

class SimArea : public VisionPictureArea {
public:
    explicit SimArea(bool portrait) : m_portrait(portrait) {}
    // The new picture keeps the whole page and differs in its bytes. A caller has to take the
    // cut-out from encodedBytes(); recognising the cut-out again would yield the fields of the
    // full page.
    VisionPictureRef cutOut(PassportVisionKit&, const VisionPictureRef& picture) const override
    {
        const auto* p = dynamic_cast<const SimPicture*>(picture.get());
        if (!p)
            throw PassportKitError(QStringLiteral("EPicture"), QStringLiteral("Нет изображения"));
        return std::make_shared<SimPicture>(p->page, m_portrait ? portraitBytes(p->page) : pngBytes(p->page.picture));
    }

private:
    bool m_portrait;
};

// Holds a shared reference to the picture, so the areas and fields can still be fetched after the
// caller has let go of it.
class SimResult : public VisionResult {
public:
    SimResult(VisionPictureRef source, QString tmpl) : m_source(std::move(source)), m_tmpl(std::move(tmpl)) {}
    VisionPictureRef sourcePicture() const override { return m_source; }
    QVector<std::shared_ptr<VisionPictureArea>> pictureAreas() const override
    {
        // The full page comes first. The portrait follows when the description has a frame, so one
        // or two areas are returned, and a caller can't count on the second.
        QVector<std::shared_ptr<VisionPictureArea>> out{std::make_shared<SimArea>(false)};
        // A static cast is enough because SimRecognizer has tested the type before it makes a
        // result. Anyone creating a SimResult elsewhere has to do the same.
        const auto* p = static_cast<const SimPicture*>(m_source.get());
        if (p->page.described && !p->page.doc.portrait.isEmpty())
            out.push_back(std::make_shared<SimArea>(true));
        return out;
    }
    // Gives what the page's description holds, whichever template was used: a demo page recognised
    // as an insurance certificate still returns its passport fields. Without a description the
    // list is empty.
    QVector<VisionField> fields() const override
    {
        QVector<VisionField> out;
        const auto* p = static_cast<const SimPicture*>(m_source.get());
        if (p->page.described)
            for (const auto& f : p->page.doc.fields)
                out.push_back({f.id, f.text});
        return out;
    }

private:
    VisionPictureRef m_source;
    QString m_tmpl;
};

class SimRecognizer : public VisionRecognizer {
public:
    std::shared_ptr<VisionResult> recognize(const VisionPictureRef& picture, const VisionTemplateRef& tmpl) override
    {
        const auto* t = dynamic_cast<const SimVisionTemplate*>(tmpl.get());
        // Null references and objects of another library fail both casts alike, and they do so
        // before the delay.
        if (!dynamic_cast<const SimPicture*>(picture.get()) || !t)
            throw PassportKitError(QStringLiteral("ERecognize"), QStringLiteral("Нечего распознавать"));
        recognitionTakesItsTime();
        return std::make_shared<SimResult>(picture, t->id);
    }
};

// startService has to succeed before any part is asked for. The parts hold copies and no link to
// the kit, so those handed out earlier go on working after stopService, which just prevents new
// ones.
class SimVisionKit : public PassportVisionKit {
public:
    SimVisionKit() : m_c(readConfig()) {}
    void startService() override
    {
        if (!m_c.serviceError.isEmpty())
            throw PassportKitError(QStringLiteral("EServiceStart"), m_c.serviceError);
        m_started = true;
    }
    void stopService() override { m_started = false; }
    std::shared_ptr<VisionScannerManager> scannerManager() override { return started(std::make_shared<SimScannerManager>(m_c.scanners)); }
    std::shared_ptr<VisionPictureLoader> pictureLoader() override { return started(std::make_shared<SimPictureLoader>()); }
    std::shared_ptr<VisionRecognizer> recognizer() override { return started(std::make_shared<SimRecognizer>()); }
    std::shared_ptr<VisionTemplateProvider> templateProvider() override { return started(std::make_shared<SimTemplateProvider>()); }
    std::shared_ptr<VisionDocumentCatalogue> documentCatalogue() override { return started(std::make_shared<SimCatalogue>()); }

private:
    // Common gate for the five parts. The part is already built when the test runs, which costs
    // little since the constructors merely store what they are given. T is the pointer to the
    // concrete class, converted to the interface on return.
    template <typename T>
    T started(T part)
    {
        if (!m_started)
            throw PassportKitError(QStringLiteral("EServiceStopped"), QStringLiteral("Служба не запущена"));
        return part;
    }
    SimConfig m_c;
    bool m_started = false;
};

} // namespace

// The C linkage keeps the names unmangled, so a program can look them up in the loaded library by
// these exact texts. Each call makes a new kit, which reads the configuration again, and the
// caller owns it.
extern "C" Q_DECL_EXPORT PassportReaderKit* vessar_create_passport_reader() { return new SimReaderKit; }
extern "C" Q_DECL_EXPORT PassportVisionKit* vessar_create_passport_vision() { return new SimVisionKit; }
