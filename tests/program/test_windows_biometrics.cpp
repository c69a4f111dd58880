// The windows of the person card's pictures, fingerprints and passports, and of the fingerprint
// readers, opened through their openers in the program's own window with the stand-ins running:
// the simulated reader provider on the demo readers' addresses and the stand-in passport kits.
#include "programfixture.h"

#include "biometrics/ui/fingerprintdialog.h"
#include "biometrics/ui/passportscanwindow.h"
#include "biometrics/ui/readernetworkdialog.h"
#include "integration/modulepages.h"
#include "integration/ui/modulessectionpanel.h"
#include "people/ui/personcardview.h"
#include "people/ui/photoframingdialog.h"
#include "people/ui/videocapturedialog.h"
#include "session/sessionstate.h"
#include "people/ui/usersectionpanel.h"
#include "platform/ui/grid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QSlider>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>

using namespace wholeprogram;

namespace {

using vessar::people::PersonCardView;

QTabWidget* cardPager()
{
    return g_program->panel<vessar::people::UsersSectionPanel>(Section::People)->cardHost().pager;
}

// The card on Соколов with the page that holds `name` shown by its tab; that widget.
QWidget* onCardPage(const char* name)
{
    openFirstPersonCard();
    QTabWidget* pager = cardPager();
    for (int page = 0; page < pager->count(); ++page)
        if (QWidget* w = pager->widget(page)->findChild<QWidget*>(QString::fromUtf8(name))) {
            clickTab(pager, page);
            return w;
        }
    ADD_FAILURE() << "no page of the card holds " << name;
    return nullptr;
}

void clickOnCard(const char* name)
{
    auto* b = qobject_cast<QAbstractButton*>(onCardPage(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isVisible()) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
}

// The Smartec page shown by its tab with its first reader chosen; then the button `name`.
void onFirstReader(const char* name)
{
    auto* panel = g_program->panel<vessar::integration::ModulesSectionPanel>(Section::Modules);
    auto& p = panel->pages[int(vessar::integration::ModulePage::Smartec)];
    clickTab(panel->pager, panel->pager->indexOf(p.widget));
    ASSERT_GT(p.grid->DataRowCount(), 0);
    p.grid->SetRow(1);
    emit p.grid->cellClicked(1, 1);
    auto* b = p.widget->findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
}

// A photo to load: 300 x 400 pixels.
QString photoFile()
{
    static QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/photo.jpg");
    if (!QFile::exists(name)) {
        QImage picture(300, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(name, "JPG");
    }
    return name;
}

// A passport kit's window: the simulated kit's scanners, the first chosen, then loading from disk; the document
// templates of `table`, the first chosen.
void expectPassportKit(QWidget* w, const char* table)
{
    auto* d = qobject_cast<vessar::biometrics::PassportScanWindow*>(w);
    ASSERT_NE(d, nullptr);
    ASSERT_GE(d->scanners->count(), 2);
    EXPECT_EQ(d->scanners->itemText(0), QStringLiteral("Сканер документов (симулятор)"));
    EXPECT_EQ(d->scanners->itemText(d->scanners->count() - 1), QStringLiteral("Загрузить изображение с диска"));
    const QString table_ = QString::fromLatin1(table);
    EXPECT_EQ(d->templates->count(), g_program->mainValue(QStringLiteral("SELECT count(*) FROM ") + table_).toInt());
    EXPECT_EQ(d->templates->currentText(), g_program->mainValue(QStringLiteral("SELECT FIRST 1 TMPL_NAME FROM ") + table_).toString());
}

const OpenerRows rows{{
    // The fingerprints of the card: a free finger's double click enrols at a reader, the
    // synchronisation goes to the readers of the installation.
    {A | C, Section::People, "a double click on a free finger of the card's fingerprints (fingerprint_0)",
     [] {
         QWidget* finger = onCardPage("fingerprint_0");
         ASSERT_NE(finger, nullptr);
         QTest::mouseDClick(finger, Qt::LeftButton);
     },
     "TForm52",
     // The enrolment at the reader runs under its progress window, which counts the reader's
     // touches; cancelled there, nothing is taken.
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::biometrics::FingerprintDialog*>(w);
         ASSERT_NE(d, nullptr);
         const int reader = d->choices->findText(QStringLiteral("Проходная, вход (OV9)"));
         ASSERT_GE(reader, 0) << "the reader is not offered";
         d->choices->setCurrentIndex(reader);
         EXPECT_TRUE(expectWindow([d] { d->scanButton->click(); }, QStringLiteral("TForm53"), [](QWidget* progress) {
             auto* counter = progress->findChild<QLabel*>(QStringLiteral("Label2"));
             ASSERT_NE(counter, nullptr);
             EXPECT_TRUE(testsupport::waitUntil([&] { return counter->text() == QStringLiteral("1"); }, 5000))
                 << "the reader's touch was not counted: " << counter->text().toStdString();
             auto* cancel = progress->findChild<QPushButton*>();
             ASSERT_NE(cancel, nullptr);
             EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
             cancel->click();
         }));
         EXPECT_TRUE(d->key->text().isEmpty());
     },
     {"Прервано пользователем"}},
    {A | C, Section::People, "\"Синхронизировать\" of the card's fingerprints (AdvGlowButton188)",
     [] { clickOnCard("AdvGlowButton188"); }, "TForm55",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QString::fromUtf8(kSokolov))); }},
    // The passport kits of the card.
    {A | C, Section::People, "\"ABBYY\" of the card (AbbyyButton)", [] { clickOnCard("AbbyyButton"); }, "TForm56",
     [](QWidget* w) {
         EXPECT_TRUE(shows(w, QStringLiteral("ABBYY PassportReader")));
         expectPassportKit(w, "ABBYY_TMPLS");
     }},
    {A | C, Section::People, "\"PassportVision\" of the card (PassVisButton)", [] { clickOnCard("PassVisButton"); }, "TForm67",
     [](QWidget* w) {
         EXPECT_TRUE(shows(w, QStringLiteral("PassportVision")));
         expectPassportKit(w, "PASSVIS_TMPLS");
     }},
    // The card's pictures: a photo from a file is framed, the camera and the scanner.
    {A | C, Section::People, "\"Загрузить фотографию\" of the card (AdvGlowButton43)",
     [] {
         g_program->script.file(photoFile());
         clickOnCard("AdvGlowButton43");
     },
     "TForm45",
     // The picture of the file, framed to the card's 400 x 534.
     [](QWidget* w) {
         EXPECT_TRUE(shows(w, QStringLiteral("Обработка фотографии")));
         auto* d = qobject_cast<vessar::people::PhotoFramingDialog*>(w);
         ASSERT_NE(d, nullptr);
         const QImage framed = d->result().full;
         ASSERT_EQ(framed.size(), QSize(400, 534) * int(vessar::session::state().photoSizeFactor()));
         const QColor middle = framed.pixelColor(framed.width() / 2, framed.height() / 2);
         const QColor file(Qt::darkCyan);
         EXPECT_LE(std::abs(middle.red() - file.red()) + std::abs(middle.green() - file.green()) + std::abs(middle.blue() - file.blue()), 24)
             << middle.name().toStdString();
     }},
    {A | C, Section::People, "\"Видеозахват\" of the card (AdvGlowButton64)", [] { clickOnCard("AdvGlowButton64"); }, "TForm11",
     // A camera's frame shows: the crop window moves over its width and height.
     [](QWidget* w) {
         EXPECT_TRUE(shows(w, QStringLiteral("Видеозахват")));
         auto* d = qobject_cast<vessar::people::VideoCaptureDialog*>(w);
         ASSERT_NE(d, nullptr);
         d->addSimulatedDevice(QStringLiteral("Симулятор камеры"));
         QImage picture(640, 480, QImage::Format_RGBA8888);
         picture.fill(Qt::darkCyan);
         QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_RGBA8888));
         ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
         for (int y = 0; y < picture.height(); ++y)
             std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), picture.constScanLine(y), size_t(picture.width()) * 4);
         frame.unmap();
         d->videoSink()->setVideoFrame(frame);
         ASSERT_TRUE(testsupport::waitUntil([&] { return !d->lastFrame().isNull(); }, 3000));
         EXPECT_EQ(d->lastFrame().size(), picture.size());
         EXPECT_EQ(d->lastFrame().pixelColor(320, 240), QColor(Qt::darkCyan));
         EXPECT_EQ(d->cropX->maximum(), 640 - vessar::people::VideoCaptureDialog::kCropWidth);
         EXPECT_EQ(d->cropY->maximum(), 480 - vessar::people::VideoCaptureDialog::kCropHeight);
         EXPECT_TRUE(d->captureButton->isEnabled());
     }},
    {A | C, Section::People, "\"Сканировать\" of the card's document (AdvToolBarButton33)",
     [] { clickOnCard("AdvToolBarButton33"); }, "TForm27",
     // No document scanner is attached here: the window says so.
     [](QWidget* w) {
         EXPECT_TRUE(shows(w, QStringLiteral("Сканирование документа")));
         testsupport::waitUntil([] { return !g_program->script.records().empty(); }, 3000);
     },
     {"Сканер не обнаружен!"}},
    // The readers of the Smartec page: the network settings of one, the load of its fingerprints.
    {A, Section::Modules, "\"Сетевые настройки\" (AdvGlowButton3) of the Smartec page's first reader",
     [] { onFirstReader("AdvGlowButton183"); }, "TForm51",
     [](QWidget* reader) {
         auto* network = reader->findChild<QPushButton*>(QStringLiteral("AdvGlowButton3"));
         ASSERT_NE(network, nullptr);
         // The address the reader reports, which is the one it is registered under.
         EXPECT_TRUE(expectWindow([&] { network->click(); }, QStringLiteral("TForm59"), [](QWidget* w) {
             auto* d = qobject_cast<vessar::biometrics::ReaderNetworkDialog*>(w);
             ASSERT_NE(d, nullptr);
             EXPECT_EQ(d->addressEdit->text(), g_program->mainValue(QStringLiteral("SELECT FIRST 1 SERVER FROM SMARTEC_RDS ORDER BY ID")).toString());
             EXPECT_EQ(d->portEdit->text(), g_program->mainValue(QStringLiteral("SELECT FIRST 1 PORT FROM SMARTEC_RDS ORDER BY ID")).toString());
         }));
     }},
    {A, Section::Modules, "\"Загрузить данные в считыватель\" of the Smartec page's first reader (AdvGlowButton187)",
     [] { onFirstReader("AdvGlowButton187"); }, "TForm54",
     [](QWidget* w) { EXPECT_TRUE(shows(w, QStringLiteral("Проходная, вход (OV9)"))); }},
}};

} // namespace
