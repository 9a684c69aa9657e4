// Every input a fuzzer ever failed on (fuzz/regressions/<target>/) and every seed
// (fuzz/corpus/<target>/), fed through the same checks the fuzz targets run. In the
// sanitizer build this also replays them under address and undefined-behaviour checks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "fuzz/checks/container_unscramble_check.h"
#include "fuzz/checks/crypt_text_check.h"
#include "fuzz/checks/he3_decode_check.h"
#include "fuzz/checks/he3_roundtrip_check.h"

namespace crds {
namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    std::function<std::string(std::span<const std::uint8_t>)> check;
};

const Target kTargets[] = {
    {"he3_decode", fuzz::CheckHe3Decode},
    {"he3_roundtrip",
     [](std::span<const std::uint8_t> input) {
         return fuzz::CheckHe3RoundTrip(fuzz::He3RoundTripContent(input));
     }},
    {"container_unscramble", fuzz::CheckContainerUnscramble},
    {"crypt_text_decode", fuzz::CheckCryptText},
};

fs::path FuzzFolder() {
    const char* source = std::getenv("CRDS_SOURCE_DIR");
    return fs::path(source != nullptr ? source : CRDS_TEST_SOURCE_DIR) / "fuzz";
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the target's check on every file of the folder; returns how many there were.
int ReplayFolder(const Target& target, const fs::path& folder) {
    int count = 0;
    if (!fs::is_directory(folder))
        return count;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with("."))
            continue;
        SCOPED_TRACE(entry.path().string());
        const std::vector<std::uint8_t> input = ReadFile(entry.path());
        EXPECT_EQ(target.check(input), "");
        ++count;
    }
    return count;
}

TEST(FuzzRegressions, SavedFindingsStayFixed) {
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        ReplayFolder(target, FuzzFolder() / "regressions" / target.name);
    }
}

TEST(FuzzRegressions, EverySeedPassesItsChecks) {
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        // A target without seeds would start its search from nothing.
        EXPECT_GT(ReplayFolder(target, FuzzFolder() / "corpus" / target.name), 0);
    }
}

}  // namespace
}  // namespace crds
