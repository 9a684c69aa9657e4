// What `crds-cli check` and the window's question foresee for a file against what the
// deletion then does to it: for every kind of file that can be made in a temporary
// folder, the forecast's destroyed / kept / refused is the run's.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/child_process.h"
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
    if (forecast.CanDestroy())
        return "destroyed";
    switch (forecast.kind) {
        case ForecastKind::NotPermitted:
        case ForecastKind::NotFound:
            return "refused";
        case ForecastKind::NotAFile:
            return forecast.detail == "a folder: left alone" ? "refused" : "kept";
        default:
            return "kept";
    }
}

std::string RunVerdict(const FileOutcome& outcome) {
    if (outcome.Destroyed())
        return "destroyed";
    return outcome.deleted ? "kept" : "refused";
}

struct Fixture {
    const char* label;
    // Makes the entry in `folder` and gives its path.
    std::function<fs::path(const TempFolder& folder)> make;
    std::string verdict;
    RewriteOptions options = {};
};

RewriteOptions SmallBudget() {
    RewriteOptions options;
    options.containerBudget = 1000;
    return options;
}

TEST(ForecastAgreement, TheForecastIsWhatTheRunDoes) {
    const Fixture fixtures[] = {
        {"plain file", [](const TempFolder& f) { return f.file("plain.txt", Marker(5000)); },
         "destroyed"},
        {"empty file", [](const TempFolder& f) { return f.file("empty.txt", ""); }, "destroyed"},
        {"read-only file",
         [](const TempFolder& f) {
             const fs::path path = f.file("ro.txt", Marker(500));
             fs::permissions(path, fs::perms::owner_read);
             return path;
         },
         "destroyed"},
        {"no rights for its owner",
         [](const TempFolder& f) {
             const fs::path path = f.file("none.txt", Marker(500));
             fs::permissions(path, fs::perms::none);
             return path;
         },
         "destroyed"},
        {"too large for the container",
         [](const TempFolder& f) { return f.file("large.bin", Marker(5000)); }, "destroyed",
         SmallBudget()},
        {"sparse file",
         [](const TempFolder& f) {
             const fs::path path = f.file("sparse.img", Marker(4096));
             fs::resize_file(path, std::uintmax_t{4} << 20);
             std::ofstream(path, std::ios::binary | std::ios::in) << std::string(64, 'x');
             return path;
         },
         "destroyed"},
        {"hard-linked file",
         [](const TempFolder& f) {
             const fs::path path = f.file("linked.txt", Marker(500));
             fs::create_hard_link(path, f.path() / "other-name.txt");
             return path;
         },
         "kept"},
        {"symbolic link",
         [](const TempFolder& f) {
             const fs::path target = f.file("target.txt", Marker(500));
             fs::create_symlink(target, f.path() / "link.txt");
             return f.path() / "link.txt";
         },
         "kept"},
        {"FIFO",
         [](const TempFolder& f) {
             const fs::path path = f.path() / "pipe";
             EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
             return path;
         },
         "kept"},
        {"folder", [](const TempFolder& f) { return f.folder("sub"); }, "refused"},
        {"missing", [](const TempFolder& f) { return f.path() / "missing.txt"; }, "refused"},
        {"folder not writable",
         [](const TempFolder& f) {
             const fs::path path = f.file("locked/inner.txt", Marker(500));
             fs::permissions(path.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
             return path;
         },
         "refused"},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.label);
        const TempFolder folder;
        const fs::path path = fixture.make(folder);
        // As an ordinary user, for whom the file's and the folder's rights count.
        const std::optional<std::string> verdicts = test::RunUnprivileged(folder.path(), [&] {
            const DeletionForecast forecast = ForecastDeletion(path, fixture.options);
            Engine engine;
            const FileOutcome outcome = DeleteListedFile(engine, path, fixture.options);
            return ForeseenVerdict(forecast) + " (" + forecast.Describe() + ") / " +
                   RunVerdict(outcome);
        });
        ASSERT_TRUE(verdicts.has_value());
        const std::string foreseen = verdicts->substr(0, verdicts->find(' '));
        EXPECT_EQ(foreseen, fixture.verdict) << *verdicts;
        EXPECT_EQ(verdicts->substr(verdicts->rfind(' ') + 1), foreseen) << *verdicts;
    }
}

}  // namespace
}  // namespace crds
