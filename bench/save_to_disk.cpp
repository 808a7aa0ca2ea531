// Saving the largest script (255 sequences of 200 events) to the disk, as File > Save does:
// the file with one name (a new file renamed over it) and with two (written where it is).
#include "app/vl_app.h"
#include "bench/sample_script.h"
#include "platform/replace_file.h"
#include "platform/ui_services.h"
#include "script/vl_doc.h"
#include "views/sequences/core/sequence_edits.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::SilentUi;

CVLApp& InstallApp() {
    static SilentUi ui;
    static CVLApp app;
    static const bool loaded = [] {
        app.m_strAppDir = fs::path(VELMORA_DATA_DIR).string();
        app.LoadDeviceDefinitions();
        platform::SetUi(&ui);
        // What the program's main window installs: the save's texts go through the edit model.
        app.entries.makeTextsWritable = &sequenceedits::MakeScriptWritable;
        return true;
    }();
    (void)loaded;
    return app;
}

// A folder of the system's temporary one, removed when the program ends.
struct ScratchFolder {
    fs::path path =
        fs::temp_directory_path() / ("velmora_bench_save_" + std::to_string(::getpid()));
    ScratchFolder() { fs::create_directories(path); }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& Folder() {
    static const ScratchFolder folder;
    return folder.path;
}

// links: 1 a single name, 2 a second hard link beside it.
void Prepare(const fs::path& file, int links) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(file.string() + ".link", ec);
    std::ofstream(file) << "[Unit]\n";
    if (links == 2)
        fs::create_hard_link(file, file.string() + ".link");
}

// The whole of File > Save: the script written to memory and saved to the disk.
void BM_SaveDocumentToDisk(benchmark::State& state) {
    CVLDoc doc(InstallApp());
    bench_support::FillSampleScript(doc, 255, 200, 128);
    const fs::path file = Folder() / ("doc" + std::to_string(state.range(0)) + ".ksf");
    Prepare(file, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bool ok = doc.OnSaveDocument(file.string());
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    state.counters["links"] = static_cast<double>(fs::hard_link_count(file));
}
BENCHMARK(BM_SaveDocumentToDisk)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The disk's part alone: the written text handed to platform::SaveFile.
void BM_SaveFileToDisk(benchmark::State& state) {
    CVLDoc doc(InstallApp());
    bench_support::FillSampleScript(doc, 255, 200, 128);
    doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 255);
    const std::string text(doc.WrittenText());
    const fs::path file = Folder() / ("file" + std::to_string(state.range(0)) + ".ksf");
    Prepare(file, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const platform::SaveOutcome saved = platform::SaveFile(file.string(), text);
        if (!saved.Ok())
            state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    state.counters["links"] = static_cast<double>(fs::hard_link_count(file));
}
BENCHMARK(BM_SaveFileToDisk)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The memory part alone: the script written to its buffer as the save does.
void BM_SaveDocumentToMemory(benchmark::State& state) {
    CVLDoc doc(InstallApp());
    bench_support::FillSampleScript(doc, 255, 200, 128);
    for (auto _ : state) {
        bool ok = doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 255);
        benchmark::DoNotOptimize(ok);
        doc.FreeFileBuffer();
    }
}
BENCHMARK(BM_SaveDocumentToMemory)->Unit(benchmark::kMillisecond);

} // namespace
