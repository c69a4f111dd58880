#pragma once
// The vehicles and the terminal rows of a saved person: vehicle links, the face of each terminal
// family (JPEG brought under the family's size limit) and the Hikvision fingerprints.
#include "platform/db/db.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vessar::people {

enum class FaceFamily { Hikvision, Dahua, Tank, Uface };

// The family's face table and its size limit in bytes.
QString FaceTable(FaceFamily family);
int FaceSizeLimit(FaceFamily family);

// JPEG of the image at the quality, lowered by 10 while the result is above the limit; the
// encoding made below quality 30 is the last, whatever its size.
QByteArray EncodeFaceJpeg(const QImage& image, int limit, int quality = 90);

// The face page of one family as the save reads it.
struct FaceWrite {
    FaceFamily family = FaceFamily::Hikvision;
    bool changed = false;      // the page's change box
    QImage face;               // null: no photo in the view
    bool access = false;       // "Использовать фотографию для доступа"
    bool accessAtLoad = false;
};

// The Hikvision fingerprints page: templates as hexadecimal text by finger 1..10 (empty: none).
struct FingerWrite {
    bool changed = false;      // Image15 tag 1
    QStringList templates;     // 10 entries
    bool access = false;
    bool accessAtLoad = false;
};

// "DELETE FROM FB_CARS_USR WHERE USR=:v1", then one link per vehicle id.
void WriteVehicleLinks(vessar::db::Session& main, const QString& personId, const QStringList& vehicleIds);
// The face rows of one family; true when the Dahua sync entry is due for it.
bool WriteFace(vessar::db::Session& image, const QString& personId, const FaceWrite& face);
void WriteHikvisionFingers(vessar::db::Session& image, const QString& personId, const FingerWrite& fingers);

} // namespace vessar::people
