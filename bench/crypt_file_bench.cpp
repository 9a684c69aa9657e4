// CryptFile on one 64 MiB file in place, scrambling and unscrambling, random and text
// content, in bytes of plain content per second. The file is put back (untimed) before
// each iteration. The /1 variants flush to the disk as the engine always does; the /0
// variants use a file layer whose flush does nothing, to show what the disk costs.
// Each benchmark first checks that the round trip restores the content.
//   crds-bench --benchmark_filter=CryptFile
// Below them: one thread against two at growing sizes, and the stages one by one.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/he3.h"
#include "engine/keys.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kFileSize = std::size_t{64} << 20;

Bytes RandomContent() {
    Bytes bytes(kFileSize);
    std::mt19937_64 generator(0x5eed);
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = generator();
        for (std::size_t b = 0; b < 8; ++b)
            bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    return bytes;
}

// English-like words: the HE3 coder takes its coded form, about 4.5 bits a byte.
Bytes TextContent() {
    static constexpr const char* kWords[] = {
        "the ",    "file ",    "is ",    "gone ", "and ",      "nobody ", "reads ",   "it ",
        "back.\n", "Storage ", "drive ", "2013 ", "Document ", "remove ", "quickly ", "with "};
    Bytes bytes;
    bytes.reserve(kFileSize + 16);
    std::mt19937_64 generator(0x7e47);
    while (bytes.size() < kFileSize) {
        const std::string_view word = kWords[generator() % std::size(kWords)];
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    bytes.resize(kFileSize);
    return bytes;
}

const Bytes& Content(bool text) {
    static const Bytes random = RandomContent();
    static const Bytes words = TextContent();
    return text ? words : random;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The real file layer with the flush left out.
class NoFlushLayer final : public crds::FileLayer {
public:
    crds::EntryInfo Inspect(const fs::path& path) noexcept override { return real_->Inspect(path); }
    std::unique_ptr<crds::OpenFile> OpenRead(const fs::path& path) override {
        return real_->OpenRead(path);
    }
    std::unique_ptr<crds::OpenFile> OpenWrite(const fs::path& path) override {
        return std::make_unique<File>(real_->OpenWrite(path));
    }

private:
    class File final : public crds::OpenFile {
    public:
        explicit File(std::unique_ptr<crds::OpenFile> real) : real_(std::move(real)) {}
        std::uint64_t Size() override { return real_->Size(); }
        std::size_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t count) override {
            return real_->Read(offset, data, count);
        }
        void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) override {
            real_->Write(offset, data, count);
        }
        void Flush() override {}
        void Truncate(std::uint64_t length) override { real_->Truncate(length); }
        void Close() override { real_->Close(); }

    private:
        std::unique_ptr<crds::OpenFile> real_;
    };
    std::shared_ptr<crds::FileLayer> real_ = crds::RealFileLayer();
};

class BenchFolder {
public:
    BenchFolder() {
        path_ = fs::temp_directory_path() / ("crds-crypt-bench-" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void RunCryptFile(benchmark::State& state, bool text, bool unscramble) {
    const bool flush = state.range(0) != 0;
    BenchFolder folder;
    const fs::path work = folder.path() / "work.txt";
    const fs::path container = folder.path() / "container.txt";
    const Bytes& content = Content(text);

    crds::Engine engine;
    if (!flush)
        engine.SetFileLayer(std::make_shared<NoFlushLayer>());
    // The round trip must hold before anything is timed.
    WriteFile(work, content);
    const bool scrambled = engine.CryptFile(work, container, crds::kKeyA, crds::kKeyB).Succeeded();
    const bool unscrambled =
        engine.CryptFile(container, work, crds::kKeyA, crds::kKeyB).Succeeded();
    if (!scrambled || !unscrambled || ReadFile(work) != content) {
        state.SkipWithError("round trip failed");
        return;
    }
    engine.CryptFile(work, container, crds::kKeyA, crds::kKeyB);

    for (auto _ : state) {
        state.PauseTiming();
        if (unscramble)
            fs::copy_file(container, work, fs::copy_options::overwrite_existing);
        else
            WriteFile(work, content);
        state.ResumeTiming();
        const crds::CryptResult result = engine.CryptFile(work, work, crds::kKeyA, crds::kKeyB);
        if (!result.Succeeded()) {
            state.SkipWithError(result.CryptMessage.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
    state.counters["container_ratio"] =
        static_cast<double>(fs::file_size(container)) / static_cast<double>(content.size());
}

void BM_CryptFileScrambleRandom(benchmark::State& state) {
    RunCryptFile(state, false, false);
}
void BM_CryptFileUnscrambleRandom(benchmark::State& state) {
    RunCryptFile(state, false, true);
}
void BM_CryptFileScrambleText(benchmark::State& state) {
    RunCryptFile(state, true, false);
}
void BM_CryptFileUnscrambleText(benchmark::State& state) {
    RunCryptFile(state, true, true);
}

// Scrambling in place with the stages on one thread (/0) and on two (/1), random
// content of range(0) KiB. Flushes are left out: they cost the same either way and only
// add the disk's noise. Where the second thread starts to pay sets the engine's
// OverlapSettings::kDefaultThreshold. Repeated, with the best time as "min".
void BM_CryptFileOverlap(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0)) << 10;
    const bool overlap = state.range(1) != 0;
    BenchFolder folder;
    const fs::path work = folder.path() / "work.bin";
    const Bytes content(Content(false).begin(),
                        Content(false).begin() + static_cast<std::ptrdiff_t>(size));
    crds::Engine engine;
    engine.SetFileLayer(std::make_shared<NoFlushLayer>());
    engine.SetOverlap(crds::OverlapSettings{overlap ? 0 : crds::OverlapSettings::kNever,
                                            crds::OverlapSettings::kDefaultPiece});
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(work, content);
        state.ResumeTiming();
        const crds::CryptResult result = engine.CryptFile(work, work, crds::kKeyA, crds::kKeyB);
        if (!result.Succeeded()) {
            state.SkipWithError(result.CryptMessage.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}
// One thread and two take turns at each size, so that a busy spell of the machine
// falls on both.
BENCHMARK(BM_CryptFileOverlap)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const int kib : {64, 128, 256, 512, 1024, 2048, 4096, 16384}) {
            b->Args({kib, 0});
            b->Args({kib, 1});
        }
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->DisplayAggregatesOnly();

// Where the time of scrambling 64 MiB of random content goes when the stages run one
// after another: /0 reading the file (warm cache), /1 the HE3 coder, /2 the cipher pass,
// /3 writing the container and flushing it.
void BM_ScrambleStage(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    BenchFolder folder;
    const fs::path work = folder.path() / "work.bin";
    const Bytes& content = Content(false);
    WriteFile(work, content);
    const auto files = crds::RealFileLayer();
    Bytes data;
    for (auto _ : state) {
        state.PauseTiming();
        if (stage != 0)
            data = content;
        state.ResumeTiming();
        switch (stage) {
            case 0: {
                const auto file = files->OpenRead(work);
                data = crds::ReadWhole(*file, work, crds::kMaxContentSize, 4);
                file->Close();
                break;
            }
            case 1: {
                crds::CryptControl coder;
                crds::HuffmanEncode(data, static_cast<std::int32_t>(data.size()), coder);
                break;
            }
            case 2: {
                crds::Cipher cipher;
                cipher.InitKeystream(crds::kKeyA, crds::kKeyB);
                cipher.EncryptBuffer(data.data(), data.size());
                break;
            }
            default: {
                const std::array<std::span<const std::uint8_t>, 1> pieces = {data};
                crds::WriteInPlace(*files, work, pieces);
                break;
            }
        }
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
    static const char* const kLabels[] = {"read", "HE3 encode", "encipher", "write+flush"};
    state.SetLabel(kLabels[std::clamp(stage, 0, 3)]);
}
BENCHMARK(BM_ScrambleStage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

#define CRDS_CRYPT_FILE_BENCHMARK(name) \
    BENCHMARK(name)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()

CRDS_CRYPT_FILE_BENCHMARK(BM_CryptFileScrambleRandom);
CRDS_CRYPT_FILE_BENCHMARK(BM_CryptFileUnscrambleRandom);
CRDS_CRYPT_FILE_BENCHMARK(BM_CryptFileScrambleText);
CRDS_CRYPT_FILE_BENCHMARK(BM_CryptFileUnscrambleText);

}  // namespace
