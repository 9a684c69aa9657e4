// What `crds-cli check` and the window's question foresee for a file against what the
// deletion then does to it: for every kind of file that can be made in a temporary
// folder, the forecast's destroyed / kept / refused is the run's.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/loop_mount.h"
#include "common/temp_folder.h"
#include "common/test_content.h"
#include "engine/engine.h"
#include "files/deletion/deletion_forecast.h"
#include "files/deletion/file_deletion.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::Marker;
using test::TempFolder;

// The content destroyed; the entry removed with its content (or a target, or another
// name's) left as it was; or the entry left where it is.
std::string ForeseenVerdict(const DeletionForecast& forecast) {
    // CanDestroy is checked first, so a forecast that can destroy the content counts as
    // "destroyed" whatever its kind.
    if (forecast.CanDestroy())
        return "destroyed";
    switch (forecast.kind) {
        case ForecastKind::NotPermitted:
        case ForecastKind::NotFound:
            return "refused";
        case ForecastKind::NotAFile:
            // Only this exact detail text makes a non-file "refused", and other non-files (a link,
            // a FIFO) are "kept". If ForecastDeletion words the folder detail in any other way,
            // the folder fixture turns into "kept" and fails.
            return forecast.detail == "a folder: left alone" ? "refused" : "kept";
        default:
            return "kept";
    }
}

std::string RunVerdict(const FileOutcome& outcome) {
    if (outcome.Destroyed())
        return "destroyed";
    // The entry was removed but its content stays (kept), or nothing was removed (refused).
    return outcome.deleted ? "kept" : "refused";
}

struct Fixture {
    const char* label;
    // Makes the entry in `folder` (fresh, empty) and gives its path.
    std::function<fs::path(const fs::path& folder)> make;
    // The verdict the forecast must give; the run must then agree with the forecast.
    std::string verdict;
    // The same options are given to both the forecast and the run.
    RewriteOptions options = {};
};

fs::path Write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is closed, and its content written, before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

bool Shell(const std::string& command) {
    // Output is discarded; system returns 0 only when the command ran and exited with status 0.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

RewriteOptions SmallBudget() {
    RewriteOptions options;
    // Smaller than the 5000 bytes of the "too large" fixture, which must still be destroyed.
    options.containerBudget = 1000;
    return options;
}

// Each fixture in a folder of its own below `base`: the forecast and then the run, as an
// ordinary user, for whom the file's and the folder's rights count.
void ExpectAgreement(const fs::path& base, const std::vector<Fixture>& fixtures) {
    int number = 0;
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.label);
        // Each fixture gets its own case-N folder, so no fixture sees another's entries.
        const fs::path folder = base / ("case-" + std::to_string(number++));
        fs::create_directories(folder);
        // The entry is made with the test's own rights, before they are given up.
        const fs::path path = fixture.make(folder);
        // The forecast and the run both happen in the unprivileged child and come back as one
        // string, "verdict (description) / verdict".
        const std::optional<std::string> verdicts = test::RunUnprivileged(folder, [&] {
            const DeletionForecast forecast = ForecastDeletion(path, fixture.options);
            Engine engine;
            const FileOutcome outcome = DeleteListedFile(engine, path, fixture.options);
            return ForeseenVerdict(forecast) + " (" + forecast.Describe() + ") / " +
                   RunVerdict(outcome);
        });
        ASSERT_TRUE(verdicts.has_value());
        // The description may contain spaces, so only the first word (the forecast) and the last
        // word (the run) are taken. For "kept (...) / destroyed", foreseen is "kept" and the run
        // is "destroyed", so the check on the next line but one fails.
        const std::string foreseen = verdicts->substr(0, verdicts->find(' '));
        EXPECT_EQ(foreseen, fixture.verdict) << *verdicts;
        EXPECT_EQ(verdicts->substr(verdicts->rfind(' ') + 1), foreseen) << *verdicts;
    }
}

TEST(ForecastAgreement, TheForecastIsWhatTheRunDoes) {
    const std::vector<Fixture> fixtures = {
        {"plain file", [](const fs::path& f) { return Write(f / "plain.txt", Marker(5000)); },
         "destroyed"},
        {"empty file", [](const fs::path& f) { return Write(f / "empty.txt", ""); }, "destroyed"},
        {"read-only file",
         [](const fs::path& f) {
             const fs::path path = Write(f / "ro.txt", Marker(500));
             // Not writable even by its owner, and still expected to be destroyed.
             fs::permissions(path, fs::perms::owner_read);
             return path;
         },
         "destroyed"},
        {"no rights for its owner",
         [](const fs::path& f) {
             const fs::path path = Write(f / "none.txt", Marker(500));
             fs::permissions(path, fs::perms::none);
             return path;
         },
         "destroyed"},
        {"too large for the container",
         [](const fs::path& f) { return Write(f / "large.bin", Marker(5000)); }, "destroyed",
         SmallBudget()},
        {"sparse file",
         [](const fs::path& f) {
             const fs::path path = Write(f / "sparse.img", Marker(4096));
             // 4 << 20 is 4194304 bytes: the 4096 written bytes followed by a hole.
             fs::resize_file(path, std::uintmax_t{4} << 20);
             return path;
         },
         "destroyed"},
        {"hard-linked file",
         [](const fs::path& f) {
             const fs::path path = Write(f / "linked.txt", Marker(500));
             // The content stays reachable through other-name.txt, hence "kept".
             fs::create_hard_link(path, f / "other-name.txt");
             return path;
         },
         "kept"},
        {"symbolic link",
         [](const fs::path& f) {
             // Only the link is given; its target stays as it was.
             fs::create_symlink(Write(f / "target.txt", Marker(500)), f / "link.txt");
             return f / "link.txt";
         },
         "kept"},
        {"FIFO",
         [](const fs::path& f) {
             EXPECT_EQ(::mkfifo((f / "pipe").c_str(), 0644), 0);
             return f / "pipe";
         },
         "kept"},
        {"folder",
         [](const fs::path& f) {
             fs::create_directories(f / "sub");
             return f / "sub";
         },
         "refused"},
        {"missing", [](const fs::path& f) { return f / "missing.txt"; }, "refused"},
        {"folder not writable",
         [](const fs::path& f) {
             const fs::path path = Write(f / "locked/inner.txt", Marker(500));
             // Read and enter only: the entry cannot be removed from the folder, hence "refused".
             fs::permissions(path.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
             return path;
         },
         "refused"},
    };
    const TempFolder folder;
    ExpectAgreement(folder.path(), fixtures);
}

// Where the file system decides: copy-on-write keeps the old content, unless the file
// was made not to be copied on write; blocks shared with a reflinked copy stay with it.
TEST(ForecastAgreement, TheForecastIsWhatTheRunDoesOnCopyOnWriteFileSystems) {
    const auto reflinked = [](const fs::path& f) {
        // 64 << 10 is 65536 bytes.
        const fs::path original = Write(f / "original.bin", Marker(64 << 10));
        // --reflink=always fails rather than copy when blocks cannot be shared, so the EXPECT
        // confirms the copy really shares blocks with original.bin.
        EXPECT_TRUE(Shell("cp --reflink=always '" + original.string() + "' '" +
                          (f / "copy.bin").string() + "'"));
        return f / "copy.bin";
    };
    struct FileSystem {
        const char* mkfs;
        const char* size;
        std::vector<Fixture> fixtures;
    };
    const FileSystem fileSystems[] = {
        {"mkfs.btrfs",
         "128M",
         {
             {"plain file on btrfs",
              [](const fs::path& f) { return Write(f / "plain.txt", Marker(64 << 10)); }, "kept"},
             {"empty file on btrfs", [](const fs::path& f) { return Write(f / "empty.txt", ""); },
              "destroyed"},
             {"file not copied on write",
              [](const fs::path& f) {
                  const fs::path path = Write(f / "nocow.bin", "");
                  // chattr +C is set while the file is still empty, which is when btrfs applies
                  // it. The content is written afterwards into the same file.
                  EXPECT_TRUE(Shell("chattr +C '" + path.string() + "'"));
                  Write(path, Marker(64 << 10));
                  return path;
              },
              "destroyed"},
             {"reflinked copy on btrfs", reflinked, "kept"},
         }},
        {"mkfs.xfs",
         "300M",
         {
             {"plain file on xfs",
              [](const fs::path& f) { return Write(f / "plain.txt", Marker(64 << 10)); },
              "destroyed"},
             {"reflinked copy on xfs", reflinked, "kept"},
         }},
    };
    for (const FileSystem& fileSystem : fileSystems) {
        SCOPED_TRACE(fileSystem.mkfs);
        const test::LoopMount mount(fileSystem.mkfs, fileSystem.size);
        // Where the mount cannot be made, the reason is printed and this file system's fixtures
        // are not run.
        if (!mount.ok()) {
            std::cout << "skipped on " << fileSystem.mkfs << ": " << mount.why() << '\n';
            continue;
        }
        ExpectAgreement(mount.path(), fileSystem.fixtures);
    }
}

}  // namespace
}  // namespace crds
