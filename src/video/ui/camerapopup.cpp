/*
 * Opens camera windows for live events and for events picked in the journal. A live event arrives
 * through the monitoring hook, finds its camera in the plan objects in memory and opens without
 * asking or reporting to the operator. A journal button takes the selected row, looks up in the
 * database which camera was bound at that moment and opens the archive there, with a message when
 * this fails. RegisterCameraPopups ties both paths to the hook and to the main window's buttons.
 */
#include "video/ui/camerapopup.h"

#include "platform/db/operatorerror.h"
#include "mainwindow/ui/sectionregistry.h"
#include "monitoring/journalrowdecoder.h"
#include "monitoring/monitoringhooks.h"
#include "monitoring/planobjects.h"
#include "monitoring/ui/journalpanel.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/text/numbers.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "video/camerabinding.h"
#include "video/camerapopuplinia.h"
#include "video/log.h"
#include "video/ui/trassirarchiveviewer.h"
#include "video/ui/trassirvideo.h"

#include <QPushButton>

namespace vessar::video {

namespace {

using namespace vessar::monitoring;

const QString kNotBound = QStringLiteral("Камера не была закреплена за данным контроллером в запрашиваемый период времени");

// No camera comes back when the system's module is off, when the controller has no alert entry, or
// when ChooseAlertCamera finds none for this reader and kind. The bindings are those of the last
// plan load, not a fresh database read.
std::optional<AlertCamera> alertCamera(VideoSystem system, const QString& dvs, int reader, int kind)
{
    const auto& ws = vessar::session::state().workstation();
    if (!(system == VideoSystem::Trassir ? ws.ModuleTrassir : ws.ModuleLinia))
        return std::nullopt;
    const PlanObjects& objects = CurrentPlanObjects();
    const auto& alerts = system == VideoSystem::Trassir ? objects.trassirAlerts : objects.liniaAlerts;
    const auto it = alerts.constFind(dvs);
    if (it == alerts.constEnd())
        return std::nullopt;
    return ChooseAlertCamera(*it, reader, kind);
}

// The journal's selected event: what the archive needs of it.
struct JournalEvent {
    QString time, controller, event, user, evid, dvs, reader;
};
std::optional<JournalEvent> selectedEvent(JournalPanel& journal)
{
    vessar::ui::StringGrid* g = journal.grid;
    const int row = g->Row();
    // Row 0 holds the grid's headings, so a selection there counts as no event.
    if (row < 1 || row >= g->RowCount())
        return std::nullopt;
    // Filled by position: the cells must follow the field order of JournalEvent, all of them
    // strings, so the compiler would not notice a swap.
    JournalEvent e{g->Cells(kJcTime, row),    g->Cells(kJcController, row), g->Cells(kJcEvent, row),
                   g->Cells(kJcPerson, row),  g->Cells(kJcEventId, row),    g->Cells(kJcDvs, row).trimmed(),
                   g->Cells(kJcReaderSide, row).trimmed()};
    // The event id and the controller are the keys of the later lookups; a row lacking either is
    // ignored silently.
    if (e.evid.trimmed().isEmpty() || e.dvs.isEmpty())
        return std::nullopt;
    return e;
}

// The camera bound to the event's reader when it happened, with its time; the message when none.
struct ArchiveCamera {
    qint64 id = 0;
    QDateTime when;
};
// The event's time is resolved through JournalEventTime first, and the camera is then looked up
// for that time, so a later rebinding need not change the answer. An invalid time gives the same
// message as a missing binding.
std::optional<ArchiveCamera> archiveCamera(VideoSystem system, const JournalEvent& e)
{
    auto& db = vessar::session::pFIBDatabase1();
    const QDateTime when = JournalEventTime(db, e.evid, e.dvs, e.time);
    const std::optional<qint64> id = when.isValid() ? ArchiveCameraAt(db, system, e.dvs, when, e.reader) : std::nullopt;
    if (!id) {
        vessar::ui::message(kNotBound);
        return std::nullopt;
    }
    return ArchiveCamera{*id, when};
}

// Used on the journal path, where the operator pressed a button and is owed an answer; live events
// write to the log instead.
void reportDbError(const vessar::db::DbError& e)
{
    qCWarning(lcVideo) << "camera archive:" << e.message();
    vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Камера не прочитана из базы данных, архив не открыт")), QStringLiteral("Ошибка"),
                        vessar::ui::Icon::Critical);
}

} // namespace

// Each miss ends quietly: no alert camera, or a camera row that is no longer there.
void showtrassiralarm(const QString& dvs, int reader, int kind)
{
    const std::optional<AlertCamera> cam = alertCamera(VideoSystem::Trassir, dvs, reader, kind);
    if (!cam)
        return;
    try {
        // The plan objects hold the camera id as text, whereas the register is searched by number.
        const auto ref = LoadTrassirCameraRef(vessar::session::pFIBDatabase1(), vessar::text::TextToInt64(cam->cameraId));
        if (!ref)
            return;
        // false with an empty time asks for live video, and cam->seconds carries the closing delay
        // chosen in the binding.
        TrassirVideoService::instance().ShowTrassirVideo(ref->guid, cam->seconds, ref->name, false, {},
                                                         TrassirVideoService::Origin::LiveEvent);
    } catch (const vessar::db::DbError& e) {
        // A live event never shows a message of its own; the event itself is already on screen.
        qCWarning(lcVideo) << "Trassir pop-up of" << dvs << "not opened:" << e.message();
    }
}

void showliniaalarm(const QString& dvs, int reader, int kind)
{
    // One hook serves both systems, so Trassir gets its turn here first. Its outcome does not
    // matter to the Linia part, and an event bound in both systems is passed to both.
    showtrassiralarm(dvs, reader, kind);
    const std::optional<AlertCamera> cam = alertCamera(VideoSystem::Linia, dvs, reader, kind);
    if (!cam)
        return;
    // The Linia window is supplied from elsewhere through cameraPopupLinia(); an unfilled entry
    // must not be called.
    if (!cameraPopupLinia().showLiniaCamera) {
        qCWarning(lcVideo) << "no Linia pop-up installed for camera" << cam->cameraId;
        return;
    }
    cameraPopupLinia().showLiniaCamera(cam->cameraId, cam->seconds);
}

void onTrassirJournalArchive(JournalPanel& journal)
{
    if (!vessar::session::state().workstation().ModuleTrassir)
        return;
    const std::optional<JournalEvent> e = selectedEvent(journal);
    if (!e)
        return;
    try {
        const std::optional<ArchiveCamera> cam = archiveCamera(VideoSystem::Trassir, *e);
        if (!cam)
            return;
        const auto ref = LoadTrassirCameraRef(vessar::session::pFIBDatabase1(), cam->id);
        // A missing camera row and a row without a GUID get the same message, as the video cannot
        // be requested without the GUID.
        if (!ref || ref->guid.isEmpty()) {
            vessar::ui::message(QStringLiteral("GUID камеры не найдены"));
            return;
        }
        TrassirVideoService& video = TrassirVideoService::instance();
        // Handed over before the video is requested, so that the viewer already holds this event's
        // details and not those of the one opened before.
        video.archiveViewer()->setEventInfo({e->controller, e->time, e->event, e->user});
        // true and the event's time select the archive; the 0 takes the place of the closing delay
        // passed for live events.
        video.ShowTrassirVideo(ref->guid, 0, ref->name, true, cam->when);
    } catch (const vessar::db::DbError& err) {
        reportDbError(err);
    }
}

void onLiniaJournalArchive(JournalPanel& journal)
{
    if (!vessar::session::state().workstation().ModuleLinia)
        return;
    const std::optional<JournalEvent> e = selectedEvent(journal);
    if (!e)
        return;
    try {
        const std::optional<ArchiveCamera> cam = archiveCamera(VideoSystem::Linia, *e);
        if (!cam)
            return;
        // Checked after the camera lookup, so an unbound controller is still reported to the
        // operator when no starter is installed; the absent starter itself goes to the log.
        if (!cameraPopupLinia().startLiniaArchiveAt) {
            qCWarning(lcVideo) << "no Linia client starter installed";
            return;
        }
        // A false result means the starter did not find the camera's parameters; the operator is
        // told so.
        if (!cameraPopupLinia().startLiniaArchiveAt(QString::number(cam->id), cam->when))
            vessar::ui::message(QStringLiteral("Параметры камеры не найдены"));
    } catch (const vessar::db::DbError& err) {
        reportDbError(err);
    }
}

void RegisterCameraPopups()
{
    // The Trassir pop-up needs no hook of its own, because showliniaalarm calls it.
    monitoringHooks().showliniaalarm = [](const QString& dvs, int reader, int kind) { showliniaalarm(dvs, reader, kind); };
    mainwindow::RegisterWindowHook(mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        // Done before the journal check, so the video service knows its window even when there is
        // no journal panel.
        TrassirVideoService::instance().setMainWindow(mainWindow);
        JournalPanel* journal = JournalPanel::of(mainWindow);
        if (!journal)
            return;
        // The journal is also the connection's context object: Qt drops the connection when the
        // panel is destroyed, so the captured pointer is not used after that.
        QObject::connect(journal->trassirButton, &QPushButton::clicked, journal, [journal] { onTrassirJournalArchive(*journal); });
        QObject::connect(journal->liniaButton, &QPushButton::clicked, journal, [journal] { onLiniaJournalArchive(*journal); });
    });
}

} // namespace vessar::video
