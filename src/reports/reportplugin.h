#pragma once
// Report plug-ins: "*.rep" shared objects in the folder "reports" beside the program, each
// exporting getform (docs/reportplugin.h). The report page lists them, loads the chosen one and
// calls it with the connection and the operator's choices. A loaded plug-in stays resident for
// the program's life (RTLD_NODELETE): freeing it after the call would pull the code from under
// any window, timer or thread it left running. The arguments, the password among them, are
// never logged.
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

// LoadReportPlugin: loads the library and finds getform; nullptr when the file is missing, is no
// loadable library or has no getform (then it is unloaded again). A library that has getform
// stays loaded for good.
GetFormFunction LoadReportPlugin(const QString& path);
// Calls getform with the arguments (texts in cp1251, "id," lists).
void CallReportPlugin(GetFormFunction getform, const PluginArguments& args);

} // namespace vessar::reports
