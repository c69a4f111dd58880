#pragma once
// The person card's "Hikvision" tab (AdvOfficePage63): the face the terminals get (from a file
// through the framing window, from the person's main photo, from a camera or from a terminal's
// camera) with its access switch, and ten fingerprint slots (taken on a terminal's reader or
// pasted as text) with theirs. Everything here only changes the tab; the card's save stores it.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;

namespace vessar::people { struct PersonSave; }

namespace vessar::biometrics {

class TerminalCaptureDialog;

class HikvisionCardTab : public QWidget {
    Q_OBJECT
public:
    explicit HikvisionCardTab(QWidget* page);

    // The tab of a card page (made on first use), and the registration of its loader, its save
    // part and the window hook that builds it into the card.
    static HikvisionCardTab* ofPage(QWidget* page);
    static void Register();

    // The first show for a person: the stored face and templates. Throws DbError.
    void load(const QString& personId);
    // What the card's save writes for the tab (module on, tab loaded).
    void contributeToSave(vessar::people::PersonSave& save) const;

    // ---- handlers ------------------------------------------------------------------------
    void onFaceFromFile();        // AdvGlowButton178Click
    void onFaceFromMainPhoto();   // AdvGlowButton221Click
    void onFaceFromCamera();      // AdvGlowButton179Click
    void onFaceFromTerminal();    // AdvGlowButton249Click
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

    QLabel* faceView;            // ImageEnView3
    QCheckBox* faceChanged;      // CheckBox58 (hidden)
    QCheckBox* faceAccess;       // CheckBox57
    QLabel* fingerSlots[10];     // fphik1 .. fphik10
    QWidget* hand;               // Image15
    QCheckBox* fingerAccess;     // CheckBox71
    QPushButton* fileButton;     // AdvGlowButton178
    QPushButton* mainPhotoButton; // AdvGlowButton221
    QPushButton* cameraButton;   // AdvGlowButton179
    QPushButton* terminalButton; // AdvGlowButton249
    QPushButton* deleteButton;   // AdvGlowButton181
    QPushButton* syncButton;     // AdvGlowButton248
    QMenu* fingerMenu;           // PopupMenu14

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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

// The per-person synchronisation the runner's part of the module installs (tab, person id).
void SetHikvisionPersonSync(std::function<void(HikvisionCardTab* tab, const QString& personId)> sync);

} // namespace vessar::biometrics
