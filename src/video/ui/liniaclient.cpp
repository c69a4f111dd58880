/*
 * Finds and starts the external Linia client, either with ready arguments or for a camera read
 * from the database by id. Every start goes through StartLiniaClient, which settles the path,
 * remembers it where asked and launches the program detached. The archive functions first load the
 * camera, build its arguments and then call it. Failures are shown to the operator where they
 * occur, and the return values tell callers whether anything is left to report.
 */
#include "video/ui/liniaclient.h"

#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/settings.h"
#include "video/liniacameras.h"
#include "video/log.h"
#include "platform/db/operatorerror.h"

#include <QFileInfo>
#include <QProcess>

namespace vessar::video {

bool StartLiniaClient(QWidget* parent, const QStringList& arguments, ObserverPathSave save)
{
    auto& ws = vessar::session::state().workstation();
    const QString remembered = ws.LiniaObserverPath;
    QString path = remembered;
    // A remembered path is used only while the file still exists; after a move or removal the
    // operator is asked for it.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = vessar::ui::openFileName(QStringLiteral("Укажите путь к файлу observer.exe"), QStringLiteral("observer.exe"),
                                        QStringLiteral("observer.exe (*.exe);;Все файлы (*)"), parent);
    // The same test again covers a cancelled choice and a typed name that is no file.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        vessar::ui::message(QStringLiteral("Файл observer.exe не найден"), QString(), vessar::ui::Icon::Information,
                            {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, parent);
        return false;
    }
    // Suppose the remembered file is gone and another is chosen: WhenChanged stores the new path,
    // while WhenUnset uses it for this start and leaves the old one remembered.
    const bool remember = save == ObserverPathSave::WhenUnset ? remembered.isEmpty() : path != remembered;
    if (remember) {
        try {
            vessar::session::Settings::setText(vessar::session::SettingKey::LiniaObserver, path);
        } catch (const std::exception& e) {
            // The client still starts; only the path is asked again next time.
            qCWarning(lcVideo) << "observer path not written:" << e.what();
        }
        // Set even when the setting could not be written, so the path holds for the current
        // session.
        ws.LiniaObserverPath = path;
    }
    const QFileInfo file(path);
    // The client's own folder becomes its working directory.
    if (!QProcess::startDetached(file.absoluteFilePath(), arguments, file.absolutePath())) {
        qCWarning(lcVideo) << "the Linia client did not start:" << path;
        vessar::ui::message(QStringLiteral("Не удалось запустить программу ") + file.fileName(), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, parent);
    }
    return true;
}

namespace {
// The stored camera, or nothing; a read error is shown and counts as found (nothing more to say).
std::optional<LiniaArchiveCamera> readArchiveCamera(QWidget* parent, const QString& cameraId, bool& failed)
{
    // The flag separates the two empty results: false means no such camera, true means the read
    // failed and the operator has seen the error.
    failed = false;
    try {
        return LoadLiniaArchiveCamera(vessar::session::pFIBDatabase1(), cameraId);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcVideo) << "Linia camera" << cameraId << "not read:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать камеру СВН Линия")), parent);
        failed = true;
        return std::nullopt;
    }
}
} // namespace

void ShowLiniaArchive(QWidget* parent, const QString& cameraId)
{
    bool failed = false;
    if (const auto camera = readArchiveCamera(parent, cameraId, failed))
        StartLiniaClient(parent, LiniaArchiveArguments(*camera));
}

bool StartLiniaArchiveAt(QWidget* parent, const QString& cameraId, const QDateTime& when)
{
    bool failed = false;
    const auto camera = readArchiveCamera(parent, cameraId, failed);
    if (camera)
        StartLiniaClient(parent, LiniaArchiveArgumentsAt(*camera, when));
    // True for a failed read as well, so the caller does not add a "not found" message to the
    // error already shown. The client's result is left out too, since StartLiniaClient reports its
    // own failures.
    return camera.has_value() || failed;
}

} // namespace vessar::video
