#include "reports/reportplugin.h"

#include "platform/text/cp1251.h"
#include "reports/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace vessar::reports {

QString ReportPluginFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/reports");
}

QStringList ReportPluginFiles(const QString& folder)
{
    QStringList out;
    QDir dir(folder);
    if (!dir.exists())
        return out;
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.rep")}, QDir::Files | QDir::Hidden | QDir::System,
                                                QDir::Unsorted))
        if (f.isFile())
            out << f.fileName();
    return out;
}

double PluginDateTime(const QDateTime& t)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const qint64 days = epoch.date().daysTo(t.date());
    return double(days) + double(t.time().msecsSinceStartOfDay()) / 86400000.0;
}

QString LoadedClientLibrary()
{
    QString found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* name = info->dlpi_name;
            if (name && std::strstr(name, "libfbclient")) {
                *static_cast<QString*>(data) = QString::fromLocal8Bit(name);
                return 1;
            }
            return 0;
        },
        &found);
    return found.isEmpty() ? QStringLiteral("libfbclient.so.2") : found;
}

GetFormFunction LoadReportPlugin(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcReports) << "report plug-in missing:" << path;
        return nullptr;
    }
    // Looked at first with an ordinary handle, so that a file without getform goes again.
    void* probe = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!probe) {
        qCWarning(lcReports) << "report plug-in not loaded:" << path << dlerror();
        return nullptr;
    }
    if (!dlsym(probe, "getform")) {
        qCWarning(lcReports) << "report plug-in without getform:" << path;
        dlclose(probe);
        return nullptr;
    }
    // Made resident, then the probe's handle let go.
    void* resident = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD | RTLD_NODELETE);
    dlclose(probe);
    if (!resident) {
        qCWarning(lcReports) << "report plug-in could not be kept loaded:" << path << dlerror();
        return nullptr;
    }
    return reinterpret_cast<GetFormFunction>(dlsym(resident, "getform"));
}

void CallReportPlugin(GetFormFunction getform, const PluginArguments& a)
{
    using vessar::text::toCp1251;
    const auto list = [](const QStringList& ids) {
        QString s;
        for (const QString& id : ids)
            s += id + QLatin1Char(',');
        return toCp1251(s);
    };
    const QByteArray database = toCp1251(a.database), library = toCp1251(a.clientLibrary), user = toCp1251(a.user),
                     password = toCp1251(a.password), people = list(a.peopleIds), controllers = list(a.controllerIds);
    qCInfo(lcReports) << "report plug-in called";
    getform(database.constData(), library.constData(), user.constData(), password.constData(), PluginDateTime(a.start),
            PluginDateTime(a.end), people.constData(), controllers.constData(), a.openPeriods ? 1 : 0,
            a.noEmptyPeople ? 1 : 0, a.noPageBreaks ? 1 : 0);
}

} // namespace vessar::reports
