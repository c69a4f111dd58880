#pragma once
// Scanning a document through SANE: the devices by name, the device's resolution and image
// types, the scan itself with rows handed over as they arrive, and the device's own options.
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

namespace vessar::people {

// The image types the window lists, by the names operators know from scanner dialogs.
// "Lineart" is "Black&White", "Gray" is "GrayScale", "Color" is "RGB"; other modes are not listed.
QString ScanModeCaption(const QString& saneMode);

struct ScannerSettings {
    QString resolution;   // the current resolution as text ("300")
    QStringList modes;    // the device's own mode names that have a caption, in its order
    QString currentMode;  // the device's own name
};

// One option of the device as its own dialog shows it.
struct ScannerOption {
    QString name;
    QString title;
    enum Kind { Bool, Int, Fixed, Text, Button } kind = Text;
    QVariant value;
    QStringList choices;  // a list of texts or numbers to choose from
    double min = 0, max = 0;
    bool settable = true;
};

class DocumentScanner {
public:
    virtual ~DocumentScanner() = default;
    // Device names; empty when there is none.
    virtual QStringList devices() = 0;
    // Opens the device and reads its settings; false with the reason.
    virtual bool open(const QString& device, ScannerSettings* settings, QString* error) = 0;
    virtual QVector<ScannerOption> options() = 0;
    virtual bool setOption(const QString& name, const QVariant& value, QString* error) = 0;
    // Scans at the resolution (both directions) in the mode. onRows gets the picture so far and
    // the rows it holds, as they arrive. A set cancel flag ends the scan (false, no error text).
    virtual bool scan(int dpi, const QString& mode, const std::atomic<bool>& cancel,
                      const std::function<void(const QImage& image, int rows)>& onRows, QImage* result,
                      QString* error) = 0;
};

// The scanner of the program: SANE's devices.
std::unique_ptr<DocumentScanner> MakeSaneScanner();

} // namespace vessar::people
