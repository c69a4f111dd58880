#pragma once
// What a scan window needs from a recognition kit, whichever kit it is: the scanners to offer,
// and one recognition from a scanner or a picture file under a template mapping. The two kits
// implement it (passportreaderscan.h, passportvisionscan.h).
#include "biometrics/documenttemplates.h"

#include <QImage>
#include <QStringList>

#include <optional>

namespace vessar::biometrics {

struct PassportRecognition {
    QImage document;          // empty: no document picture arrived
    QImage portrait;          // empty: no portrait
    QString names[3];         // surname, first name, patronymic as recognised
    QString properties[4];    // the mapping's patterns filled and cleaned
    bool savePhoto = false;   // the mapping's ticks
    bool saveDocument = false;
};

class PassportScanKit {
public:
    virtual ~PassportScanKit() = default;
    virtual PassportKitKind kind() const = 0;
    // Connects the kit. The scanner names to offer; *diskEntry tells whether the entry for a
    // picture file follows them. A failure the window survives is shown here; one it cannot
    // survive throws PassportKitError.
    virtual QStringList connectKit(bool* diskEntry) = 0;
    // One recognition: scannerPosition is the chosen scanner, -1 for a picture file. Nothing when
    // it stopped (the reason, if any, already shown through the message seam). A kit failure
    // throws PassportKitError.
    virtual std::optional<PassportRecognition> recognize(int scannerPosition, const TemplateMapping& mapping) = 0;
    // The window goes away with the program.
    virtual void disconnectKit() {}
};

// The picture-file question both kits ask.
QString AskPassportPictureFile();

// The card photo from a portrait nobody framed: the whole portrait fitted with its proportions
// into n x 400 by n x 534 on white.
QImage FitPortraitToCard(const QImage& portrait, int sizeFactor);

} // namespace vessar::biometrics
