// Leaks inside system libraries that the tests cannot mend: fontconfig keeps a pattern of its
// font cache unreleased at exit, and LeakSanitizer finds it or not depending on what memory
// still points at it. Linked into every test program; the sanitizer asks for this list itself.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
