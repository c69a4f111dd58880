/*
 * Adds a row of photo buttons and a document toolbar to pages the card already has, and routes
 * each click to a free function. Pictures coming in end in the card's takePhoto or takeDocument;
 * pictures going out are decoded again from the bytes the card holds. The camera and the shared
 * framing receiver find their card through one guarded pointer, whereas file loading and scanning
 * capture the card they were called with. Installation must come first, because it creates the
 * buttons that cardPictureButtons later looks up by object name.
 */
#include "people/ui/cardpictureactions.h"

#include "mainwindow/ui/imageviewerdialog.h"
#include "mainwindow/ui/imagezoomview.h"
#include "people/log.h"
#include "people/photoimport.h"
#include "people/photoprocessing.h"
#include "people/ui/peoplework.h"
#include "people/ui/personcardview.h"
#include "people/ui/photoframingdialog.h"
#include "people/ui/scandialog.h"
#include "people/ui/videocapturedialog.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/waitcursor.h"
#include "session/sessionstate.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace vessar::people {

namespace {

// The card the camera and the framing deliver to (the users section has one card).
QPointer<PersonCardView>& currentCard()
{
    // QPointer becomes null when the card is destroyed, so a receiver called afterwards drops the
    // picture instead of reaching a deleted widget. The reference lets callers both read and
    // replace the card.
    static QPointer<PersonCardView> card;
    return card;
}

// The page is taken to be the direct parent of the view, so putting a container between them would
// move the buttons and the dialogs' parent to that container.
QWidget* pageOf(QWidget* w)
{
    return w ? w->parentWidget() : nullptr;
}

QImage documentImage(PersonCardView* card)
{
    QImage img;
    // Empty or undecodable bytes leave a null image, which holdsPicture then turns down, so the
    // result of the decoding needs no test here.
    img.loadFromData(card->documentBytes());
    return img;
}

// "holds a picture": at least 2 x 2 pixels.
bool holdsPicture(const QImage& img)
{
    // A null image measures 0 x 0 and fails too, so callers need no isNull test. A 1 x 40 picture
    // is refused, a 2 x 2 one passes.
    return img.width() >= 2 && img.height() >= 2;
}

void savePicture(const QImage& img, QWidget* parent)
{
    // An empty name means the operator cancelled, and nothing is written or reported.
    QString file = vessar::ui::saveFileName(QStringLiteral("Сохранить"), {},
                                            QStringLiteral("JPEG (*.jpg);;PNG (*.png);;BMP (*.bmp)"), parent);
    if (file.isEmpty())
        return;
    // QImage::save takes the format from the suffix, so a bare name needs one: "photo" becomes
    // "photo.jpg", while "photo.png" stays PNG. A suffix Qt cannot write makes save fail and
    // brings up the message below.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".jpg");
    if (!img.save(file))
        vessar::ui::error(QStringLiteral("Не удалось сохранить изображение в файл \"%1\".").arg(file), parent);
}

} // namespace

void InstallCardPictureActions(PersonCardView* card)
{
    // The card installed last becomes the one the receivers below deliver to, until
    // OpenCardCapture names another.
    currentCard() = card;
    CardPictureButtons b;
    // Only a box layout can take a row at a given position, so a page with another layout gets no
    // buttons. This test is also what makes the static_cast below valid.
    if (QWidget* page = pageOf(card->photoView); page && qobject_cast<QBoxLayout*>(page->layout())) {
        auto* row = new QHBoxLayout;
        auto button = [&](const char* name, const char* text) {
            auto* p = new QPushButton(QString::fromUtf8(text), page);
            // cardPictureButtons searches by this object name, so a changed name must be changed
            // there as well.
            p->setObjectName(QString::fromUtf8(name));
            row->addWidget(p);
            return p;
        };
        b.loadPhoto = button("AdvGlowButton43", "Загрузить фотографию");
        b.capture = button("AdvGlowButton64", "Видеозахват");
        b.saveAllPhotos = button("AdvGlowButton155", "Сохранить всё в файлы");
        // The button is hidden rather than left out, so looking it up gives a pointer in either
        // mode.
        b.saveAllPhotos->setVisible(vessar::session::state().workstation().TarvelpromMode);
        row->addStretch(1);
        // Index 1 places the row right after the first item of the page's layout.
        static_cast<QBoxLayout*>(page->layout())->insertLayout(1, row);
        // The card is the context object of these connections, so they end with it and the
        // captured pointer is not used after its destruction.
        QObject::connect(b.loadPhoto, &QPushButton::clicked, card, [card] { LoadCardPhotoFromFile(card); });
        QObject::connect(b.capture, &QPushButton::clicked, card, [card] { OpenCardCapture(card); });
        QObject::connect(b.saveAllPhotos, &QPushButton::clicked, card, [page] { SaveAllPhotosToFiles(page); });
        QObject::connect(card->photoSave, &QPushButton::clicked, card, [card] { SaveCardPhotoToFile(card); });
    }
    if (QWidget* page = pageOf(card->documentView); page && qobject_cast<QBoxLayout*>(page->layout())) {
        auto* bar = new QHBoxLayout;
        auto tool = [&](const char* name, const char* text, const char* tip) {
            auto* t = new QToolButton(page);
            t->setObjectName(QString::fromUtf8(name));
            t->setText(QString::fromUtf8(text));
            t->setToolTip(QString::fromUtf8(tip));
            bar->addWidget(t);
            return t;
        };
        b.scan = tool("AdvToolBarButton33", "Сканировать", "Начать сканирование документа");
        b.loadDocument = tool("AdvToolBarButton49", "Из файла", "Загрузить изображение из файла");
        b.fullScreen = tool("AdvToolBarButton36", "На весь экран", "Открыть документ на весь экран");
        b.saveDocument = tool("AdvToolBarButton35", "Сохранить", "Сохранить в файл");
        b.clearDocument = tool("AdvToolBarButton37", "Удалить", "Удалить");
        bar->addStretch(1);
        // Index 0 puts the toolbar above everything else on the page.
        static_cast<QBoxLayout*>(page->layout())->insertLayout(0, bar);
        QObject::connect(b.scan, &QToolButton::clicked, card, [card] { ScanCardDocument(card); });
        QObject::connect(b.loadDocument, &QToolButton::clicked, card, [card] { LoadCardDocumentFromFile(card); });
        QObject::connect(b.fullScreen, &QToolButton::clicked, card, [card] { ShowCardDocument(card); });
        QObject::connect(b.saveDocument, &QToolButton::clicked, card, [card] { SaveCardDocumentToFile(card); });
        QObject::connect(b.clearDocument, &QToolButton::clicked, card, [card] { ClearCardDocument(card); });
    }
    // The receivers capture nothing and look the card up at delivery, so they can stay registered
    // after a card is gone. They are set even when neither page got its buttons.
    SetFramedPhotoReceiver(FramingTarget::Card, [](FramingTarget, const FramedPhoto& photo) {
        if (PersonCardView* c = currentCard())
            c->takePhoto(photo.full);
    });
    // Only the first picture is used: the camera frame goes to the card as it is, without the
    // framing dialog.
    SetCaptureReceiver(CaptureTarget::Card, [](CaptureTarget, const QImage& frame, const QImage&) {
        if (PersonCardView* c = currentCard())
            c->takePhoto(frame);
    });
}

// Reads the file, lets the operator frame the picture in a modal dialog and passes the framed
// full-size picture to takePhoto. Cancelling the file choice or picking an unreadable file ends
// before the dialog, with the card's photo untouched.
void LoadCardPhotoFromFile(PersonCardView* card)
{
    QWidget* parent = pageOf(card->photoView);
    const QString file = vessar::ui::openFileName(QStringLiteral("Открыть"), {}, QStringLiteral("Jpeg files (*.jpg)"), parent);
    if (file.isEmpty())
        return;
    const QImage picture = QImageReader(file).read();
    if (picture.isNull()) {
        vessar::ui::error(QStringLiteral("Не удалось прочитать изображение \"%1\".").arg(file), parent);
        return;
    }
    PhotoFramingDialog dialog(picture, vessar::session::state().photoSizeFactor(), parent);
    dialog.target = FramingTarget::Card;
    // Capturing the card directly is enough here, since the dialog and its receiver last only for
    // this call.
    dialog.receiver = [card](FramingTarget, const FramedPhoto& photo) { card->takePhoto(photo.full); };
    dialog.exec();
}

void OpenCardCapture(PersonCardView* card)
{
    // One capture dialog is kept between calls. It is owned by the card's window, and if that
    // window destroys it the pointer turns null and the next call makes another.
    static QPointer<VideoCaptureDialog> dialog;
    if (!dialog)
        dialog = new VideoCaptureDialog(pageOf(card->photoView)->window());
    // This must be set before exec, because the registered receiver looks here for the card that
    // gets the frame.
    currentCard() = card;
    dialog->target = CaptureTarget::Card;
    dialog->exec();
}

void SaveCardPhotoToFile(PersonCardView* card)
{
    // The stored bytes are decoded and encoded anew in the chosen format, not copied. A card
    // without a photo gives a null image, and no file dialog opens.
    QImage img;
    img.loadFromData(card->photoBytes());
    if (img.isNull())
        return;
    savePicture(img, pageOf(card->photoView));
}

void SaveAllPhotosToFiles(QWidget* parent)
{
    const QString folder = vessar::ui::folderName(QStringLiteral("Выберите папку"), {}, parent);
    if (folder.isEmpty())
        return;
    vessar::ui::WaitCursor wait;
    PhotoExportResult result;
    // The work fills result by reference, so result is read only after this call returns. The
    // returned text is empty on success.
    const QString failure = RunPeopleWork(QStringLiteral("Не все фотографии сохранены"), [&](vessar::db::Session& main, vessar::db::Session& image, std::atomic<int>& done) {
        result = ExportAllPhotos(main, image, folder, [&done](int n) { done.store(n); });
    });
    // A failure of the work as a whole takes precedence over the error the export itself reports.
    const QString error = failure.isEmpty() ? result.error : failure;
    if (!error.isEmpty())
        vessar::ui::error(error, parent);
    // The count is shown after an error as well, so the operator learns how many photos were
    // saved.
    vessar::ui::info(QStringLiteral("Сохранено %1").arg(result.saved), parent);
}

void ScanCardDocument(PersonCardView* card)
{
    static QPointer<ScanDialog> dialog;
    QWidget* page = pageOf(card->documentView);
    if (!dialog)
        dialog = new ScanDialog(page->window());
    // The dialog is reused, so the callback is set on each call; otherwise a scan would go to the
    // card of the earlier call.
    dialog->takeScan = [card](const QImage& img) { card->takeDocument(EncodeJpeg(img)); };
    dialog->exec();
}

void LoadCardDocumentFromFile(PersonCardView* card)
{
    QWidget* parent = pageOf(card->documentView);
    const QString file = vessar::ui::openFileName(QStringLiteral("Открыть"), {},
                                                  QStringLiteral("Изображения (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.gif)"), parent);
    if (file.isEmpty())
        return;
    QString why;
    // Empty bytes are the sign of failure, and the card then keeps the document it had.
    const QByteArray bytes = PictureFileToJpeg(file, &why);
    if (bytes.isEmpty()) {
        vessar::ui::error(QStringLiteral("Не удалось прочитать изображение \"%1\".").arg(file), parent);
        return;
    }
    card->takeDocument(bytes);
}

// The viewer is shown without blocking and gets its own pixmap, so it keeps showing the document
// as it was at the click.
void ShowCardDocument(PersonCardView* card)
{
    const QImage img = documentImage(card);
    if (!holdsPicture(img))
        return;
    auto* viewer = vessar::mainwindow::ImageViewerDialog::instance(pageOf(card->documentView));
    viewer->imageView->setPicture(QPixmap::fromImage(img));
    viewer->show();
}

void SaveCardDocumentToFile(PersonCardView* card)
{
    const QImage img = documentImage(card);
    if (holdsPicture(img))
        savePicture(img, pageOf(card->documentView));
}

// Empty bytes stand for "no document". When no picture is held, takeDocument is not called, so the
// click changes nothing in the card.
void ClearCardDocument(PersonCardView* card)
{
    if (holdsPicture(documentImage(card)))
        card->takeDocument({});
}

// Searches each page for the object names given at installation. A button that was not built comes
// back null, but both views must already have a parent page.
CardPictureButtons cardPictureButtons(PersonCardView* card)
{
    CardPictureButtons b;
    QWidget* photoPage = pageOf(card->photoView);
    QWidget* docPage = pageOf(card->documentView);
    b.loadPhoto = photoPage->findChild<QPushButton*>(QStringLiteral("AdvGlowButton43"));
    b.capture = photoPage->findChild<QPushButton*>(QStringLiteral("AdvGlowButton64"));
    b.saveAllPhotos = photoPage->findChild<QPushButton*>(QStringLiteral("AdvGlowButton155"));
    b.scan = docPage->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton33"));
    b.loadDocument = docPage->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton49"));
    b.fullScreen = docPage->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton36"));
    b.saveDocument = docPage->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton35"));
    b.clearDocument = docPage->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton37"));
    return b;
}

} // namespace vessar::people
