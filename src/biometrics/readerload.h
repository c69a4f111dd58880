#pragma once
// The full load of one fingerprint reader: who may pass the controllers the reader serves, worked
// out with one query per table and merged in memory, then written to the reader after its memory
// was cleared, every step a log line. Runs on a worker thread with its own database session and
// its own device object or bulk library.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vessar::db { class Session; }

namespace vessar::biometrics {

class BulkReaderLibrary;
class ReaderDevice;

// The reader as its grid row gives it.
struct LoadReader {
    qint64 id = 0;
    QString name;
    QString server;
    int port = 4370;
    int mode = 0;      // 0 fingerprint only, 1 fingerprint or card
    bool ov9 = false;  // device object (true) or bulk tables
};

// One entry of the load list.
struct LoadEntry {
    QString userId;   // person id, or the guest key's number padded to 13 characters
    QString key;      // key number as decimal text
    QString templ1, templ2;
    int finger1 = -1; // -1 no prints, -100 guest key, -10 its key is loaded by another entry
    int finger2 = -1;
    bool load = false;
    bool guestKey = false;
};

struct LoadOptions {
    bool guestKeys = false;    // "Загрузить в считыватель гостевые ключи"
    bool withoutPrints = false; // "Загрузить в считыватель пользователей без отпечатков"
};

struct LoadPlan {
    bool bound = false;            // the reader serves at least one existing controller
    QStringList controllers;
    QVector<LoadEntry> entries;
    int toLoad = 0;
};

// Every controller the reader is bound to (existing in fb_dvs), their schemes, the persons whose
// access row names one of them with the key of that access number (the lowest access number when
// several), the guest keys on request, the stored prints, then the marking. Throws DbError.
LoadPlan PlanReaderLoad(vessar::db::Session& db, qint64 readerId, const LoadOptions& options);
// The marking alone (entries in list order): which entries load, and the count.
int MarkLoadEntries(QVector<LoadEntry>& entries, const LoadOptions& options);

struct LoadProgress {
    std::function<void(const QString& line)> log;
    std::function<void(int maximum)> start;  // the number of entries to write
    std::function<void()> step;              // one entry handled
};

enum class LoadOutcome { Done, NothingToLoad, NotConnected, PinWidth, ClearFailed, LibraryMissing };
struct LoadResult {
    LoadOutcome outcome = LoadOutcome::Done;
    int loaded = 0;
};

// Writes the planned entries. The device object is used for an OV9 reader, the bulk library
// (loaded from libraryPath when it is not yet) otherwise. LibraryMissing: the caller shows
// "ОШИБКА! Отсутствует библиотека plcommpro.dll".
LoadResult RunReaderLoad(const LoadPlan& plan, const LoadReader& reader, ReaderDevice* device, BulkReaderLibrary* bulk,
                         const QString& libraryPath, const LoadProgress& progress);

} // namespace vessar::biometrics
