/*
 * Scans or loads an identity document, shows what was recognised and transfers it to a person
 * card. OpenPassportScan fetches the kit's window, points it at the card, prepares it and runs it.
 * A scan passes the chosen source and template mapping to the kit, and showRecognition fills
 * fields the operator can correct. "ОК" copies the fields and the ticked pictures to the card and
 * remembers the scanner and the template. There is one window per kit, kept and reused between
 * cards, so old results must be cleared before each use.
 */
#include "biometrics/ui/passportscanwindow.h"

#include "biometrics/log.h"
#include "biometrics/passportprovider.h"
#include "biometrics/passportreaderscan.h"
#include "biometrics/passportvisionscan.h"
#include "people/photoprocessing.h"
#include "people/ui/personcardview.h"
#include "people/ui/photoframingdialog.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/text/iniwriteerror.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::biometrics {

using vessar::session::Settings;
using vessar::session::SettingKey;

namespace {

// One window per kit, indexed by scanWindowSlot. A guarded pointer turns null when the window is
// deleted, for instance with its parent, and the next call to of() then makes a new one.
QPointer<PassportScanWindow> s_scanWindows[2];
// When set, it runs the window in place of exec().
std::function<void(PassportScanWindow&)> s_scanRunner;

int scanWindowSlot(PassportKitKind kind) { return kind == PassportKitKind::Reader ? 0 : 1; }

SettingKey scanScannerKey(PassportKitKind kind)
{
    return kind == PassportKitKind::Reader ? SettingKey::AbbyyScanner : SettingKey::PassVisScanner;
}

SettingKey scanTemplateKey(PassportKitKind kind)
{
    return kind == PassportKitKind::Reader ? SettingKey::AbbyyTemplate : SettingKey::PassVisTemplate;
}

// A null picture empties the view. Otherwise the proportions are kept: a picture of 1042 x 594 in
// the 521 x 594 document view is shown at 521 x 297.
void showFittedPicture(QLabel* view, const QImage& picture)
{
    if (picture.isNull()) {
        view->clear();
        return;
    }
    view->setPixmap(QPixmap::fromImage(picture.scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Wraps the created kit in the matching scan class, which takes ownership of it. A null result
// means the kit could not be created.
std::unique_ptr<PassportScanKit> makeScanKit(PassportKitKind kind)
{
    if (kind == PassportKitKind::Reader) {
        auto kit = CreatePassportReaderKit();
        return kit ? std::make_unique<PassportReaderScan>(std::move(kit)) : nullptr;
    }
    auto kit = CreatePassportVisionKit();
    return kit ? std::make_unique<PassportVisionScan>(std::move(kit)) : nullptr;
}

} // namespace

// The parent matters just when the window is first made; later calls return the existing window
// under its old parent. Returns nullptr after telling the operator that the kit is missing.
PassportScanWindow* PassportScanWindow::of(PassportKitKind kind, QWidget* parent)
{
    if (s_scanWindows[scanWindowSlot(kind)])
        return s_scanWindows[scanWindowSlot(kind)];
    std::unique_ptr<PassportScanKit> kit = makeScanKit(kind);
    if (!kit) {
        vessar::ui::error(MissingKitMessage(kind), parent);
        return nullptr;
    }
    // The constructor connects the kit and may throw. The slot is then not assigned and stays
    // null, so the next call tries again.
    try {
        s_scanWindows[scanWindowSlot(kind)] = new PassportScanWindow(std::move(kit), parent);
    } catch (const PassportKitError& e) {
        qCWarning(lcBiometrics) << "passport kit did not start:" << e.kind() << e.message();
        vessar::ui::error(MissingKitMessage(kind), parent);
        return nullptr;
    }
    return s_scanWindows[scanWindowSlot(kind)];
}

// Deleting a window nulls its guarded pointer, so the array is ready for new windows and a second
// call finds nothing to delete.
void PassportScanWindow::releaseAll()
{
    for (auto& w : s_scanWindows)
        delete w.data();
}

PassportScanWindow::PassportScanWindow(std::unique_ptr<PassportScanKit> kit, QWidget* parent)
    : QDialog(parent)
    , m_kit(std::move(kit))
{
    // Must ask m_kit: the parameter was moved from and is empty by now.
    const bool reader = m_kit->kind() == PassportKitKind::Reader;
    setObjectName(reader ? QStringLiteral("TForm56") : QStringLiteral("TForm67"));
    setWindowTitle(reader ? QStringLiteral("ABBYY PassportReader") : QStringLiteral("PassportVision"));

    scanners = new QComboBox(this);
    scanners->setObjectName(QStringLiteral("ComboBox1"));
    templates = new QComboBox(this);
    templates->setObjectName(QStringLiteral("ComboBox2"));
    scanButton = new QPushButton(QStringLiteral("Сканировать и распознать"), this);
    scanButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    // The seven fields share one array: 0-2 are the names, 3-6 the card's four extra properties.
    // The captions "Поле1" to "Поле4" are placeholders that connectKit replaces once the engine
    // has started.
    const char* captions[7] = {"Фамилия:", "Имя:", "Отчество:", "Поле1", "Поле2", "Поле3", "Поле4"};
    auto* fields = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        texts[i] = new QLineEdit(this);
        texts[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        texts[i]->setMinimumWidth(300);
        textLabels[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        fields->addWidget(textLabels[i], i, 0);
        fields->addWidget(texts[i], i, 1);
    }
    documentView = new QLabel(this);
    documentView->setObjectName(QStringLiteral("IEn"));
    documentView->setFixedSize(521, 594);
    documentView->setFrameShape(QFrame::Box);
    documentView->setAlignment(Qt::AlignCenter);

    // The photo tick and the processing button are children of this box, so disabling the box
    // disables both.
    portraitBox = new QGroupBox(QStringLiteral("Фотография"), this);
    portraitBox->setObjectName(QStringLiteral("GroupBox1"));
    portraitView = new QLabel(portraitBox);
    portraitView->setObjectName(QStringLiteral("IEn2"));
    portraitView->setFixedSize(150, 190);
    portraitView->setAlignment(Qt::AlignCenter);
    portraitView->setAutoFillBackground(true);
    processedHolder = new QLabel(this);
    processedHolder->setObjectName(QStringLiteral("IEn3"));
    processedHolder->setVisible(false);
    savePhoto = new QCheckBox(QStringLiteral("Сохранить фотографию"), portraitBox);
    savePhoto->setObjectName(QStringLiteral("CheckBox1"));
    processButton = new QPushButton(QStringLiteral("Обработать фотографию"), portraitBox);
    processButton->setObjectName(QStringLiteral("AdvGlowButton2"));
    auto* pv = new QVBoxLayout(portraitBox);
    pv->addWidget(portraitView, 0, Qt::AlignHCenter);
    pv->addWidget(savePhoto);
    pv->addWidget(processButton);

    saveDocument = new QCheckBox(QStringLiteral("Сохранить изображение документа"), this);
    saveDocument->setObjectName(QStringLiteral("CheckBox2"));
    okButton = new QPushButton(QStringLiteral("ОК"), this);
    okButton->setObjectName(QStringLiteral("AdvGlowButton6"));

    auto* left = new QVBoxLayout;
    auto* choice = new QGridLayout;
    choice->addWidget(new QLabel(QStringLiteral("Сканер:"), this), 0, 0);
    choice->addWidget(scanners, 0, 1);
    choice->addWidget(new QLabel(QStringLiteral("Шаблон:"), this), 1, 0);
    choice->addWidget(templates, 1, 1);
    left->addLayout(choice);
    left->addWidget(scanButton);
    left->addLayout(fields);
    left->addWidget(portraitBox);
    left->addWidget(saveDocument);
    left->addStretch(1);
    left->addWidget(okButton);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(documentView);

    connect(scanButton, &QPushButton::clicked, this, [this] { onScanAndRecognize(); });
    connect(processButton, &QPushButton::clicked, this, [this] { onProcessPortrait(); });
    connect(okButton, &QPushButton::clicked, this, [this] { onTransfer(); });
    // Comes last because it fills the combo box and the captions created above.
    connectKit();
}

// The kit is disconnected while the window's members still exist; they are destroyed after this
// body.
PassportScanWindow::~PassportScanWindow() { m_kit->disconnectKit(); }

// Lists the scanners and sets m_hasDiskEntry, which also tells onScanAndRecognize whether the
// engine started.
void PassportScanWindow::connectKit()
{
    const QStringList names = m_kit->connectKit(&m_hasDiskEntry);
    if (!m_hasDiskEntry)
        return; // the engine did not start: no scanners, no disk entry, the designed captions
    scanners->addItems(names);
    // The disk entry must stay last, since onScanAndRecognize recognises it by position. With two
    // scanners they are entries 0 and 1, and the disk is entry 2.
    scanners->addItem(diskEntry());
    scanners->setCurrentIndex(0);
    const QStringList captions = vessar::session::state().propCaptions();
    // value(i) gives an empty text when fewer than four captions are configured.
    for (int i = 0; i < 4; ++i)
        textLabels[3 + i]->setText(captions.value(i));
    // The choice is remembered by name, and the disk entry can be remembered too. A scanner that
    // is no longer connected is not found, and the first entry stays selected.
    const int remembered = scanners->findText(Settings::text(scanScannerKey(kind())), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (remembered >= 0)
        scanners->setCurrentIndex(remembered);
}

QString PassportScanWindow::diskEntry() const { return QStringLiteral("Загрузить изображение с диска"); }

// Clears pictures, texts and ticks and locks "ОК". It runs on opening and again before each scan,
// so a failed recognition cannot leave the previous document's data ready for transfer.
void PassportScanWindow::reset()
{
    m_document = QImage();
    m_portrait = QImage();
    m_processedPortrait = QImage();
    // Otherwise onTransfer would take the processed picture of an earlier document.
    m_processed = false;
    documentView->clear();
    portraitView->clear();
    processedHolder->clear();
    QPalette silver = portraitView->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    portraitView->setPalette(silver);
    portraitBox->setEnabled(false);
    for (QLineEdit* e : texts)
        e->clear();
    savePhoto->setChecked(false);
    saveDocument->setChecked(false);
    saveDocument->setEnabled(false);
    okButton->setEnabled(false);
}

// Readies the window for a card: empty results, freshly read templates and the last used template
// selected. Reading each time lets mappings saved since the last opening appear.
void PassportScanWindow::prepare()
{
    reset();
    templates->clear();
    m_mappings.clear();
    try {
        // If this fails the window still opens but with no templates, and a scan then stops at the
        // message that no template is chosen.
        m_mappings = ReadTemplateMappings(vessar::session::pFIBDatabase1(), kind());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcBiometrics) << "template mappings not read:" << e.what();
        vessar::ui::error(QStringLiteral("Не удалось прочитать шаблоны документов: %1").arg(QString::fromUtf8(e.what())), this);
    }
    // The combo box keeps the order of m_mappings, because the current index is used directly to
    // pick the mapping.
    for (const TemplateMapping& m : m_mappings)
        templates->addItem(m.name);
    if (!m_mappings.isEmpty())
        templates->setCurrentIndex(0);
    // Compared by id rather than by name, so a renamed template is still found. An unknown id
    // leaves the first template selected.
    const QString rememberedId = Settings::text(scanTemplateKey(kind()));
    for (int i = 0; i < m_mappings.size(); ++i)
        if (m_mappings[i].id == rememberedId) {
            templates->setCurrentIndex(i);
            break;
        }
    okButton->setEnabled(false);
}

void PassportScanWindow::onScanAndRecognize()
{
    // Checked before reset(), so a scan without a template leaves the results already shown in
    // place.
    const int chosen = templates->currentIndex();
    if (chosen < 0 || chosen >= m_mappings.size()) {
        vessar::ui::warning(QStringLiteral("Не выбран шаблон"), this);
        return;
    }
    reset();
    const int entry = scanners->currentIndex();
    // With two scanners the list has three entries, so entry 2 means the file and goes to the kit
    // as -1, while 0 and 1 go as scanner numbers.
    const bool fromFile = m_hasDiskEntry ? entry == scanners->count() - 1 : false;
    if (!fromFile && (entry < 0 || !m_hasDiskEntry)) {
        vessar::ui::warning(QStringLiteral("Не удалось получить сканер"), this);
        return;
    }
    try {
        const std::optional<PassportRecognition> r = m_kit->recognize(fromFile ? -1 : entry, m_mappings[chosen]);
        // An empty result raises no message; the window just stays in its cleared state.
        if (r)
            showRecognition(*r);
    } catch (const PassportKitError& e) {
        qCWarning(lcBiometrics) << "recognition failed:" << e.kind() << e.message();
        vessar::ui::error(e.message(), this);
    } catch (const std::exception& e) {
        qCWarning(lcBiometrics) << "recognition failed:" << e.what();
        vessar::ui::error(QString::fromUtf8(e.what()), this);
    }
}

void PassportScanWindow::showRecognition(const PassportRecognition& r)
{
    m_document = r.document;
    showFittedPicture(documentView, m_document);
    setPortraitView(r.portrait);
    m_portrait = r.portrait;
    // Without a portrait the photo tick stays off: "ОК" must not replace the card's photo with
    // an empty picture.
    portraitBox->setEnabled(!m_portrait.isNull());
    // The order matches onTransfer: fields 0-2 take the names, and property i goes to field 3 + i,
    // so property 0 lands in "Edit4".
    for (int i = 0; i < 3; ++i)
        texts[i]->setText(r.names[i]);
    for (int i = 0; i < 4; ++i)
        texts[3 + i]->setText(r.properties[i]);
    // The beginning of a long text is what the operator checks first.
    for (QLineEdit* e : texts)
        e->setCursorPosition(0);
    // The mapping's wish to save a picture counts only if the picture exists. The same holds for
    // the document tick below.
    savePhoto->setChecked(r.savePhoto && !m_portrait.isNull());
    saveDocument->setEnabled(!m_document.isNull());
    saveDocument->setChecked(r.saveDocument && !m_document.isNull());
    // This is the one place that unlocks "ОК", so nothing can be transferred by it before a
    // recognition has succeeded.
    okButton->setEnabled(true);
}

void PassportScanWindow::setPortraitView(const QImage& picture) { showFittedPicture(portraitView, picture); }

// Opens the framing dialog on the recognised portrait. The result goes to m_processedPortrait and
// m_portrait stays as it was, so processing again starts from the original picture and not from an
// already framed one.
void PassportScanWindow::onProcessPortrait()
{
    if (m_portrait.isNull())
        return;
    // The factor is kept at 1 or more, so a setting of 0 still gives a usable size.
    const int factor = qMax<int>(1, vessar::session::state().photoSizeFactor());
    vessar::people::PhotoFramingDialog dialog(m_portrait, factor, this);
    dialog.target = kind() == PassportKitKind::Reader ? vessar::people::FramingTarget::AbbyyPassport
                                                       : vessar::people::FramingTarget::PassVisPassport;
    dialog.receiver = [this](vessar::people::FramingTarget, const vessar::people::FramedPhoto& photo) {
        m_processedPortrait = photo.full;
        // A null result counts as not processed, and the transfer then falls back to the plain
        // portrait.
        m_processed = !photo.full.isNull();
        processedHolder->setPixmap(QPixmap::fromImage(photo.full));
        setPortraitView(photo.full);
    };
    if (runFraming)
        runFraming(dialog);
    else
        dialog.exec();
}

// Copies the results to the card, remembers the choices and closes the window. Without a card the
// copying is skipped and the rest still happens.
void PassportScanWindow::onTransfer()
{
    if (card) {
        QLineEdit* names[3] = {card->surname, card->firstName, card->patronymic};
        // The fields are copied as they stand after the operator's corrections; an empty field
        // also overwrites the card's text.
        for (int i = 0; i < 3; ++i)
            names[i]->setText(texts[i]->text());
        for (int i = 0; i < 4; ++i)
            card->props[i]->setText(texts[3 + i]->text());
        using vessar::people::PersonCardView;
        // A picture is transferred only when its tick is set and it exists. The card's page mark
        // is then ticked too, if the card has one for that page.
        if (saveDocument->isChecked() && !m_document.isNull()) {
            card->takeDocument(vessar::people::EncodeJpeg(m_document));
            if (card->marks[PersonCardView::PageDocument])
                card->marks[PersonCardView::PageDocument]->setChecked(true);
        }
        if (savePhoto->isChecked() && !m_portrait.isNull()) {
            const int factor = qMax<int>(1, vessar::session::state().photoSizeFactor());
            // A framed photo is taken as it is; an unprocessed portrait is first fitted to the
            // card with the size factor.
            card->takePhoto(m_processed ? m_processedPortrait : FitPortraitToCard(m_portrait, factor));
            if (card->marks[PersonCardView::PagePhoto])
                card->marks[PersonCardView::PagePhoto]->setChecked(true);
        }
    }
    try {
        if (scanners->currentIndex() >= 0)
            Settings::setText(scanScannerKey(kind()), scanners->currentText());
        const int chosen = templates->currentIndex();
        // The id is stored, not the name, to match the comparison in prepare().
        if (chosen >= 0 && chosen < m_mappings.size())
            Settings::setText(scanTemplateKey(kind()), m_mappings[chosen].id);
    } catch (const vessar::text::IniWriteError& e) {
        // The card has its texts already; only the remembered choice is lost.
        qCWarning(lcBiometrics) << "scan choice not remembered:" << e.what();
        vessar::ui::error(QStringLiteral("Не удалось сохранить выбор сканера и шаблона: %1").arg(QString::fromUtf8(e.what())), this);
    }
    // Reached after a failed write of the settings as well, since the card has already been
    // filled.
    accept();
}

// The window is reused, so the card must be set anew on each opening, or the results would go to
// the previous one. A missing kit has already been reported by of(), hence the silent return.
void OpenPassportScan(PassportKitKind kind, vessar::people::PersonCardView& card)
{
    QWidget* parent = card.surname ? card.surname->window() : nullptr;
    PassportScanWindow* window = PassportScanWindow::of(kind, parent);
    if (!window)
        return;
    window->card = &card;
    window->prepare();
    if (s_scanRunner)
        s_scanRunner(*window);
    else
        window->exec();
}

// Passing an empty function goes back to running the window with exec().
void SetPassportScanRunner(std::function<void(PassportScanWindow& window)> runner) { s_scanRunner = std::move(runner); }

} // namespace vessar::biometrics
