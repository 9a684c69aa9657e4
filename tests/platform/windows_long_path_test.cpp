// LongPathForm: which paths the Windows layer hands to the system in the extended form.
// A short path stays as it is, so the system treats it as always; a long one becomes
// absolute, normalised and extended, for a drive and for a share alike.

#include "platform/long_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace crds {
namespace {

namespace fs = std::filesystem;

std::string Shown(const std::wstring& text) {
    return fs::path(text).string();
}

// A path part of the given length, so that lengths in the cases are easy to follow.
std::wstring Part(std::size_t length, wchar_t letter = L'p') {
    return std::wstring(length, letter);
}

TEST(LongPathForm, LeavesShortPathsAsTheyAre) {
    const std::wstring cases[] = {
        L"",
        L"C:\\a\\b.txt",
        L"C:/a/./b/../c.txt",  // normalised by the system, as for any short path
        L"\\\\srv\\share\\a.txt",
        L"C:\\" + Part(230) + L"\\b.txt",  // 239 characters: still short
    };
    for (const auto& path : cases)
        EXPECT_EQ(Shown(LongPathForm(path)), Shown(path));
}

TEST(LongPathForm, ExtendsLongPathsAfterNormalisingThem) {
    const std::wstring long1 = Part(150, L'a');
    const std::wstring long2 = Part(150, L'b');
    const struct {
        std::wstring path;
        std::wstring expected;
    } cases[] = {
        {L"C:\\" + long1 + L"\\" + long2 + L"\\c.txt",
         L"\\\\?\\C:\\" + long1 + L"\\" + long2 + L"\\c.txt"},
        // The extended form is taken literally by the system: '/', "." and ".." are
        // resolved before.
        {L"C:/" + long1 + L"/./x/../" + long2 + L"/c.txt",
         L"\\\\?\\C:\\" + long1 + L"\\" + long2 + L"\\c.txt"},
        // A share: "\\server\share" becomes "\\?\UNC\server\share".
        {L"\\\\srv\\share\\" + long1 + L"\\" + long2 + L"\\c.txt",
         L"\\\\?\\UNC\\srv\\share\\" + long1 + L"\\" + long2 + L"\\c.txt"},
        // Trailing dots and blanks of the last part go, as the system drops them.
        {L"C:\\" + long1 + L"\\" + long2 + L"\\c.txt. .",
         L"\\\\?\\C:\\" + long1 + L"\\" + long2 + L"\\c.txt"},
        // Exactly at the limit of a folder path (248) it is long.
        {L"C:\\" + Part(245), L"\\\\?\\C:\\" + Part(245)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(LongPathForm(c.path)), Shown(c.expected)) << Shown(c.path);
}

TEST(LongPathForm, LeavesExtendedAndDevicePathsAlone) {
    const std::wstring cases[] = {
        L"\\\\?\\C:\\" + Part(300) + L"\\a/b",  // literal: the '/' is part of a name
        L"\\\\?\\UNC\\srv\\share\\" + Part(300),
        L"\\\\.\\PhysicalDrive0\\" + Part(300),
        L"\\??\\C:\\" + Part(300),
    };
    for (const auto& path : cases)
        EXPECT_EQ(Shown(LongPathForm(path)), Shown(path));
}

// A relative path is measured from the current folder, where the system looks for it.
TEST(LongPathForm, MeasuresARelativePathWithTheCurrentFolder) {
    const std::wstring current = fs::current_path().wstring();
    const std::wstring relative = Part(300) + L"\\a.txt";

    EXPECT_EQ(Shown(LongPathForm(relative)),
              Shown(L"\\\\?\\" + (fs::path(current) / relative).wstring()));
    EXPECT_EQ(Shown(LongPathForm(L"a.txt")), "a.txt");
}

}  // namespace
}  // namespace crds
