/* A report plug-in for the tests: writes every argument it gets, one a line, into the file named
 * by VESSAR_SAMPLE_PLUGIN_OUT. Built without getform (-DSAMPLE_WITHOUT_GETFORM) it is the file the
 * program must refuse, and it writes "loaded" there when any of its code runs. */
#include <stdio.h>
#include <stdlib.h>

#ifndef SAMPLE_WITHOUT_GETFORM
__attribute__((visibility("default"))) void getform(const char* database, const char* clientLibrary,
                                                    const char* user, const char* password, double start,
                                                    double end, const char* people, const char* controllers,
                                                    unsigned char openPeriods, unsigned char noEmptyPeople,
                                                    unsigned char noPageBreaks)
{
    const char* path = getenv("VESSAR_SAMPLE_PLUGIN_OUT");
    if (!path)
        return;
    FILE* f = fopen(path, "wb");
    if (!f)
        return;
    fprintf(f, "%s\n%s\n%s\n%s\n%.9f\n%.9f\n%s\n%s\n%d\n%d\n%d\n", database, clientLibrary, user, password, start, end,
            people, controllers, openPeriods, noEmptyPeople, noPageBreaks);
    fclose(f);
}
#else
__attribute__((visibility("default"))) void otherform(void) {}
/* A getform it only calls, not defines: the dynamic symbol table names it as undefined. */
extern void getform(void) __attribute__((weak));
__attribute__((visibility("default"))) void callsgetform(void)
{
    if (getform)
        getform();
}
/* Runs as soon as the library is loaded: the file must be refused before that. */
__attribute__((constructor)) static void ranOnLoad(void)
{
    const char* path = getenv("VESSAR_SAMPLE_PLUGIN_OUT");
    FILE* f = path ? fopen(path, "wb") : NULL;
    if (f) {
        fputs("loaded\n", f);
        fclose(f);
    }
}
#endif
