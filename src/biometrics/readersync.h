#pragma once
// Bringing one person up to date on every fingerprint reader: removed from each reader, written
// again with the key and the stored prints to the readers that serve the controllers of the
// person's access schemes. Works on the stored data; runs on a worker thread.
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

namespace vessar::db { class Session; }

namespace vessar::biometrics {

class BulkReaderLibrary;
class ReaderDevice;

struct SyncReader {
    qint64 id = 0;
    QString name;
    QString server;
    int port = 4370;
    int flag = 0;
    bool ov9 = false;
};

struct SyncPlan {
    // Not empty: the sync is refused with this message and no reader is touched.
    QString refusal;
    QString personId;
    QString key;
    QString templ1, templ2;
    int finger1 = -1, finger2 = -1;
    QSet<qint64> readerSet;
    QVector<SyncReader> readers; // every reader of the register, by id
};

// Throws DbError.
SyncPlan PlanPersonSync(vessar::db::Session& db, const QString& personId);

enum class SyncOutcome { Done, LibraryMissing };
// Log texts begin with "] " (the window puts the time before them). LibraryMissing: the caller
// shows "ОШИБКА! Отсутствует библиотека plcommpro.dll" and the sync ends without its closing line.
SyncOutcome RunPersonSync(const SyncPlan& plan, ReaderDevice* device, BulkReaderLibrary* bulk, const QString& libraryPath,
                          const std::function<void(const QString&)>& log);

} // namespace vessar::biometrics
