/*
 * Shows the live pop-up or archive clip of a camera: its server access is looked up by guid, the
 * client is asked for an address, and the callback opens the window or reports the failure. Live
 * requests share m_pending, which holds back a second request for the same camera and carries the
 * newest countdown to the callback. m_reportedFailures silences repeated live-event failures until
 * a video of that camera arrives.
 */
#include "video/ui/trassirvideo.h"

#include "monitoring/planobjects.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/windows.h"
#include "video/log.h"
#include "video/ui/trassirarchiveviewer.h"
#include "video/ui/trassirlivewindow.h"

namespace vessar::video {

TrassirVideoService& TrassirVideoService::instance()
{
    // Allocated once and not deleted here, so its destructor does not run during static teardown,
    // when the application object may be gone.
    static TrassirVideoService* service = new TrassirVideoService;
    return *service;
}

TrassirVideoService::TrassirVideoService() : m_client(new TrassirClient(this)) { findCamera = &loadedCamera; }

std::optional<TrassirServer> TrassirVideoService::loadedCamera(const QString& guid)
{
    for (const auto& c : vessar::monitoring::CurrentPlanObjects().trassirCameras)
        if (c.guid == guid)
            return TrassirServer{c.server, static_cast<quint16>(c.port), c.login, c.pass};
    return std::nullopt;
}

TrassirArchiveViewer* TrassirVideoService::archiveViewer()
{
    // The QPointer turns null when the viewer is destroyed, so the next call makes a new one.
    if (!m_viewer)
        m_viewer = new TrassirArchiveViewer(m_main);
    return m_viewer;
}

void TrassirVideoService::fail(const QString& guid, Origin origin, const QString& text)
{
    qCWarning(lcVideo) << "Trassir video of" << guid << "failed:" << text;
    if (origin == Origin::LiveEvent) {
        if (m_reportedFailures.contains(guid))
            return;
        m_reportedFailures.insert(guid);
    }
    vessar::ui::message(text, {}, vessar::ui::Icon::Warning, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, m_main);
}

void TrassirVideoService::ShowTrassirVideo(const QString& guid, int closeSeconds, const QString& caption, bool archive,
                                           const QDateTime& eventTime, Origin origin)
{
    if (guid.isEmpty())
        return;
    const QString title = caption.isEmpty() ? guid : caption;
    const std::optional<TrassirServer> server = findCamera ? findCamera(guid) : std::nullopt;
    if (!server)
        return;
    // An archive request without a valid event time takes the live path below, with window reuse
    // and m_pending.
    const bool clip = archive && eventTime.isValid();
    if (!clip) {
        if (TrassirLiveWindow* open = TrassirLiveWindow::find(guid)) {
            open->restartCloseTimer(closeSeconds);
            return;
        }
        // Example: requests for 10, 0 and 30 seconds during one wait leave 30; after the first two
        // it is still 10.
        if (m_pending.contains(guid)) {
            // The window is on its way: it takes the newest countdown asked for.
            if (closeSeconds > 0)
                m_pending[guid] = closeSeconds;
            return;
        }
        m_pending.insert(guid, closeSeconds);
    }
    QPointer<TrassirVideoService> self(this);
    m_client->video(*server, guid, archive, clip ? eventTime : QDateTime(),
                    [self, guid, title, clip, origin](const TrassirVideo& v) {
        if (!self)
            return;
        const int seconds = self->m_pending.take(guid);
        if (!v.error.isEmpty()) {
            // A silent failure skips the log and the message, yet finished still carries its text.
            if (!v.silent)
                self->fail(guid, origin, v.error);
            emit self->finished(guid, v.error);
            return;
        }
        self->m_reportedFailures.remove(guid);
        if (clip) {
            self->archiveViewer()->openClip(v.address);
        } else {
            auto* w = new TrassirLiveWindow(guid, title, v.address, seconds, self->m_main);
            vessar::ui::ShowWithoutTakingFocus(w);
            emit self->liveWindowOpened(w);
        }
        emit self->finished(guid, {});
    });
}

} // namespace vessar::video
