// Opening a compiled image of 65,000 bytes as File > Open does (the look beside it, the read, the
// checksum), and one that begins with a NUL, which the open also asks whether a cut-off save
// left. OpenImageOnce is one open, for an instruction count:
//   valgrind --tool=callgrind --toggle-collect='*OpenImageOnce*' bench_open_image
// divided by the calls callgrind counts for it.
#include "link/dat_doc.h"
#include "platform/ui_services.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kImageSize = 65000;

// An image whose stored checksum (its first little-endian word) is the sum of the bytes after
// it, as a compile writes it; `nulFirst`: its last byte chosen so that the word's low byte, the
// file's first, is a NUL.
std::vector<char> ValidImage(bool nulFirst) {
    std::vector<char> image(kImageSize);
    for (std::size_t i = 2; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 7 + 3);
    const auto sum = [&image] {
        unsigned total = 0;
        for (std::size_t i = 2; i < image.size(); ++i)
            total += static_cast<std::uint8_t>(image[i]);
        return static_cast<std::uint16_t>(total);
    };
    if (nulFirst) // the low byte of the sum, taken modulo 256, comes out 0
        image.back() =
            static_cast<char>(static_cast<std::uint8_t>(image.back()) + 256 - (sum() & 0xFFu));
    const std::uint16_t word = sum();
    image[0] = static_cast<char>(word & 0xFF);
    image[1] = static_cast<char>(word >> 8);
    return image;
}

struct ScratchImage {
    fs::path path;
    explicit ScratchImage(const char* name) {
        platform::SetUi(&ui);
        const fs::path folder =
            fs::temp_directory_path() / ("velmora_bench_image_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        path = folder / name;
    }
    ~ScratchImage() {
        std::error_code ec;
        fs::remove_all(path.parent_path(), ec);
    }
    platform::SilentUi ui;
};

[[gnu::noinline]] bool OpenImageOnce(const std::string& path) {
    CDatDoc doc;
    return doc.OpenFile(path);
}

void OpenImage(benchmark::State& state, bool nulFirst) {
    static const ScratchImage scratch("SHOW.DAT");
    const std::vector<char> image = ValidImage(nulFirst);
    std::ofstream(scratch.path, std::ios::binary)
        .write(image.data(), std::streamsize(image.size()));
    const std::string path = scratch.path.string();
    for (auto _ : state) {
        if (!OpenImageOnce(path))
            state.SkipWithError("the image did not open");
    }
}

void BM_OpenImage(benchmark::State& state) {
    OpenImage(state, false);
}
BENCHMARK(BM_OpenImage);

// Its stored checksum word begins with a NUL byte, as a compile's may.
void BM_OpenImageBeginningWithNul(benchmark::State& state) {
    OpenImage(state, true);
}
BENCHMARK(BM_OpenImageBeginningWithNul);

} // namespace
