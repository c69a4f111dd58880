/*
 * Turns a kit kind into a live kit object from a library loaded at run time. Each create call
 * looks up the path (an override first, then client.conf), loads the library, resolves its entry
 * point and calls it. The configured path is read anew on each call and no failure is remembered.
 * Failures are logged as warnings and come back as a null pointer, so callers must test the
 * result.
 */
#include "biometrics/passportprovider.h"

#include "biometrics/log.h"
#include "platform/text/inifile.h"
#include "session/clientconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace vessar::biometrics {

namespace {

QString& kitLibraryOverride(PassportKitKind kind)
{
    // Slot 0 is Reader, slot 1 Vision; both start empty, which means no override. The returned
    // reference lets the setter write the slot in place, without a lock.
    static QString paths[2];
    return paths[kind == PassportKitKind::Reader ? 0 : 1];
}

template <typename Kit>
std::unique_ptr<Kit> createKitFromLibrary(PassportKitKind kind, const char* entry)
{
    const QString path = PassportLibraryPath(kind);
    if (path.isEmpty()) {
        qCWarning(lcBiometrics) << "no provider library configured for" << entry;
        return {};
    }
    // The library stays loaded for the program's life: the kits it made live as long.
    QLibrary library(path);
    // QLibrary's destructor does not unload, so the kit's code stays mapped after this local
    // object is gone.
    if (!library.load()) {
        qCWarning(lcBiometrics) << "passport kit library" << path << "does not load:" << library.errorString();
        return {};
    }
    using Create = Kit* (*)();
    // The cast is unchecked: the entry name must belong to a function returning exactly Kit*, so
    // keep name and template argument paired in the callers.
    const auto create = reinterpret_cast<Create>(library.resolve(entry));
    if (!create) {
        qCWarning(lcBiometrics) << "passport kit library" << path << "has no" << entry;
        return {};
    }
    try {
        std::unique_ptr<Kit> kit(create());
        if (!kit)
            qCWarning(lcBiometrics) << entry << "gave no kit";
        return kit;
    } catch (const std::exception& e) {
        // A provider that cannot make its kit counts as a missing one; the caller says so.
        qCWarning(lcBiometrics) << entry << "failed:" << e.what();
        return {};
    }
}

} // namespace

QString PassportLibraryPath(PassportKitKind kind)
{
    // An override is returned as given, not resolved against the program's folder.
    if (!kitLibraryOverride(kind).isEmpty())
        return kitLibraryOverride(kind);
    const QString value = vessar::text::iniRead(vessar::session::DefaultClientConfigPath(), QStringLiteral("passport"),
                                                kind == PassportKitKind::Reader ? QStringLiteral("ReaderLibrary")
                                                                                : QStringLiteral("VisionLibrary"),
                                                QString())
                              .trimmed();
    if (value.isEmpty())
        return {};
    // An absolute value passes through unchanged; with the program in /opt/app, "kits/reader.so"
    // becomes /opt/app/kits/reader.so.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(value);
}

void SetPassportLibraryPath(PassportKitKind kind, const QString& path) { kitLibraryOverride(kind) = path; }

std::unique_ptr<PassportReaderKit> CreatePassportReaderKit()
{
    return createKitFromLibrary<PassportReaderKit>(PassportKitKind::Reader, "vessar_create_passport_reader");
}

std::unique_ptr<PassportVisionKit> CreatePassportVisionKit()
{
    return createKitFromLibrary<PassportVisionKit>(PassportKitKind::Vision, "vessar_create_passport_vision");
}

QString MissingKitMessage(PassportKitKind kind)
{
    return kind == PassportKitKind::Reader
               ? QStringLiteral("ОШИБКА: Библиотека для работы с ABBYY PassportReader не установлена")
               : QStringLiteral("ОШИБКА: Библиотека для работы с PassportVision не установлена");
}

} // namespace vessar::biometrics
