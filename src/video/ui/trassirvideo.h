#pragma once
// ShowTrassirVideo: the live pop-up or the archive clip of a Trassir camera. The requests run
// asynchronously; the main window stays responsive while the server answers. A second request
// for a camera whose window is open (or whose request is still running) opens nothing new.
#include "video/trassirclient.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

namespace vessar::video {

class TrassirArchiveViewer;
class TrassirLiveWindow;

class TrassirVideoService : public QObject {
    Q_OBJECT
public:
    // The process's service (user-interface thread).
    static TrassirVideoService& instance();

    // The window the pop-ups are centred on and the viewer belongs to.
    void setMainWindow(QWidget* window) { m_main = window; }

    // Where a request comes from: a live event reports a failing camera once, not per event.
    enum class Origin { Operator, LiveEvent };
    void ShowTrassirVideo(const QString& guid, int closeSeconds, const QString& caption, bool archive,
                          const QDateTime& eventTime, Origin origin = Origin::Operator);

    // The archive viewer (made on first use).
    TrassirArchiveViewer* archiveViewer();
    // The requests still running.
    int pending() const { return m_pending.size(); }

    // The camera's server access by guid (default: loadedCamera).
    std::function<std::optional<TrassirServer>(const QString& guid)> findCamera;
    // The first camera of the loaded TrassirCameras list with the guid.
    static std::optional<TrassirServer> loadedCamera(const QString& guid);

signals:
    // A live window was made (the player attaches to its video area).
    void liveWindowOpened(TrassirLiveWindow* window);
    // Every request that ended, with its failure text (empty when the video came).
    void finished(const QString& guid, const QString& error);

private:
    TrassirVideoService();
    void fail(const QString& guid, Origin origin, const QString& text);

    TrassirClient* m_client;
    QPointer<QWidget> m_main;
    QPointer<TrassirArchiveViewer> m_viewer;
    QHash<QString, int> m_pending;     // guid -> the close seconds asked for meanwhile
    QSet<QString> m_reportedFailures;  // live-event failures already shown
};

} // namespace vessar::video
