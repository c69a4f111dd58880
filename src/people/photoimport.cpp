/*
 * Moves person photos between a folder and the databases. On import each file name becomes a key,
 * the key is looked up in the main database, and the picture goes to the table of the chosen
 * target; person photos also need a flag in the main database, which StorePhotoOfImport keeps in
 * step with the picture. Files are stored one by one, so a database error ends the run but leaves
 * earlier files stored and counted. Export walks the stored photos and writes each one whose
 * person exists to a file named after that person.
 */
#include "people/photoimport.h"

#include "people/log.h"
#include "people/photoprocessing.h"
#include "platform/db/operatorerror.h"
#include "platform/text/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>

namespace vessar::people {

using vessar::db::DbError;
using vessar::db::Session;

QString PhotoMatchKey(const QString& fileName)
{
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    // Only the last extension is cut, so "A  B.v2.jpg" gives "A B.v2". Runs of spaces shrink to
    // one; tabs inside the name stay.
    return QFileInfo(fileName).completeBaseName().trimmed().replace(spaces, QStringLiteral(" "));
}

QStringList PhotoFolderFiles(const QString& folder)
{
    // QDir matches the pattern without regard to case, so ".JPG" is taken as well, but ".jpeg" is
    // not. The result holds bare names, which RunPhotoImport joins to the folder again.
    return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

// Finds the one person a key names. No match, a malformed key and an ambiguous key all give an
// empty PhotoOwner, which RunPhotoImport recognises by its id not being above 0; only the
// ambiguous case also sets the flag.
PhotoOwner FindPhotoOwner(Session& main, PhotoMatchRule rule, const QString& key, bool* ambiguous)
{
    *ambiguous = false;
    QString sql;
    db::Params params;
    // Names are compared whole and case-blind; "%" and "_" in a file name are plain characters.
    switch (rule) {
    case PhotoMatchRule::Id: {
        bool ok = false;
        const qint64 id = key.toLongLong(&ok);
        // The whole key must be a number: "0012" finds person 12, while "12a", "0" and "-5" find
        // nobody.
        if (!ok || id <= 0)
            return {};
        sql = QStringLiteral("SELECT id,pht FROM fb_usr WHERE id=:id");
        params.set(QStringLiteral("id"), id);
        break;
    }
    case PhotoMatchRule::Surname:
        sql = QStringLiteral("SELECT id,pht FROM fb_usr WHERE UPPER(lname)=:flike");
        params.set(QStringLiteral("flike"), key.toUpper());
        break;
    case PhotoMatchRule::SurnameName: {
        const QStringList parts = key.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Exactly two words are needed, surname first; a key of three words matches nobody, since
        // the split between surname and first name would be unclear.
        if (parts.size() != 2)
            return {};
        sql = QStringLiteral("SELECT id,pht FROM fb_usr WHERE UPPER(lname)=:flike1 AND UPPER(fname)=:flike2");
        params.set(QStringLiteral("flike1"), parts[0].toUpper());
        params.set(QStringLiteral("flike2"), parts[1].toUpper());
        break;
    }
    case PhotoMatchRule::TabNumber:
        sql = QStringLiteral("SELECT id,pht FROM fb_usr WHERE UPPER(tabnum)=:flike");
        params.set(QStringLiteral("flike"), key.toUpper());
        break;
    }
    // mid(7) cuts the leading "SELECT ", so every statement above must begin with exactly those
    // seven characters. Two rows are enough to tell a single match from several.
    const db::Result r = main.query(QStringLiteral("SELECT FIRST 2 ") + sql.mid(7), params);
    if (r.size() > 1) {
        *ambiguous = true;
        return {};
    }
    if (r.isEmpty())
        return {};
    // A NULL flag counts as 0, that is, as a person without a photo.
    return {r.value(0, 0).toLongLong(), r.value(0, 1).isNull() ? 0 : r.value(0, 1).toInt()};
}

namespace {

// The picture of a person whose flag could not be set goes again; a failure here is logged only
// (the picture then names no person's flag, which a reader never takes for a photo).
void takeBack(Session& image, const db::Params& who) noexcept
{
    // The function is noexcept and runs while StorePhotoOfImport may be handling another DbError;
    // catching here lets that first error be the one rethrown.
    try {
        image.exec(QStringLiteral("DELETE FROM uph WHERE userid=:user"), who);
    } catch (const DbError& e) {
        qCWarning(lcPeople) << "photo import: picture of a person without its flag not taken back:" << e.message();
    }
}

} // namespace

// Stores the photo in the image database and the flag in the main one. One transaction cannot span
// both sessions, so a failure of the second step is undone by takeBack. Returns false only when
// the person no longer exists; database errors are thrown.
bool StorePhotoOfImport(Session& main, Session& image, const PhotoOwner& owner, const QByteArray& jpeg)
{
    const db::Params who{{QStringLiteral("user"), owner.id}};
    db::Params p = who;
    p.set(QStringLiteral("photo"), jpeg);
    // The flag is already right in this case, so a successful update needs no write to the main
    // database. An update that hits no row falls through to the insert below.
    if (owner.photoFlag == 1) {
        // A replacement touches the stored row; a flag whose picture is missing gets it added.
        if (image.exec(QStringLiteral("UPDATE uph SET photo=:photo WHERE userid=:user"), p) > 0)
            return true;
        qCWarning(lcPeople) << "photo import: person" << owner.id << "marked with a photo that is not stored; it is added";
    }
    // The picture first, then the flag; a person gone meanwhile (or a flag that cannot be set)
    // takes the picture back, so flag and picture never disagree.
    {
        db::Transaction t(image);
        // Removes a picture left behind for a person whose flag was not set, so that the insert
        // leaves a single row.
        image.exec(QStringLiteral("DELETE FROM uph WHERE userid=:user"), who);
        image.exec(QStringLiteral("INSERT INTO uph (userid,photo) VALUES (:user,:photo)"), p);
        t.commit();
    }
    long long flagged = 0;
    try {
        // The row count tells whether the person still exists: 0 means the row went away after
        // FindPhotoOwner read it.
        flagged = main.exec(QStringLiteral("UPDATE fb_usr SET pht=1 WHERE id=:user"), who);
    } catch (const DbError&) {
        if (owner.photoFlag != 1) // a flag already set names the picture just stored
            takeBack(image, who);
        // Passes the error on to RunPhotoImport, which stops the whole import there.
        throw;
    }
    if (flagged == 0) {
        takeBack(image, who);
        return false;
    }
    return true;
}

// Imports the files in the order of the request and reports progress after each. The result counts
// stored pictures and lists ambiguous, unreadable and gone files; a file that matches nobody, or
// is passed over because a picture exists, appears in none of them.
PhotoImportResult RunPhotoImport(Session& main, Session& image, const PhotoImportRequest& request,
                                 const std::function<void(int)>& progress)
{
    PhotoImportResult result;
    const QDir dir(request.folder);
    const db::Params none;
    try {
        for (int i = 0; i < request.files.size(); ++i) {
            const QString& file = request.files[i];
            const QString path = dir.filePath(file);
            bool ambiguous = false;
            const PhotoOwner owner = FindPhotoOwner(main, request.rule, PhotoMatchKey(file), &ambiguous);
            if (ambiguous)
                result.ambiguous << file;
            // An ambiguous key has returned an empty owner, so its file is skipped here. The
            // existence test covers a file removed since the folder was listed.
            if (owner.id > 0 && QFileInfo::exists(path)) {
                const db::Params who{{QStringLiteral("user"), owner.id}};
                QString why;
                switch (request.target) {
                case PhotoImportTarget::Photo: {
                    // Flag 0 is always imported and flag 1 only with replace; any other flag value
                    // is left alone even with replace. The break leaves just the switch, so
                    // progress is still reported.
                    if (owner.photoFlag != 0 && (owner.photoFlag != 1 || !request.replace))
                        break;
                    // The file is converted before anything is written, so an unreadable one
                    // leaves the stored photo as it was.
                    const QByteArray bytes = PreparePersonPhotoFile(path, &why);
                    if (bytes.isEmpty()) {
                        result.unreadable << file;
                        break;
                    }
                    if (StorePhotoOfImport(main, image, owner, bytes))
                        ++result.stored;
                    else
                        result.gone << file;
                    break;
                }
                case PhotoImportTarget::Document:
                case PhotoImportTarget::DahuaFace: {
                    const bool document = request.target == PhotoImportTarget::Document;
                    // These two targets have no flag in the main database; the row itself shows
                    // whether a picture is there, and it also decides between UPDATE and INSERT
                    // below.
                    const bool exists = !image.query(document ? QStringLiteral("SELECT userid FROM UDC WHERE userid=:user")
                                                              : QStringLiteral("SELECT userid FROM DAHUA_FACES WHERE userid=:user"),
                                                     who)
                                             .isEmpty();
                    if (exists && !request.replace)
                        break;
                    const QByteArray bytes = document ? PictureFileToJpeg(path, &why) : PreparePersonPhotoFile(path, &why);
                    if (bytes.isEmpty()) {
                        result.unreadable << file;
                        break;
                    }
                    db::Params p = who;
                    p.set(QStringLiteral("photo"), bytes);
                    // An update of a Dahua face leaves its act value untouched, so access switched
                    // off stays off; only a new row starts with act 1.
                    if (document)
                        image.exec(exists ? QStringLiteral("UPDATE UDC SET docs=:photo WHERE userid=:user")
                                          : QStringLiteral("INSERT INTO UDC (userid,docs) VALUES (:user,:photo)"),
                                   p);
                    else
                        image.exec(exists ? QStringLiteral("UPDATE DAHUA_FACES SET face=:photo WHERE userid=:user")
                                          : QStringLiteral("INSERT INTO DAHUA_FACES (userid,face,act) VALUES (:user,:photo,1)"),
                                   p);
                    ++result.stored;
                    break;
                }
                }
            }
            // Skipped files count too, so the last call equals the number of files unless a
            // database error ended the loop.
            if (progress)
                progress(i + 1);
        }
    } catch (const DbError& e) {
        // The catch stands outside the loop, so the first database error ends the import; the
        // counts and lists gathered so far are still returned.
        result.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Импорт фотографий прерван"));
    }
    return result;
}

// Builds names such as "15_Surname_42.jpg". The id keeps two people with the same number and
// surname from overwriting each other's file.
QString PhotoExportFileName(const QString& tabNumber, const QString& surname, qint64 id)
{
    auto safe = [](QString s) {
        // Separators are replaced first, then double dots: "A/../B" becomes "A_.._B" and then
        // "A___B", so the text cannot lead out of the export folder.
        s.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        s.replace(QStringLiteral(".."), QStringLiteral("_"));
        return s;
    };
    return safe(tabNumber) + QLatin1Char('_') + safe(vessar::text::TransliterateText(surname)) + QLatin1Char('_')
           + QString::number(id) + QStringLiteral(".jpg");
}

PhotoExportResult ExportAllPhotos(Session& main, Session& image, const QString& folder,
                                  const std::function<void(int)>& progress)
{
    PhotoExportResult result;
    const QDir dir(folder);
    try {
        int passed = 0;
        // Each photo row triggers a lookup in the main database while the image query is still
        // being walked, which is why two sessions are used. The callback returns false only after
        // a failed file write.
        image.queryEach(QStringLiteral("SELECT photo,USERID FROM uph WHERE USERID<>0"), {}, [&](const db::Row& row) {
            const qint64 id = row.value(1).toLongLong();
            const db::Result person = main.query(QStringLiteral("SELECT tabnum,lname FROM fb_usr where id=:v1"),
                                                 {{QStringLiteral("v1"), id}});
            // A photo whose person has no row is passed over silently but still counts as
            // progress.
            if (!person.isEmpty()) {
                const QByteArray bytes = row.value(0).toByteArray();
                QImage img;
                // Decoding serves only as a check; the stored bytes are written unchanged, so the
                // export loses no quality.
                if (img.loadFromData(bytes)) {
                    QSaveFile out(dir.filePath(
                        PhotoExportFileName(person.value(0, 0).toString(), person.value(0, 1).toString(), id)));
                    // QSaveFile replaces the target only in commit(), so a failed write leaves an
                    // older file of that name intact. The tests run in this order because writing
                    // needs an open file and commit() must come last.
                    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
                        result.error = QStringLiteral("Не удалось записать файл \"%1\": %2")
                                           .arg(QFileInfo(out.fileName()).fileName(), out.errorString());
                        return false;
                    }
                    // Reached only after the commit, so the count covers finished files alone.
                    ++result.saved;
                } else {
                    qCWarning(lcPeople) << "photo export: stored photo of" << id << "is no picture";
                }
            }
            if (progress)
                progress(++passed);
            return true;
        });
    } catch (const DbError& e) {
        // Files already committed stay in the folder, and their count is returned along with the
        // error text.
        result.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Сохранение фотографий прервано"));
    }
    return result;
}

} // namespace vessar::people
