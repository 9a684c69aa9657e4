// The folder walk of "Add All File(s) In Folder" (Qt-free part) against `find DIR -type f`
// on the same tree of 100,000 files in 1,000 folders, timed in the same run; the
// counter "ratio" is our time over find's. The tree is made once per process in the
// temporary folder (or $CRDS_WALK_BENCH_DIR) and removed at exit. Both sides run on a
// warm cache: the tree was just written.
//   crds-bench --benchmark_filter=Walk

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "files/walk/collect_tree_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTopFolders = 10;
constexpr int kFoldersPerTop = 99;  // 10 + 10 * 99 = 1,000 folders below the root
constexpr int kFilesPerFolder = 100;
constexpr long kFiles = (kTopFolders + kTopFolders * kFoldersPerTop) * kFilesPerFolder;

void FillFolder(const fs::path& folder) {
    fs::create_directories(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) {
        const fs::path file = folder / ("file" + std::to_string(i) + ".txt");
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + file.string());
        ::close(fd);
    }
}

class Tree {
public:
    Tree() {
        const char* base = std::getenv("CRDS_WALK_BENCH_DIR");
        root_ = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                ("crds-walk-bench-" + std::to_string(::getpid()));
        for (int t = 0; t < kTopFolders; ++t) {
            const fs::path top = root_ / ("top" + std::to_string(t));
            FillFolder(top);
            for (int s = 0; s < kFoldersPerTop; ++s)
                FillFolder(top / ("sub" + std::to_string(s)));
        }
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

const Tree& TheTree() {
    static const Tree tree;
    return tree;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// find's whole output is read, as our walk builds every path.
long RunFind(const fs::path& root) {
    const std::string command = "find '" + root.string() + "' -type f";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run find");
    long lines = 0;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        for (std::size_t i = 0; i < n; ++i)
            lines += buffer[i] == '\n';
    }
    ::pclose(pipe);
    return lines;
}

void BM_WalkVsFind(benchmark::State& state) {
    const fs::path& root = TheTree().root();
    const bool pumped = state.range(0) != 0;
    long pumps = 0;
    crds::TreeWalk walk;
    if (pumped)
        walk.pump = [&pumps] { ++pumps; };

    double ours = 0;
    double theirs = 0;
    long found = 0;
    long listed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto files = crds::CollectTreeFiles(root, "*", walk);
        const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(elapsed);
        ours += elapsed;
        found = static_cast<long>(files.size());

        const auto findStart = std::chrono::steady_clock::now();
        listed = RunFind(root);
        theirs += Seconds(std::chrono::steady_clock::now() - findStart);
    }
    if (found != kFiles || listed != kFiles) {
        state.SkipWithError("the walk or find did not see every file");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(found);
    state.counters["ours_ms"] = 1000 * ours / iterations;
    state.counters["find_ms"] = 1000 * theirs / iterations;
    state.counters["ratio"] = ours / theirs;
    if (pumped)
        state.counters["pumps"] = static_cast<double>(pumps) / iterations;
}
BENCHMARK(BM_WalkVsFind)
    ->ArgName("pump")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
