// Leaks inside system libraries that the tests cannot mend, which LeakSanitizer would report at
// exit. Linked into every test program; the sanitizer asks for this list itself.
//  - The C library keeps the search path of a LOCPATH locale (decimal_comma_locale.h) for the
//    life of the process: __argz_add_sep with gcc, argz_add_sep with clang.
//  - fontconfig keeps a pattern of its font cache unreleased, found or not depending on what
//    memory still points at it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:argz_add_sep\n"
           "leak:libfontconfig.so\n";
}
