/* Report plug-ins of the operator workstation.
 *
 * A report plug-in is an ELF shared object with the extension ".rep" in the folder "reports"
 * beside the program. The report page lists it as "[*] <file name>"; choosing it and pressing
 * "Построить отчет" loads the file and calls its export getform once, on the user-interface
 * thread, with the database connection and the operator's choices. What the plug-in shows or
 * prints is its own; the call returns when it is done.
 *
 * The library stays loaded until the program ends (it is opened with RTLD_NODELETE), so windows,
 * timers or threads that it leaves behind keep their code; the next run of the same file calls it
 * again, and a file replaced on disk is loaded afresh. A file whose dynamic symbol table does not
 * export a function getform is refused before it is loaded, so none of its code runs (no
 * constructor either). A C++ exception that leaves getform is caught: the operator reads
 * "Не удалось загрузить отчет." and the program goes on. The plug-in runs in the program's own
 * process: a crash in it (a bad pointer, an abort) ends the program.
 *
 * Build:  cc -shared -fPIC -o myreport.rep myreport.c
 */
#ifndef VESSAR_REPORT_PLUGIN_H
#define VESSAR_REPORT_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Texts are zero-terminated, in code page 1251. A date-time is the number of days since
 * 30.12.1899 00:00, the fraction being the time of day (local time). An option is 1 when ticked,
 * 0 otherwise.
 *
 * database       the main database as the connection names it ("host:/path/CBASE.FDB")
 * clientLibrary  the path of the Firebird client library the program loaded
 * user, password the connection's database user and password (do not log or show them)
 * start          the start date at the start hour and minute, 0 seconds
 * end            the end date at the end hour and minute, 59.999 seconds
 * people         ids of the ticked people in list order, each followed by ","
 * controllers    ids of the ticked controllers in list order, each followed by ","
 * openPeriods    "Считать не закрытые периоды"
 * noEmptyPeople  "Не выводить в отчет пользователей с пустыми значениями"
 * noPageBreaks   "Не разбивать отчет на страницы"
 */
typedef void (*ReportPluginGetForm)(const char* database, const char* clientLibrary, const char* user,
                                    const char* password, double start, double end, const char* people,
                                    const char* controllers, unsigned char openPeriods,
                                    unsigned char noEmptyPeople, unsigned char noPageBreaks);

void getform(const char* database, const char* clientLibrary, const char* user, const char* password,
             double start, double end, const char* people, const char* controllers,
             unsigned char openPeriods, unsigned char noEmptyPeople, unsigned char noPageBreaks);

#ifdef __cplusplus
}
#endif

#endif
