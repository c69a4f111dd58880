#pragma once
// "Сканирование документа": a document scanned into the card's document page. The device list,
// resolution and image type are read from the device each time the window is shown; the picture
// grows on the preview as its rows arrive; "Отмена" stops a scan under way.
#include "people/documentscanner.h"

#include <QDialog>
#include <QImage>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vessar::mainwindow { class ImageZoomView; }

namespace vessar::people {

class ScanDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScanDialog(QWidget* parent = nullptr);
    ~ScanDialog() override;

    // The scanner the window works with (tests and the demo: SANE's "test" device).
    static std::function<std::unique_ptr<DocumentScanner>()>& scannerFactory();

    // Runs the opening steps now (the window's 100 ms timer does it when shown).
    void readDevices();              // Timer1Timer
    void onDeviceChanged();          // ComboBox1Change
    void onScan();                   // Button1Click
    void onOk();                     // Button3Click
    void onCancel();                 // AdvGlowButton2Click
    // The picture "ОК" hands to the card (null when nothing was scanned).
    const QImage& scanned() const { return m_scanned; }
    bool scanning() const { return m_scanning; }
    // Called with the scan when "ОК" takes one.
    std::function<void(const QImage&)> takeScan;

    QComboBox* devices;          // ComboBox1 "Выбор сканера "
    QCheckBox* showOptions;      // "Показать диалоговое окно сканера"
    QLineEdit* resolution;       // "Разрешение:"
    QComboBox* mode;             // "Тип изображения:"
    QPushButton* scanButton;     // Button1 "Начать сканирование"
    QPushButton* okButton;       // Button3 "ОК"
    QPushButton* cancelButton;   // AdvGlowButton2 "Отмена"
    vessar::mainwindow::ImageZoomView* preview; // ImageEnView1

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool runOptionsDialog();
    std::unique_ptr<DocumentScanner> m_scanner;
    QTimer* m_timer;
    QImage m_scanned;
    bool m_scanning = false;
    std::atomic<bool> m_cancel{false};
};

} // namespace vessar::people
