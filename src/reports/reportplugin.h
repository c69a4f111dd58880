#pragma once
// Report plug-ins: "*.rep" shared objects in the folder "reports" beside the program, each
// exporting getform (docs/reportplugin.h). The report page lists them, loads the chosen one and
// calls it with the connection and the operator's choices. A loaded plug-in stays resident for
// the program's life (RTLD_NODELETE): freeing it after the call would pull the code from under
// any window, timer or thread it left running. It runs in the program's own process, as the
// calling convention of the plug-in files has it: an exception it throws is caught, a crash
// ends the program. The arguments, the password among them, are never logged.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vessar::reports {

inline constexpr char kPluginLoadFailedText[] = "Не удалось загрузить отчет.";

// The folder "reports" beside the program.
QString ReportPluginFolder();
// FillReportTemplateList: the names of the files "*.rep" in the folder (files only), in the
// order the folder listing gives them; none when the folder is missing.
QStringList ReportPluginFiles(const QString& folder);

// The eleven arguments of getform.
struct PluginArguments {
    QString database;
    QString clientLibrary;
    QString user;
    QString password;
    QDateTime start; // hour and minute, 0 seconds
    QDateTime end;   // hour and minute, 59.999 seconds
    QStringList peopleIds;
    QStringList controllerIds;
    bool openPeriods = false;
    bool noEmptyPeople = false;
    bool noPageBreaks = false;
};

// Days since 30.12.1899 00:00 as a double, the fraction the time of day.
double PluginDateTime(const QDateTime& t);
// The path of the Firebird client library this process loaded ("libfbclient.so.2" when none is
// found among the loaded objects).
QString LoadedClientLibrary();

using GetFormFunction = void (*)(const char*, const char*, const char*, const char*, double, double, const char*,
                                 const char*, unsigned char, unsigned char, unsigned char);

// Whether the bytes of a file are an ELF library of this machine's byte order that defines and
// exports the function getform, read from its dynamic symbol table without loading it.
bool ExportsGetform(const QByteArray& image);
// LoadReportPlugin: reads the file, refuses it before any of its code runs when it has no
// getform, loads it and finds getform; nullptr when the file is missing, has no getform or is no
// loadable library, or when the loaded library yields no getform (it is then unloaded and its
// copy closed again). A plug-in taken stays loaded for good; the next run of the same file uses it
// again, a file replaced on disk is loaded afresh.
GetFormFunction LoadReportPlugin(const QString& path);
// Calls getform with the arguments (texts in cp1251, "id," lists). False when getform ended with
// an exception, which goes no further.
bool CallReportPlugin(GetFormFunction getform, const PluginArguments& args);

} // namespace vessar::reports
