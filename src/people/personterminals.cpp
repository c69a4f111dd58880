/*
 * Writes the vehicle links of a person to the main database and the face and fingerprint rows to
 * the image database. The face and finger writers take one of two paths: a set change box replaces
 * the stored rows by a delete and fresh inserts, while a mere difference between access and
 * accessAtLoad updates the ACT column alone. No transaction is opened here, so a delete and its
 * inserts stand or fall together only if the caller opened one.
 */
#include "people/personterminals.h"

#include <QBuffer>

namespace vessar::people {

using vessar::db::Params;
using vessar::db::Session;

QString FaceTable(FaceFamily family)
{
    switch (family) {
    case FaceFamily::Hikvision: return QStringLiteral("HIKVISION_FACES");
    case FaceFamily::Dahua: return QStringLiteral("DAHUA_FACES");
    case FaceFamily::Tank: return QStringLiteral("TANK_FACES");
    case FaceFamily::Uface: return QStringLiteral("UFACE_FACES");
    }
    return {};
}

int FaceSizeLimit(FaceFamily family)
{
    switch (family) {
    case FaceFamily::Hikvision: return 204800;
    case FaceFamily::Dahua: return 102400;
    case FaceFamily::Tank: return 95576;
    case FaceFamily::Uface: return 204800;
    }
    // A value outside the four families lands here; with a limit of 0, EncodeFaceJpeg would run
    // down to its last quality, as no real JPEG fits.
    return 0;
}

QByteArray EncodeFaceJpeg(const QImage& image, int limit, int quality)
{
    QByteArray bytes;
    // From 90 the qualities tried are 90, 80 and so on down to 20: 30 is not below 30, so it gets
    // one more round. The result can therefore still exceed the limit, and callers must not take
    // the size as guaranteed.
    for (;;) {
        // QBuffer opened with WriteOnly does not truncate, so without this a shorter JPEG would
        // keep the tail of the longer one before it and its size would never seem to shrink.
        bytes.clear();
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        image.save(&buf, "JPG", quality);
        if (bytes.size() <= limit || quality < 30)
            return bytes;
        quality -= 10;
    }
}

void WriteVehicleLinks(Session& main, const QString& personId, const QStringList& vehicleIds)
{
    // Clearing first drops the vehicles no longer listed; an empty list leaves the person with no
    // links.
    main.exec(QStringLiteral("DELETE FROM FB_CARS_USR WHERE USR=:v1"), Params{{QStringLiteral("v1"), personId}});
    for (const QString& car : vehicleIds)
        main.exec(QStringLiteral("INSERT INTO FB_CARS_USR (CAR,USR) VALUES (:v1,:v2)"),
                  Params{{QStringLiteral("v1"), car}, {QStringLiteral("v2"), personId}});
}

bool WriteFace(Session& image, const QString& personId, const FaceWrite& face)
{
    // The table name comes from the fixed list of families, never from outside.
    const QString table = FaceTable(face.family);
    const bool toggled = face.access != face.accessAtLoad;
    if (face.changed) {
        // With a null face the delete is all that happens, which is how a photo is removed. The
        // insert carries ACT itself, so a toggle made together with a change needs no update of
        // its own.
        image.exec(QStringLiteral("DELETE FROM %1 WHERE USERID=:v1").arg(table), Params{{QStringLiteral("v1"), personId}});
        if (!face.face.isNull())
            image.exec(QStringLiteral("INSERT INTO %1 (USERID,FACE,ACT) VALUES (:v1,:v2,:v3)").arg(table),
                       Params{{QStringLiteral("v1"), personId},
                              {QStringLiteral("v2"), EncodeFaceJpeg(face.face, FaceSizeLimit(face.family))},
                              {QStringLiteral("v3"), face.access ? 1 : 0}});
    } else if (toggled && !face.face.isNull()) {
        image.exec(QStringLiteral("UPDATE %1 SET ACT=:v3 WHERE USERID=:v1").arg(table),
                   Params{{QStringLiteral("v3"), face.access ? 1 : 0}, {QStringLiteral("v1"), personId}});
    }
    // A removed photo counts too, since changed is enough without a new picture.
    return face.family == FaceFamily::Dahua && (face.changed || toggled);
}

void WriteHikvisionFingers(Session& image, const QString& personId, const FingerWrite& fingers)
{
    if (fingers.changed) {
        image.exec(QStringLiteral("DELETE FROM HIKVISION_FINGERS WHERE USERID=:v1"), Params{{QStringLiteral("v1"), personId}});
        for (int n = 1; n <= 10; ++n) {
            // List index n - 1 holds finger n, so entry 2 is stored as finger 3. value() gives an
            // empty string past the end, so a short list is harmless.
            const QString hex = fingers.templates.value(n - 1);
            // Bytes need two hex digits each, so a text of odd length is skipped like an empty
            // one; the finger's former row is already deleted by then.
            if (hex.isEmpty() || hex.size() % 2 != 0)
                continue;
            const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
            image.exec(QStringLiteral("INSERT INTO HIKVISION_FINGERS (userid,finger,fingernum,act) VALUES (:v1,:v2,:v3,:v4)"),
                       Params{{QStringLiteral("v1"), personId}, {QStringLiteral("v2"), bytes}, {QStringLiteral("v3"), n},
                              {QStringLiteral("v4"), fingers.access ? 1 : 0}});
        }
    } else if (fingers.access != fingers.accessAtLoad) {
        // One statement switches all the person's fingers, as access is held per page and not per
        // finger.
        image.exec(QStringLiteral("UPDATE HIKVISION_FINGERS SET ACT=:v3 WHERE USERID=:v1"),
                   Params{{QStringLiteral("v3"), fingers.access ? 1 : 0}, {QStringLiteral("v1"), personId}});
    }
}

} // namespace vessar::people
