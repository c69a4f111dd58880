#pragma once
// The camera bindings of the controllers (trassir_cdv, linia_cdv): one row per change, the newest
// one current. Here: reading and adding a binding for the controller pages, choosing the camera a
// live event opens, and the binding that was valid when a journal event happened.
#include "monitoring/cameraalerts.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

namespace vessar::db { class Session; }

namespace vessar::video {

using vessar::monitoring::VideoSystem;

// The eight event kinds of the masks, in mask order.
const QStringList& BindingEventKinds();

struct CameraBinding {
    qint64 rd1 = 0, rd2 = 0, alr = 0; // camera ids, 0 = none
    QString rd1w, rd2w;               // masks, one "1"/"0" per event kind
    QString alrw;                     // "1": the common camera opens on a break-in
    int cwtc1 = 0, cwtc2 = 0, cwtca = 0; // seconds until the pop-up closes, 0 = stays open
};

// The newest binding of the controller (id without colons); nothing when it has none. Throws DbError.
std::optional<CameraBinding> LoadNewestBinding(vessar::db::Session& db, VideoSystem system, const QString& dvs);
// A new row with chge = the database's current time. Throws DbError.
void InsertBinding(vessar::db::Session& db, VideoSystem system, const QString& dvs, const CameraBinding& b);

// "1" or "0" per item.
QString BindingMask(const QVector<bool>& ticked);
// Character `kind` (1-based) of the mask is "1"; a shorter mask counts as "0".
bool MaskHas(const QString& mask, int kind);

// The camera a live event opens: reader 0 the common camera on a break-in, readers 1 and 2 their
// camera when the mask holds the kind. Nothing for any other reader or when nothing is bound.
struct AlertCamera {
    QString cameraId;
    int seconds = 0;
};
std::optional<AlertCamera> ChooseAlertCamera(const vessar::monitoring::CameraAlert& alert, int reader, int kind);

// The camera of `reader` ("0" common, "1", "2") in the binding valid at `when` (the newest row
// changed before it); nothing when there is none or the reader is another. Throws DbError.
std::optional<qint64> ArchiveCameraAt(vessar::db::Session& db, VideoSystem system, const QString& dvs,
                                      const QDateTime& when, const QString& reader);
// The time of a journal event: its fb_evn row's, or the time shown in the journal row when the
// event has none there (archive and terminal rows). Throws DbError.
QDateTime JournalEventTime(vessar::db::Session& db, const QString& evid, const QString& dvs, const QString& shownTime);

// What the pop-ups and the archive read of a camera. Throws DbError.
struct TrassirCameraRef {
    QString guid;
    QString name;
};
std::optional<TrassirCameraRef> LoadTrassirCameraRef(vessar::db::Session& db, qint64 id);

// The controller's direction and type (fb_dvs vor, vtype) as texts; empty when it is unknown.
struct ControllerKind {
    QString vor;
    QString vtype;
};
ControllerKind LoadControllerKind(vessar::db::Session& db, const QString& dvs);

} // namespace vessar::video
