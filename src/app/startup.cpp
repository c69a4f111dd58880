/*
 * Guards against a second copy with a file lock and settles which folder holds the settings.
 * HoldInstanceLock remembers the names this process has taken and passes only new ones to
 * CreateInstanceMutex, which builds the file path with MakeMutexName. PrepareSettingsFolder is
 * independent of the lock: it makes the per-user folder, moves an old settings.ini into it, and
 * falls back to the program folder when it has no other place.
 */
#include "app/startup.h"

#include "platform/dialogs/messages.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vessar::app {

QString MakeMutexName(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s;
}

bool CreateInstanceMutex(const QString& name)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QString path = dir + QLatin1Char('/') + MakeMutexName(name) + QStringLiteral(".lock");
    // O_CLOEXEC keeps the descriptor out of programs started from here; an inherited copy would
    // keep the lock held after this process ends.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a second copy fail at once instead of waiting for the first to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open for the life of the process; the system releases the lock
    // when the process ends.
    return true;
}

bool HoldInstanceLock(const QString& name)
{
    // Start-up runs on the UI thread only.
    static QStringList held;
    // flock belongs to the opened file, so opening it again in this process would conflict with
    // the first lock and look like another copy.
    if (held.contains(name))
        return true;
    if (!CreateInstanceMutex(name))
        return false;
    // Recorded only after success, so a failed attempt can be repeated.
    held << name;
    return true;
}

QString GetShellFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString PrepareSettingsFolder(const QString& programDir, const QString& appDataDir)
{
    if (appDataDir.isEmpty())
        return programDir;
    const QString folder = appDataDir + QStringLiteral("/Vessar/Client");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return programDir;
    const QString oldFile = programDir + QStringLiteral("/settings.ini");
    if (QFile::exists(oldFile)) {
        const QString target = folder + QStringLiteral("/settings.ini");
        if (!QFile::exists(target) && QFile::rename(oldFile, target)) {
            vessar::ui::info(QStringLiteral("Файл настроек settings.ini успешно перенесён в папку ") + folder);
        } else {
            const QString q = QStringLiteral("Файл ") + oldFile
                + QStringLiteral(" больше не используется. Рекомендуется удалить данный файл.\r\n\r\n"
                                 "Удалить данный файл сейчас?");
            if (vessar::ui::ask(q, nullptr, QString::fromUtf8(kApplicationTitle))) {
                if (QFile::remove(oldFile))
                    vessar::ui::info(QStringLiteral("Файл успешно удалён"));
                else
                    vessar::ui::info(QStringLiteral("Не удалось удалить файл. Попробуйте удалить файл вручную."));
            }
        }
    }
    return folder;
}

} // namespace vessar::app
