/* A report plug-in whose getform passes the file check (an exported function in the dynamic
 * symbol table) but yields no address once loaded: an indirect function whose resolver gives none.
 * The program must refuse it and let the library and its copy go. */
typedef void (*plugin_function)(void);

static plugin_function resolveGetform(void)
{
    return 0;
}

__attribute__((visibility("default"))) void getform(void) __attribute__((ifunc("resolveGetform")));
