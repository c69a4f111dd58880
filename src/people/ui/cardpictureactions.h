#pragma once
// The person card's picture actions: on the photo page a photo loaded from a file and framed,
// taken from a camera, saved to a file, and (in the Tarvelprom edition) every stored photo saved
// into a folder; on the document page the toolbar that scans, loads, shows, saves and clears the
// document. The card's save writes what they leave.
#include <QImage>

class QToolButton;
class QPushButton;

namespace vessar::people {

class PersonCardView;

struct CardPictureButtons {
    QPushButton* loadPhoto = nullptr;     // AdvGlowButton43 "Загрузить фотографию"
    QPushButton* capture = nullptr;       // AdvGlowButton64 "Видеозахват"
    QPushButton* saveAllPhotos = nullptr; // AdvGlowButton155 "Сохранить всё в файлы"
    QToolButton* scan = nullptr;          // AdvToolBarButton33
    QToolButton* loadDocument = nullptr;  // AdvToolBarButton49
    QToolButton* fullScreen = nullptr;    // AdvToolBarButton36
    QToolButton* saveDocument = nullptr;  // AdvToolBarButton35
    QToolButton* clearDocument = nullptr; // "Удалить"
};

void InstallCardPictureActions(PersonCardView* card);
CardPictureButtons cardPictureButtons(PersonCardView* card);

// The actions themselves, for the buttons and the tests.
void LoadCardPhotoFromFile(PersonCardView* card);
void OpenCardCapture(PersonCardView* card);
void SaveCardPhotoToFile(PersonCardView* card);
void SaveAllPhotosToFiles(QWidget* parent);
void ScanCardDocument(PersonCardView* card);
void LoadCardDocumentFromFile(PersonCardView* card);
void ShowCardDocument(PersonCardView* card);
void SaveCardDocumentToFile(PersonCardView* card);
void ClearCardDocument(PersonCardView* card);

} // namespace vessar::people
