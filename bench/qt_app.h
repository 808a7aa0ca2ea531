// The benchmarks' Qt application, on the offscreen platform unless one is set: made at the first
// call and kept to the end. Destroyed among the statics at exit, its clean-up routines would reach
// into objects already gone and crash, after the results.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace bench_support {

inline QApplication& QtApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace bench_support
