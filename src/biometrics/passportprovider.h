#pragma once
// The recognition kits are not part of the program: a provider library named in client.conf
// ([passport] ReaderLibrary / VisionLibrary; a relative path is taken from the program's folder)
// is loaded when a kit is first needed. It exports
//   extern "C" vessar::biometrics::PassportReaderKit* vessar_create_passport_reader();
//   extern "C" vessar::biometrics::PassportVisionKit* vessar_create_passport_vision();
// each returning a new kit the caller owns (nullptr when the kit cannot be made).
#include "biometrics/passportreaderkit.h"
#include "biometrics/passportvisionkit.h"

#include <memory>

namespace vessar::biometrics {

enum class PassportKitKind { Reader, Vision };

// The library configured for a kit (empty: none).
QString PassportLibraryPath(PassportKitKind kind);
// Replaces the configured library for a kit (tests); an empty path returns to client.conf.
void SetPassportLibraryPath(PassportKitKind kind, const QString& path);

// A new kit from its provider library; nullptr when no library is configured, it does not load,
// it lacks the entry point or the entry point gives no kit (each logged). The next call tries
// again, so a library installed meanwhile is found.
std::unique_ptr<PassportReaderKit> CreatePassportReaderKit();
std::unique_ptr<PassportVisionKit> CreatePassportVisionKit();

// What the card buttons and the editors show when a kit cannot be had.
QString MissingKitMessage(PassportKitKind kind);

} // namespace vessar::biometrics
