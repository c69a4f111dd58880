#pragma once
// Qt's own texts (standard buttons, context menus, file dialogs) in Russian, like the rest of the
// program: the translations of the installed Qt (Debian's qt6-translations-l10n).
class QCoreApplication;

namespace vessar::app {

// Installs Qt's Russian translations into the application. False, with a log line, when they are
// not installed: Qt's texts then stay English and the program works as before.
bool InstallQtTranslations(QCoreApplication& app);

} // namespace vessar::app
