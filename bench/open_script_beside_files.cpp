// Opening a script as File > Open does (the look beside it for what saves left, the read, the
// parse), the script alone in its folder and among 10,000 other files: 9,900 scripts, 99 copies
// that cut-off saves of other scripts there left, and one file of 2 GB named like a copy of
// another script. The open reads the names of the folder and opens none of those files.
// OpenScriptOnce is one open, for an instruction count:
//   valgrind --tool=callgrind --toggle-collect='*OpenScriptOnce*' bench_open_script_beside_files
// divided by the calls callgrind counts for it.
#include "app/vl_app.h"
#include "bench/sample_script.h"
#include "platform/ui_services.h"
#include "script/vl_doc.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

CVLApp& InstallApp() {
    static platform::SilentUi ui;
    static CVLApp app;
    static const bool loaded = [] {
        app.m_strAppDir = fs::path(VELMORA_DATA_DIR).string();
        app.LoadDeviceDefinitions();
        platform::SetUi(&ui);
        return true;
    }();
    (void)loaded;
    return app;
}

// A script of 16 sequences of 50 events as the program writes it.
std::string Script() {
    CVLDoc doc(InstallApp());
    bench_support::FillSampleScript(doc, 16, 50, 16);
    doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 16);
    return std::string(doc.WrittenText());
}

struct ScratchFolder {
    fs::path path =
        fs::temp_directory_path() / ("velmora_bench_open_" + std::to_string(::getpid()));
    ScratchFolder() { fs::create_directories(path); }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Show.ksf in a folder of its own beside `others` other files, made once.
const fs::path& ShowAmong(int others) {
    static const ScratchFolder scratch;
    static std::map<int, fs::path> made;
    auto [at, fresh] = made.try_emplace(others, scratch.path / ("among" + std::to_string(others)));
    if (!fresh)
        return at->second;
    const fs::path& folder = at->second;
    fs::create_directories(folder);
    std::ofstream(folder / "Show.ksf", std::ios::binary) << Script();
    const std::string small = "[Unit]\r\nSequences=0\r\n";
    for (int i = 0; i < others; ++i) {
        const std::string n = std::to_string(i);
        if (i % 100 != 0) {
            std::ofstream(folder / ("Script" + n + ".ksf"), std::ios::binary) << small;
        } else if (i == 0) {
            const fs::path big = folder / ".Script1.ksf.Ab12Cd.velmora-old";
            std::ofstream(big) << "not a copy";
            fs::resize_file(big, 2ull << 30);
        } else {
            // A copy of the script before it (which is there), its mark naming that script's
            // inode.
            const fs::path of = folder / ("Script" + std::to_string(i - 1) + ".ksf");
            struct stat st {};
            ::stat(of.c_str(), &st);
            const fs::path copy =
                folder / ("." + of.filename().string() + ".Ab" +
                          std::string(4 - std::min<std::size_t>(4, n.size()), 'x') +
                          n.substr(0, 4) + ".velmora-old");
            std::ofstream(copy, std::ios::binary)
                << std::string("\0velmora safe copy 1\0 ", 22) + std::to_string(st.st_dev) + " " +
                       std::to_string(st.st_ino) + " " + std::to_string(small.size()) +
                       " 1 0 1700000000 0\n" + small;
        }
    }
    return folder;
}

[[gnu::noinline]] bool OpenScriptOnce(CVLApp& app, const std::string& path) {
    CVLDoc doc(app);
    return doc.OpenFile(path);
}

void BM_OpenScriptAmongFiles(benchmark::State& state) {
    CVLApp& app = InstallApp();
    const std::string path = (ShowAmong(static_cast<int>(state.range(0))) / "Show.ksf").string();
    for (auto _ : state) {
        if (!OpenScriptOnce(app, path))
            state.SkipWithError("the script did not open");
    }
}
BENCHMARK(BM_OpenScriptAmongFiles)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
