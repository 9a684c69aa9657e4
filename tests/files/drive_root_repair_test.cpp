#include "files/walk/drive_root_repair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace crds {
namespace {

using PathString = std::filesystem::path::string_type;

std::string Shown(const PathString& text) {
    return std::filesystem::path(text).string();
}

TEST(RepairDriveRoot, TakesTheDoubledSeparatorAfterTheRootBackToOne) {
#ifdef _WIN32
    const std::pair<PathString, PathString> cases[] = {
        {L"C:\\\\a.txt", L"C:\\a.txt"},
        {L"C:\\\\a\\x.txt", L"C:\\a\\x.txt"},
        {L"C:\\a.txt", L"C:\\a.txt"},
        // Every occurrence in the whole path, also one that is not at the start.
        {L"C:\\\\a\\D:\\\\b.txt", L"C:\\a\\D:\\b.txt"},
        {L"\\\\?\\C:\\\\a.txt", L"\\\\?\\C:\\a.txt"},
        // Only after a colon: a share's leading pair and a doubled separator inside stay.
        {L"\\\\srv\\share\\a.txt", L"\\\\srv\\share\\a.txt"},
        {L"C:\\a\\\\b.txt", L"C:\\a\\\\b.txt"},
        // Left to right, what was replaced is not looked at again.
        {L"C:\\\\\\a.txt", L"C:\\\\a.txt"},
        // Exact characters: '/' is not '\'.
        {L"C:/\\a.txt", L"C:/\\a.txt"},
        {L"C://a.txt", L"C://a.txt"},
        {L"", L""},
    };
#else
    const std::pair<PathString, PathString> cases[] = {
        {"//a.txt", "/a.txt"},      {"//a/x.txt", "/a/x.txt"}, {"/a.txt", "/a.txt"},
        {"/a//b.txt", "/a//b.txt"}, {"a//b", "a//b"},          {"", ""},
    };
#endif
    for (const auto& [built, repaired] : cases)
        EXPECT_EQ(Shown(RepairDriveRoot(built)), Shown(repaired)) << Shown(built);
}

}  // namespace
}  // namespace crds
