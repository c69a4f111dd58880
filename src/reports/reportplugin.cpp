#include "reports/reportplugin.h"

#include "platform/text/cp1251.h"
#include "reports/log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <exception>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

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

namespace {

// Whether an ELF image defines and exports a function of that name in its dynamic symbol table,
// read from the file's bytes: nothing of it is loaded, so none of its code runs.
template <typename Ehdr, typename Shdr, typename Sym>
bool rpDefinesFunction(const QByteArray& image, const char* name)
{
    const auto read = [&image](auto& into, quint64 offset) {
        if (offset > quint64(image.size()) || quint64(image.size()) - offset < sizeof into)
            return false;
        std::memcpy(&into, image.constData() + offset, sizeof into);
        return true;
    };
    Ehdr header;
    if (!read(header, 0) || header.e_shoff == 0 || header.e_shentsize != sizeof(Shdr))
        return false;
    for (quint64 i = 0; i < header.e_shnum; ++i) {
        Shdr table;
        if (!read(table, header.e_shoff + i * sizeof(Shdr)) || table.sh_type != SHT_DYNSYM)
            continue;
        Shdr names;
        if (table.sh_link >= header.e_shnum || !read(names, header.e_shoff + quint64(table.sh_link) * sizeof(Shdr))
            || names.sh_offset > quint64(image.size()) || quint64(image.size()) - names.sh_offset < names.sh_size)
            return false;
        const char* text = image.constData() + names.sh_offset;
        const std::size_t nameLength = std::strlen(name);
        for (quint64 k = 0; k < table.sh_size / sizeof(Sym); ++k) {
            Sym symbol;
            if (!read(symbol, table.sh_offset + k * sizeof(Sym)))
                return false;
            const unsigned bind = symbol.st_info >> 4, type = symbol.st_info & 0xf;
            if (symbol.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)
                || (type != STT_FUNC && type != STT_GNU_IFUNC))
                continue;
            if (symbol.st_name < names.sh_size && names.sh_size - symbol.st_name > nameLength
                && std::memcmp(text + symbol.st_name, name, nameLength + 1) == 0)
                return true;
        }
    }
    return false;
}

// One loaded plug-in file: the digest of the bytes it was loaded from and its getform.
struct rpLoaded {
    QByteArray digest;
    GetFormFunction getform = nullptr;
};

QHash<QString, rpLoaded>& rpLoadedFiles()
{
    static QHash<QString, rpLoaded> loaded;
    return loaded;
}

} // namespace

bool ExportsGetform(const QByteArray& image)
{
    if (image.size() < EI_NIDENT || std::memcmp(image.constData(), ELFMAG, SELFMAG) != 0)
        return false;
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (image[EI_DATA] != (little ? ELFDATA2LSB : ELFDATA2MSB))
        return false;
    if (image[EI_CLASS] == ELFCLASS64)
        return rpDefinesFunction<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(image, "getform");
    if (image[EI_CLASS] == ELFCLASS32)
        return rpDefinesFunction<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(image, "getform");
    return false;
}

GetFormFunction LoadReportPlugin(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcReports) << "report plug-in missing:" << path;
        return nullptr;
    }
    const QByteArray image = file.readAll();
    file.close();
    const QByteArray digest = QCryptographicHash::hash(image, QCryptographicHash::Sha256);
    // The same bytes as at the last run: the library already loaded serves.
    const auto known = rpLoadedFiles().constFind(path);
    if (known != rpLoadedFiles().constEnd() && known->digest == digest)
        return known->getform;
    // Read before anything is loaded: a file without getform never runs a line of its code.
    if (!ExportsGetform(image)) {
        qCWarning(lcReports) << "report plug-in without getform:" << path;
        return nullptr;
    }
    // The bytes read are loaded from an anonymous file of their own, so that what was checked is
    // what runs, and a file replaced on disk is a new library: the system would hand back the
    // one already loaded under the same name. The descriptor stays open with the library, so its
    // name is never given to another.
    const int fd = memfd_create("vessar-report-plugin", MFD_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcReports) << "report plug-in could not be copied for loading:" << path << std::strerror(errno);
        return nullptr;
    }
    qsizetype written = 0;
    while (written < image.size()) {
        const ssize_t n = ::write(fd, image.constData() + written, std::size_t(image.size() - written));
        if (n <= 0) {
            qCWarning(lcReports) << "report plug-in could not be copied for loading:" << path;
            ::close(fd);
            return nullptr;
        }
        written += n;
    }
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd);
    // Loaded first without staying: a library refused now is unloaded and its copy let go, so
    // that nothing of it stays, and the copy's name can serve the next plug-in (the system hands
    // back a library still loaded under the same name).
    void* handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qCWarning(lcReports) << "report plug-in not loaded:" << path << dlerror();
        ::close(fd);
        return nullptr;
    }
    auto getform = reinterpret_cast<GetFormFunction>(dlsym(handle, "getform"));
    // Resident for good once taken: code a plug-in leaves running (a window, a timer, a thread)
    // is never pulled from under it.
    void* resident = getform ? dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD | RTLD_NODELETE) : nullptr;
    dlclose(handle);
    if (!resident) {
        qCWarning(lcReports) << "report plug-in without getform:" << path;
        ::close(fd);
        return nullptr;
    }
    rpLoadedFiles().insert(path, rpLoaded{digest, getform});
    return getform;
}

bool CallReportPlugin(GetFormFunction getform, const PluginArguments& a)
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
    try {
        getform(database.constData(), library.constData(), user.constData(), password.constData(),
                PluginDateTime(a.start), PluginDateTime(a.end), people.constData(), controllers.constData(),
                a.openPeriods ? 1 : 0, a.noEmptyPeople ? 1 : 0, a.noPageBreaks ? 1 : 0);
    } catch (const std::exception& e) {
        qCWarning(lcReports) << "report plug-in failed:" << e.what();
        return false;
    } catch (...) {
        qCWarning(lcReports) << "report plug-in failed with an unknown exception";
        return false;
    }
    return true;
}

} // namespace vessar::reports
