// The platform file services on Windows, on real files: attributes (read-only, hidden,
// system, archive, normal), deleting, the rename that never replaces, the listing, names
// outside the ANSI code page and paths beyond the classic length limit.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "common/windows_files.h"
#include "common/wine.h"
#include "platform/file_services.h"
#include "platform/runtime_error.h"

namespace crds::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadWhole;
using test::TempFolder;

fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Runs `action` and returns the error it raised ("" when it raised nothing) as
// "number: description".
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeError& error) {
        return std::to_string(static_cast<int>(error.number())) + ": " + error.description();
    }
    return "";
}

std::string Number(ErrorNumber number) {
    return std::to_string(static_cast<int>(number)) + ": ";
}

// The path's attributes as the system reads them, within the bits the platform sets.
std::uint32_t AttributesIn(const fs::path& path) {
    return test::AttributesOf(path) & (kReadOnly | kHidden | kSystem | kDirectory | kArchive);
}

TEST(WindowsAttributes, ReadOnlyHiddenAndSystemGoToTheFileAndBack) {
    const std::uint32_t cases[] = {kReadOnly, kHidden, kSystem, kHidden | kSystem,
                                   kReadOnly | kHidden | kSystem};
    for (const std::uint32_t attributes : cases) {
        SCOPED_TRACE(attributes);
        TempFolder tmp;
        const fs::path file = tmp.file("a.txt");

        SetAttributes(file, attributes);

        const std::uint32_t kept = kReadOnly | kHidden | kSystem;
        EXPECT_EQ(AttributesIn(file) & kept, attributes);
        EXPECT_EQ(test::AttributesOf(file) & kept, attributes);
        EXPECT_EQ(AttributesIn(file) & kDirectory, 0u);
    }
}

// Archive alone clears read-only, hidden and system: what the run sets before it deletes.
TEST(WindowsAttributes, ArchiveAloneClearsReadOnlyHiddenAndSystem) {
    TempFolder tmp;
    const fs::path file = tmp.file("a.txt");
    SetAttributes(file, kReadOnly | kHidden | kSystem);

    SetAttributes(file, kArchive);

    EXPECT_EQ(AttributesIn(file), kArchive);
    EXPECT_EQ(test::AttributesOf(file), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
}

// No attribute at all is the system's "normal", which is no bit of the mask.
TEST(WindowsAttributes, NoAttributeIsNormal) {
    CRDS_SKIP_UNDER_WINE("Wine reports the archive attribute on every file");
    TempFolder tmp;
    const fs::path file = tmp.file("a.txt");
    SetAttributes(file, kArchive | kHidden);

    SetAttributes(file, 0);

    EXPECT_EQ(AttributesIn(file), 0u);
    EXPECT_EQ(test::AttributesOf(file), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
}

TEST(WindowsAttributes, SettingThemOnAMissingPathRaises) {
    TempFolder tmp;
    const fs::path missing = tmp.path() / "missing.txt";
    EXPECT_EQ(ErrorOf([&] { SetAttributes(missing, kArchive); }),
              Number(ErrorNumber::FileNotFound) + "File not found: " + missing.string());
}

// The system will not delete a read-only file; KillFile says nothing of it, which is why
// the run sets the archive attribute alone first.
TEST(WindowsKillFile, LeavesAReadOnlyFileUntilItsAttributesAreReset) {
    TempFolder tmp;
    const fs::path file = tmp.file("a.txt", "content");
    SetAttributes(file, kReadOnly | kHidden | kSystem);

    KillFile(file);
    EXPECT_TRUE(FileExists(file));

    SetAttributes(file, kArchive);
    KillFile(file);
    EXPECT_FALSE(FileExists(file));
}

TEST(WindowsKillFile, NeverRemovesAFolder) {
    TempFolder tmp;
    const fs::path sub = tmp.folder("sub");
    KillFile(sub);
    KillFile(tmp.path() / "missing.txt");
    KillFile(fs::path());
    EXPECT_TRUE(FileExists(sub));
}

// MoveFileExW without the replace flag: an existing file or folder under the new name
// stays as it was, and so does the file to be renamed.
TEST(WindowsRenameNoReplace, NeverReplacesWhatHasTheNewName) {
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> setUp;  // puts something at "b.txt"
    };
    const Case cases[] = {
        {"a file", [](const TempFolder& tmp) { tmp.file("b.txt", "other"); }},
        {"a read-only file",
         [](const TempFolder& tmp) { SetAttributes(tmp.file("b.txt", "other"), kReadOnly); }},
        {"a folder", [](const TempFolder& tmp) { tmp.folder("b.txt"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const fs::path from = tmp.file("a.txt", "mine");
        const fs::path to = tmp.path() / "b.txt";
        c.setUp(tmp);
        const auto before = test::NamesIn(tmp.path());

        const std::string error = ErrorOf([&] { RenameNoReplace(from, to); });

        EXPECT_EQ(error,
                  Number(ErrorNumber::FileAlreadyExists) + "File already exists: " + to.string());
        EXPECT_EQ(ReadWhole(from), "mine");
        EXPECT_EQ(test::NamesIn(tmp.path()), before);
        if (!fs::is_directory(to)) {
            EXPECT_EQ(ReadWhole(to), "other");
        }
    }
}

TEST(WindowsRenameNoReplace, RenamesInPlaceAndReportsWhatStandsInTheWay) {
    TempFolder tmp;
    const fs::path from = tmp.file("a.txt", "mine");
    const fs::path to = tmp.path() / Utf8Path("Ж 季 \xF0\x9F\x93\x84.txt");

    RenameNoReplace(from, to);
    EXPECT_FALSE(FileExists(from));
    EXPECT_EQ(ReadWhole(to), "mine");

    const fs::path missing = tmp.path() / "missing.txt";
    EXPECT_EQ(ErrorOf([&] { RenameNoReplace(missing, tmp.path() / "c.txt"); }),
              Number(ErrorNumber::FileNotFound) + "File not found: " + missing.string());
    // Another program has the file open and does not let it be renamed.
    {
        const test::OtherHandle holder(to, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(holder.open());
        EXPECT_EQ(ErrorOf([&] { RenameNoReplace(to, tmp.path() / "c.txt"); }),
                  Number(ErrorNumber::PermissionDenied) + "Permission denied: " + to.string());
    }
    EXPECT_EQ(ReadWhole(to), "mine");
    EXPECT_FALSE(FileExists(tmp.path() / "c.txt"));
}

TEST(WindowsListDirectory, GivesWideNamesTypesAndAttributesInCodeUnitOrder) {
    TempFolder tmp;
    tmp.file("b.txt");
    tmp.file(Utf8Path("Ж季.txt"));
    tmp.file("A.TXT");
    SetAttributes(tmp.file("hidden.txt"), kHidden);
    SetAttributes(tmp.file("system.txt"), kSystem | kReadOnly);
    SetAttributes(tmp.folder("hidden folder"), kHidden);
    tmp.folder("sub");

    std::vector<std::string> listed;
    for (const auto& entry : ListDirectory(tmp.path())) {
        const char* type = entry.type == EntryKind::Directory ? "folder" : "file";
        listed.push_back(entry.name.string() + " " + type + " " +
                         std::to_string(entry.attributes & ~kArchive));
    }

    const std::vector<std::string> expected = {
        "A.TXT file 0",
        "b.txt file 0",
        "hidden folder folder 18",
        "hidden.txt file 2",
        "sub folder 16",
        "system.txt file 5",
        "\xD0\x96\xE5\xAD\xA3.txt file 0",
    };
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(
        ErrorOf([&] { ListDirectory(tmp.path() / "missing"); }),
        Number(ErrorNumber::PathNotFound) + "Path not found: " + (tmp.path() / "missing").string());
}

// Every service on a file whose plain path is longer than the classic limit.
TEST(WindowsLongPaths, EveryServiceTakesPathsBeyondTheClassicLimit) {
    TempFolder tmp;
    const fs::path deep = test::DeepFolder(tmp.path(), test::kClassicPathLimit);
    const fs::path file = deep / "a.txt";
    ASSERT_GT(file.native().size(), test::kClassicPathLimit);
    ASSERT_TRUE(test::WriteWhole(file, "deep"));

    EXPECT_TRUE(FileExists(file));
    SetAttributes(file, kReadOnly | kHidden);
    EXPECT_EQ(AttributesIn(file) & (kReadOnly | kHidden), kReadOnly | kHidden);
    SetAttributes(file, kArchive);
    ASSERT_EQ(ListDirectory(deep).size(), 1u);
    EXPECT_EQ(ListDirectory(deep).front().name, "a.txt");
    const fs::path renamed = deep / "b.txt";
    RenameNoReplace(file, renamed);
    EXPECT_EQ(ReadWhole(renamed), "deep");
    KillFile(renamed);
    EXPECT_FALSE(FileExists(renamed));
    EXPECT_TRUE(test::NamesIn(deep).empty());
}

TEST(WindowsListDirectory, ShowsLinksAsLinks) {
    CRDS_SKIP_UNDER_WINE("Wine cannot make junctions that programs see as such");
    TempFolder tmp;
    tmp.file("target/inner.txt");
    ASSERT_TRUE(test::MakeJunction(tmp.path() / "junction", tmp.path() / "target"));

    std::vector<std::string> listed;
    for (const auto& entry : ListDirectory(tmp.path()))
        listed.push_back(entry.name.string() + (entry.type == EntryKind::Symlink ? " link" : ""));

    EXPECT_EQ(listed, (std::vector<std::string>{"junction link", "target"}));
}

TEST(WindowsProgramFolder, IsTheFolderOfTheRunningExecutable) {
    const fs::path folder = ProgramFolder();
    EXPECT_TRUE(fs::exists(folder / "platform_windows_file_services_test.exe")) << folder;
    EXPECT_NE(folder.native().back(), L'\\');
}

}  // namespace
}  // namespace crds::platform
