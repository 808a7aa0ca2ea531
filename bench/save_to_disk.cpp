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
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Contents opened from a kept copy saved over the file the copy was made for, which holds what
// the copy holds (not saved since): the save's own look under its hold finds nothing newer and
// asks nothing. The cost of that look over BM_SaveFileToDisk/1.
void BM_SaveCopysContentsOverItsFile(benchmark::State& state) {
    CVLDoc doc(InstallApp());
    bench_support::FillSampleScript(doc, 255, 200, 128);
    doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 255);
    const std::string text(doc.WrittenText());
    const fs::path file = Folder() / "Copied.ksf";
    Prepare(file, 1);
    std::ofstream(file, std::ios::binary) << text;
    struct stat st {};
    ::stat(file.c_str(), &st);
    // A copy as a save written in place marks it: its file, the old bytes' size, the save's.
    const fs::path copy = Folder() / ".Copied.ksf.Ab12Cd.velmora-old";
    std::ofstream(copy, std::ios::binary)
        << std::string("\0velmora safe copy 1\0 ", 22) + std::to_string(st.st_dev) + " " +
               std::to_string(st.st_ino) + " " + std::to_string(text.size()) +
               " 1 0 1700000000 0\n" + text;
    const std::optional<platform::CopyOrigin> origin = platform::OriginOfCopy(copy.string());
    if (!origin || origin->file != file.string()) {
        state.SkipWithError("the copy was not taken for the file's");
        return;
    }
    platform::OverNewerCheck check;
    check.origin = &*origin;
    bool asked = false;
    check.confirm = [&asked](const platform::SinceCopy&) { return asked = true; };
    for (auto _ : state) {
        const platform::SaveOutcome saved = platform::SaveFile(file.string(), text, &check);
        if (!saved.Ok() || asked)
            state.SkipWithError("the save failed or asked");
    }
}
BENCHMARK(BM_SaveCopysContentsOverItsFile)->Unit(benchmark::kMillisecond);

// Old contents put back over a file, as the put-back of a save that did not finish writes them:
// only over the file as its question found it (OverNewerCheck::onlyAsSeen), which nobody holds.
// The look that finds the file as the question found it is had anew before each put-back, the
// timing paused. PutBackOnce is one put-back, for an instruction count:
//   valgrind --tool=callgrind --toggle-collect='*PutBackOnce*' bench_save_to_disk
//     --benchmark_filter=PutBack
// divided by the calls callgrind counts for it.
[[gnu::noinline]] bool PutBackOnce(const fs::path& file, const std::string& text,
                                   const platform::OverNewerCheck& check) {
    return platform::SaveFile(file.string(), text, &check).Ok();
}

void BM_PutBackOverAFile(benchmark::State& state) {
    CVLDoc doc(InstallApp());
    bench_support::FillSampleScript(doc, 255, 200, 128);
    doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 255);
    const std::string text(doc.WrittenText());
    const fs::path file = Folder() / "PutBack.ksf";
    Prepare(file, 1);
    std::ofstream(file, std::ios::binary) << text;
    platform::OverNewerCheck check;
    for (auto _ : state) {
        state.PauseTiming();
        check.onlyAsSeen = platform::SeenAt(file.string());
        state.ResumeTiming();
        if (!PutBackOnce(file, text, check))
            state.SkipWithError("the put-back failed");
    }
}
BENCHMARK(BM_PutBackOverAFile)->Unit(benchmark::kMillisecond);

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

// The look an open takes beside its file for what saves left (every document's open and the
// settings' read take it), in a folder of the file alone and in one of 10,000 other files: 9,900
// scripts, 99 copies that saves of other files left, and one file named like a copy of 2 GB.
// The listing alone of the same folder is the floor any look has.
const fs::path& LookFolder(int files) {
    static std::map<int, fs::path> made;
    auto [at, fresh] = made.try_emplace(files, Folder() / ("look" + std::to_string(files)));
    if (fresh) {
        fs::create_directories(at->second);
        std::ofstream(at->second / "Show.ksf") << "[Unit]\n";
        for (int i = 0; i < files; ++i) {
            const std::string n = std::to_string(i);
            if (i % 100 != 0) {
                std::ofstream(at->second / ("Script" + n + ".ksf")) << "[Unit]\n";
            } else if (i > 0) {
                // A copy of another file's save: its mark line names another inode.
                std::ofstream(at->second /
                              (".Script" + n + ".ksf.Ab" + n.substr(0, 4) +
                               std::string(4 - std::min<std::size_t>(4, n.size()), 'x') +
                               ".velmora-old"))
                    << std::string("\0velmora safe copy 1\0 1 1 6 1 0 1 0\n[Unit]", 42);
            } else {
                const fs::path big = at->second / ".Big.ksf.Ab12Cd.velmora-old";
                std::ofstream(big) << "not a copy";
                fs::resize_file(big, 2ull << 30);
            }
        }
    }
    return at->second;
}

void BM_LookBesideAFile(benchmark::State& state) {
    const fs::path file = LookFolder(static_cast<int>(state.range(0))) / "Show.ksf";
    for (auto _ : state) {
        const std::vector<platform::LeftCopy> left = platform::TidyLeftSaves(file.string());
        if (!left.empty())
            state.SkipWithError("a copy was found");
    }
}
BENCHMARK(BM_LookBesideAFile)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// A save beside many files, as BM_SaveFileToDisk saves, in the look's folder of 10,000 others
// (or alone in a folder): with one name (a new file renamed over it) and with two (written where
// it is, which then looks beside it for copies of it to remove). Args: names, other files.
void BM_SaveFileBesideManyFiles(benchmark::State& state) {
    CVLDoc doc(InstallApp());
    bench_support::FillSampleScript(doc, 255, 200, 128);
    doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 255);
    const std::string text(doc.WrittenText());
    const fs::path file = LookFolder(static_cast<int>(state.range(1))) /
                          ("Saved" + std::to_string(state.range(0)) + ".ksf");
    Prepare(file, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const platform::SaveOutcome saved = platform::SaveFile(file.string(), text);
        if (!saved.Ok())
            state.SkipWithError("the save failed");
    }
    state.counters["links"] = static_cast<double>(fs::hard_link_count(file));
}
BENCHMARK(BM_SaveFileBesideManyFiles)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 10000})
    ->Args({2, 10000})
    ->Unit(benchmark::kMillisecond);

void BM_ListTheFolder(benchmark::State& state) {
    const fs::path folder = LookFolder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            n += entry.path().filename().string().size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ListTheFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
