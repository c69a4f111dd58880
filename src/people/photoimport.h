#pragma once
// Photos of many people from a folder of JPEG files, each matched to a stored person by its
// file name, stored as the person's photo, scanned document or Dahua face; and the export of
// every stored photo into a folder. Both run on a worker thread's own connections.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vessar::people {

enum class PhotoImportTarget { Photo, Document, DahuaFace };
enum class PhotoMatchRule { Id, Surname, SurnameName, TabNumber };

// The match key of a file: its name without folder and extension, trimmed, runs of spaces as one.
QString PhotoMatchKey(const QString& fileName);

// The "*.jpg" files of a folder, by name.
QStringList PhotoFolderFiles(const QString& folder);

struct PhotoImportRequest {
    QString folder;
    QStringList files; // names in the folder
    PhotoImportTarget target = PhotoImportTarget::Photo;
    PhotoMatchRule rule = PhotoMatchRule::Id;
    bool replace = true; // "Заменять существующие фотографии"
};

struct PhotoImportResult {
    int stored = 0;
    QStringList ambiguous;  // files whose key names several people (nothing stored for them)
    QStringList unreadable; // files that are no picture the program reads
    QStringList gone;       // files whose person was deleted while the run went on (nothing stored)
    QString error;          // a database or file error that ended the run
};

// The person a file names: id 0 when nobody or several people match (several sets *ambiguous).
struct PhotoOwner {
    qint64 id = 0;
    int photoFlag = 0;
};
PhotoOwner FindPhotoOwner(vessar::db::Session& main, PhotoMatchRule rule, const QString& key, bool* ambiguous);

// Stores the person's photo as the import does: a replacement updates the stored picture (and adds
// it when the flag promised one that is missing); an addition stores the picture, then sets the
// flag. False, with nothing left stored, when the person is gone. Throws DbError.
bool StorePhotoOfImport(vessar::db::Session& main, vessar::db::Session& image, const PhotoOwner& owner,
                        const QByteArray& jpeg);

PhotoImportResult RunPhotoImport(vessar::db::Session& main, vessar::db::Session& image, const PhotoImportRequest& request,
                                 const std::function<void(int)>& progress = {});

// The file name of a stored photo: tab number, "_", the transliterated surname, "_", the id,
// ".jpg"; path signs in the parts become "_", so every file stays in the chosen folder.
QString PhotoExportFileName(const QString& tabNumber, const QString& surname, qint64 id);

struct PhotoExportResult {
    int saved = 0;
    QString error;
};
// Writes every stored person photo (the default picture left out) into the folder.
PhotoExportResult ExportAllPhotos(vessar::db::Session& main, vessar::db::Session& image, const QString& folder,
                                  const std::function<void(int)>& progress = {});

} // namespace vessar::people
