#pragma once
// A terminal family's tab in the person card ("Hikvision" AdvOfficePage63, "Dahua" AdvOfficePage65,
// ...): the face the terminals get (from a file through the framing window in the family's mode,
// from the person's main photo, from a camera in the family's mode, and where the family has it
// from a terminal's camera) with its access switch, and for the families with fingerprints ten
// slots (taken on a terminal's reader or pasted as text) with theirs. Everything here only
// changes the tab; the card's save stores it (FaceWrite of the family, in the family order).
//
// A family adds its tab in its register routine:
//   TerminalCardTabSpec spec;
//   spec.family = &TerminalFamily::uface(); spec.modulePage = ModulePage::Uface;
//   spec.cardPage = PersonCardView::PageUface; spec.pageObjectName = "AdvOfficePage..";
//   spec.names = {faceView, faceChanged, faceAccess, fileButton, mainPhotoButton, cameraButton,
//                 terminalButton (empty: none), deleteButton, syncButton};
//   spec.fingers = false; spec.framing = FramingTarget::Uface; spec.capture = CaptureTarget::Uface;
//   spec.faceFamily = FaceFamily::Uface;
//   TerminalCardTab::Register(spec);                   // loader, save part, receivers, window hook
//   SetTerminalPersonSync(spec.cardPage, [](TerminalCardTab* tab, const QString& personId) { ... });
// "Синхронизировать данные" does nothing while the module is off, refuses while faceUnsaved(),
// then calls the family's person sync.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "integration/modulepages.h"
#include "people/personterminals.h"
#include "people/ui/photoframingdialog.h"
#include "people/ui/videocapturedialog.h"

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;

namespace vessar::people { struct PersonSave; }

namespace vessar::biometrics {

class TerminalCaptureDialog;
struct TerminalFamily;

struct TerminalCardTabSpec {
    const TerminalFamily* family = nullptr;
    vessar::integration::ModulePage modulePage = vessar::integration::ModulePage::Hikvision; // module switch
    int cardPage = -1;              // index of the tab in the card's pager (PersonCardView::Page...)
    QString pageObjectName;         // "AdvOfficePage63"
    struct Names {
        QString faceView, faceChanged, faceAccess;
        QString fileButton, mainPhotoButton, cameraButton, terminalButton, deleteButton, syncButton;
    } names;
    bool fingers = false;           // fphik1..10, Image15, CheckBox71, PopupMenu14 (Hikvision)
    vessar::people::FramingTarget framing = vessar::people::FramingTarget::Hikvision;
    vessar::people::CaptureTarget capture = vessar::people::CaptureTarget::Hikvision;
    vessar::people::FaceFamily faceFamily = vessar::people::FaceFamily::Hikvision;
};

class TerminalCardTab : public QWidget {
    Q_OBJECT
public:
    TerminalCardTab(QWidget* page, const TerminalCardTabSpec& spec);

    using Factory = std::function<TerminalCardTab*(QWidget* page, const TerminalCardTabSpec& spec)>;
    // The tab of a card page (made on first use), and the registration of its loader, its save
    // part, the photo receivers and the window hook that builds it into the card.
    static TerminalCardTab* ofPage(QWidget* page, const TerminalCardTabSpec& spec, Factory make = {});
    static void Register(const TerminalCardTabSpec& spec, Factory make = {});

    const TerminalCardTabSpec spec;
    bool moduleOn() const;

    // The first show for a person: the stored face and templates. Throws DbError.
    void load(const QString& personId);
    // What the card's save writes for the tab (module on, tab loaded).
    void contributeToSave(vessar::people::PersonSave& save) const;

    // ---- handlers ------------------------------------------------------------------------
    void onFaceFromFile();        // AdvGlowButton178Click
    void onFaceFromMainPhoto();   // AdvGlowButton221Click
    void onFaceFromCamera();      // AdvGlowButton179Click
    void onFaceFromTerminal();    // AdvGlowButton249Click (families with a terminal camera)
    void onDeleteFace();          // AdvGlowButton181Click
    void onFingerClicked(int finger);          // fphik1DblClick
    void onFingerMenu(int finger, const QPoint& globalPos); // PopupMenu14Popup
    void onFingerFromTerminal(int finger);     // N84Click
    void onPasteFinger(int finger);            // N85Click
    void onCopyFinger(int finger);             // N87Click
    void onDeleteFinger(int finger);           // N86Click
    void onSync();                             // AdvGlowButton248Click

    // A new face (480 x 640) from any source: the change box ticked, the access box enabled.
    void takeFace(const QImage& face);
    void setTemplate(int finger, const QString& hex); // empty: the slot freed
    // The face changed or its access switch differs from the stored state: the per-person
    // synchronisation must wait for the save.
    bool faceUnsaved() const;
    // "Использовать отпечатки для доступа" ticked and a slot holds a template: the per-person
    // synchronisation loads the fingerprints.
    bool fingersForAccess() const;

    const QImage& face() const { return m_face; }
    QString templateText(int finger) const;
    bool fingersChanged() const { return m_fingersChanged; } // Image15 tag 1
    QString personId() const { return m_personId; }

    // Shows a prepared dialog modally; tests answer without a modal loop.
    std::function<int(QDialog* dialog)> runDialog;
    TerminalCaptureDialog* faceDialog();    // TForm80
    TerminalCaptureDialog* fingerDialog();  // TForm81

    QLabel* faceView = nullptr;            // ImageEnView3 / ImageEnView31
    QCheckBox* faceChanged = nullptr;      // CheckBox58 / CheckBox78 (hidden)
    QCheckBox* faceAccess = nullptr;       // CheckBox57 / CheckBox76
    QLabel* fingerSlots[10] = {};          // fphik1 .. fphik10 (fingers only)
    QWidget* hand = nullptr;               // Image15 (fingers only)
    QCheckBox* fingerAccess = nullptr;     // CheckBox71 (fingers only)
    QPushButton* fileButton = nullptr;     // AdvGlowButton178 / AdvGlowButton266
    QPushButton* mainPhotoButton = nullptr; // AdvGlowButton221 / AdvGlowButton263
    QPushButton* cameraButton = nullptr;   // AdvGlowButton179 / AdvGlowButton264
    QPushButton* terminalButton = nullptr; // AdvGlowButton249 (Hikvision only)
    QPushButton* deleteButton = nullptr;   // AdvGlowButton181 / AdvGlowButton265
    QPushButton* syncButton = nullptr;     // AdvGlowButton248 / AdvGlowButton261
    QMenu* fingerMenu = nullptr;           // PopupMenu14 (fingers only)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFingers(QHBoxLayout* row);
    void showFace();
    void showSlot(int finger);
    // A capture dialog prepared and shown; true on OK.
    bool runCapture(TerminalCaptureDialog* dialog);
    QString m_personId;
    QImage m_face;
    QString m_templates[10];
    bool m_fingersChanged = false;
    QPointer<TerminalCaptureDialog> m_faceDialog;
    QPointer<TerminalCaptureDialog> m_fingerDialog;
};

// The per-person synchronisation of a family's tab (by its card page), installed by the family.
using TerminalPersonSync = std::function<void(TerminalCardTab* tab, const QString& personId)>;
void SetTerminalPersonSync(int cardPage, TerminalPersonSync sync);

} // namespace vessar::biometrics
