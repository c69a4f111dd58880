#pragma once
// The passport scan windows "ABBYY PassportReader" (TForm56) and "PassportVision" (TForm67): the
// operator picks a scanner or a picture file and a template, has the document recognised,
// corrects the seven texts and with "ОК" hands them, the document picture and the portrait to
// the open person card. The windows write nothing to the database; the card's save does.
#include "biometrics/passportscankit.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vessar::people { class PersonCardView; class PhotoFramingDialog; }

namespace vessar::biometrics {

class PassportScanWindow : public QDialog {
    Q_OBJECT
public:
    // The window of a kit, made on first use and kept until the program ends. Nothing (after
    // the message that the kit's library is missing) when the kit cannot be had; the next call
    // tries again.
    static PassportScanWindow* of(PassportKitKind kind, QWidget* parent);
    // Drops the kept windows (tests start each case afresh; the program ends).
    static void releaseAll();

    PassportScanWindow(std::unique_ptr<PassportScanKit> kit, QWidget* parent);
    ~PassportScanWindow() override;

    PassportKitKind kind() const { return m_kit->kind(); }
    void prepare();                                  // FormShow
    void onScanAndRecognize();                       // AdvGlowButton1Click
    void onProcessPortrait();                        // AdvGlowButton2Click
    void onTransfer();                               // AdvGlowButton6Click
    // The card "ОК" fills (set by the card button before showing).
    vessar::people::PersonCardView* card = nullptr;
    // Shows the prepared framing window (tests apply it without a modal loop).
    std::function<void(vessar::people::PhotoFramingDialog& dialog)> runFraming;

    // The recognition's pictures as received, and the processed portrait.
    const QImage& documentPicture() const { return m_document; }
    const QImage& portrait() const { return m_portrait; }
    bool portraitProcessed() const { return m_processed; }

    QComboBox* scanners;       // the scanner list with "Загрузить изображение с диска" last
    QComboBox* templates;      // tmpl_name of the rows (their mappings kept beside)
    QLineEdit* texts[7];       // Edit1 .. Edit7
    QLabel* textLabels[7];
    QLabel* documentView;      // IEn
    QGroupBox* portraitBox;
    QLabel* portraitView;      // IEn2
    QLabel* processedHolder;   // IEn3 (hidden)
    QCheckBox* savePhoto;      // "Сохранить фотографию"
    QCheckBox* saveDocument;   // "Сохранить изображение документа"
    QPushButton* scanButton;   // AdvGlowButton1
    QPushButton* processButton; // AdvGlowButton2
    QPushButton* okButton;     // AdvGlowButton6

private:
    void connectKit();         // FormCreate
    void reset();
    void showRecognition(const PassportRecognition& r);
    void setPortraitView(const QImage& picture);
    QString diskEntry() const;

    std::unique_ptr<PassportScanKit> m_kit;
    bool m_hasDiskEntry = false;
    QVector<TemplateMapping> m_mappings;
    QImage m_document;
    QImage m_portrait;
    QImage m_processedPortrait;
    bool m_processed = false;
};

// The card buttons AbbyyButton / PassVisButton: the kit's window shown for the card.
void OpenPassportScan(PassportKitKind kind, vessar::people::PersonCardView& card);
// Shows the prepared scan window (tests drive it without a modal loop).
void SetPassportScanRunner(std::function<void(PassportScanWindow& window)> runner);

} // namespace vessar::biometrics
