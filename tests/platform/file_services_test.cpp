#include "platform/file_services.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "common/child_process.h"
#include "common/temp_folder.h"
#include "platform/runtime_error.h"

namespace crds::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempFolder;

// Runs `action` and returns the error number it raised (0 when it raised nothing).
int ErrorOf(const std::function<void()>& action, std::string* description = nullptr) {
    try {
        action();
    } catch (const RuntimeError& error) {
        if (description != nullptr)
            *description = error.description();
        return static_cast<int>(error.number());
    }
    return 0;
}

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST(FileExists, AnswersForFilesFoldersLinksAndMissingPaths) {
    TempFolder tmp;
    const auto file = tmp.file("a.txt");
    fs::create_symlink(tmp.path() / "nowhere", tmp.path() / "dangling");

    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(tmp.path()));
    EXPECT_TRUE(FileExists(tmp.path() / "dangling"));  // the link itself has a time stamp
    EXPECT_FALSE(FileExists(tmp.path() / "missing.txt"));
    EXPECT_FALSE(FileExists(file / "below-a-file"));
    EXPECT_FALSE(FileExists(fs::path()));
}

TEST(KillFile, RemovesFilesAndLinksButNeverTargetsOrFolders) {
    TempFolder tmp;
    const auto target = tmp.file("target.txt", "keep me");
    const auto link = tmp.path() / "link";
    fs::create_symlink(target, link);
    const auto folder = tmp.folder("sub");
    const auto plain = tmp.file("plain.txt");

    KillFile(link);
    KillFile(folder);
    KillFile(plain);
    KillFile(tmp.path() / "missing");  // swallowed

    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(ReadAll(target), "keep me");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(plain));
}

// Both the normal way and the hard-link fallback must keep the same promises.
struct RenameWay {
    const char* name;
    void (*rename)(const fs::path&, const fs::path&);
};

class RenameTest : public ::testing::TestWithParam<RenameWay> {};

TEST_P(RenameTest, RenamesAFileInPlace) {
    TempFolder tmp;
    const auto from = tmp.file("old name.txt", "content");
    GetParam().rename(from, tmp.path() / "NEW NAME");
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(ReadAll(tmp.path() / "NEW NAME"), "content");
}

TEST_P(RenameTest, NeverReplacesAnExistingFile) {
    TempFolder tmp;
    const auto from = tmp.file("a.txt", "from");
    const auto to = tmp.file("b.txt", "existing");
    std::string description;
    EXPECT_EQ(ErrorOf([&] { GetParam().rename(from, to); }, &description), 58);
    EXPECT_EQ(description, "File already exists: " + to.string());
    EXPECT_EQ(ReadAll(from), "from");
    EXPECT_EQ(ReadAll(to), "existing");
}

TEST_P(RenameTest, NeverReplacesALinkOrFolderEither) {
    TempFolder tmp;
    const auto from = tmp.file("a.txt", "from");
    const auto link = tmp.path() / "dangling";
    fs::create_symlink(tmp.path() / "nowhere", link);
    const auto folder = tmp.folder("folder");
    EXPECT_EQ(ErrorOf([&] { GetParam().rename(from, link); }), 58);
    EXPECT_EQ(ErrorOf([&] { GetParam().rename(from, folder); }), 58);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(tmp.path() / "nowhere"));
    EXPECT_EQ(ReadAll(from), "from");
}

TEST_P(RenameTest, RenamesALinkAsALink) {
    TempFolder tmp;
    const auto target = tmp.file("target.txt", "target");
    const auto link = tmp.path() / "link";
    fs::create_symlink(target, link);
    GetParam().rename(link, tmp.path() / "renamed");
    EXPECT_TRUE(fs::is_symlink(tmp.path() / "renamed"));
    EXPECT_EQ(fs::read_symlink(tmp.path() / "renamed"), target);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(ReadAll(target), "target");
}

TEST_P(RenameTest, ReportsMissingFileAndMissingFolder) {
    TempFolder tmp;
    const auto file = tmp.file("a.txt");
    std::string description;
    EXPECT_EQ(
        ErrorOf([&] { GetParam().rename(tmp.path() / "gone", tmp.path() / "x"); }, &description),
        53);
    EXPECT_EQ(description, "File not found: " + (tmp.path() / "gone").string());
    EXPECT_EQ(ErrorOf([&] { GetParam().rename(file, tmp.path() / "no" / "x"); }), 76);
    EXPECT_TRUE(fs::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Ways, RenameTest,
                         ::testing::Values(RenameWay{"NoReplace", &RenameNoReplace},
                                           RenameWay{"ByLink", &detail::RenameByLink}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rename, FailsWithoutWriteAccessToTheFolder) {
    TempFolder tmp;
    const auto file = tmp.file("locked/a.txt");
    fs::permissions(tmp.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = test::RunUnprivileged(tmp.path(), [&] {
        return std::to_string(ErrorOf([&] { RenameNoReplace(file, tmp.path() / "locked" / "b"); }));
    });
    if (!result)
        GTEST_SKIP() << "could not give up root's rights, and root writes everywhere";
    EXPECT_EQ(*result, "70");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(tmp.path() / "locked" / "b"));
}

TEST(Attributes, FilesReportArchiveHiddenAndReadOnly) {
    TempFolder tmp;
    const auto plain = tmp.file("plain.txt");
    const auto hidden = tmp.file(".hidden");
    EXPECT_EQ(GetAttributes(plain), std::uint32_t{kArchive});
    EXPECT_EQ(GetAttributes(hidden), std::uint32_t{kArchive | kHidden});
    EXPECT_EQ(GetAttributes(tmp.folder("sub")), std::uint32_t{kDirectory});
    EXPECT_EQ(GetAttributes(tmp.folder(".hid")), std::uint32_t{kDirectory | kHidden});
    EXPECT_EQ(ErrorOf([&] { GetAttributes(tmp.path() / "missing"); }), 53);
}

TEST(Attributes, ReadOnlyRoundTrip) {
    TempFolder tmp;
    const auto file = tmp.file("a.txt");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write);

    EXPECT_EQ(GetAttributes(file), std::uint32_t{kArchive | kReadOnly});
    SetAttributes(file, kArchive);
    EXPECT_EQ(GetAttributes(file), std::uint32_t{kArchive});
    EXPECT_NE(ModeOf(file) & S_IWUSR, 0u);
    EXPECT_NE(ModeOf(file) & S_IWGRP, 0u);  // only the owner's bit is added

    SetAttributes(file, kReadOnly | kHidden);  // hidden cannot be set: part of the name
    EXPECT_EQ(GetAttributes(file), std::uint32_t{kArchive | kReadOnly});
    EXPECT_EQ(ModeOf(file) & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
    EXPECT_NE(ModeOf(file) & S_IRUSR, 0u);
}

TEST(Attributes, SettingThemOnALinkLeavesTheTargetAlone) {
    TempFolder tmp;
    const auto target = tmp.file("target.txt");
    fs::permissions(target, fs::perms::owner_read);
    const auto link = tmp.path() / "link";
    fs::create_symlink(target, link);

    SetAttributes(link, kArchive);
    EXPECT_EQ(ModeOf(target) & 07777, static_cast<mode_t>(S_IRUSR));
    EXPECT_EQ(GetAttributes(link) & kReadOnly, 0u);
    EXPECT_EQ(ErrorOf([&] { SetAttributes(tmp.path() / "missing", kArchive); }), 53);
}

TEST(ListDirectory, GivesEveryEntryWithItsTypeInByteOrder) {
    TempFolder tmp;
    tmp.file("b.txt");
    tmp.file("B.txt");
    tmp.file(".hidden");
    tmp.file("\xC3\xA9t\xC3\xA9");  // UTF-8 sorts after ASCII bytes
    tmp.folder("a-folder");
    const auto readOnly = tmp.file("ro");
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::create_symlink(tmp.path() / "b.txt", tmp.path() / "link");
    ASSERT_EQ(::mkfifo((tmp.path() / "fifo").c_str(), 0600), 0);

    struct Expected {
        const char* name;
        EntryType type;
        std::uint32_t attributes;  // as ListDirectory reports them
    };
    const Expected expected[] = {
        {".hidden", EntryType::File, kHidden | kArchive},
        {"B.txt", EntryType::File, kArchive},
        {"a-folder", EntryType::Directory, kDirectory},
        {"b.txt", EntryType::File, kArchive},
        {"fifo", EntryType::Other, kArchive},
        {"link", EntryType::Symlink, kArchive},
        {"ro", EntryType::File, kArchive | kReadOnly},
        {"\xC3\xA9t\xC3\xA9", EntryType::File, kArchive},
    };
    const auto full = ListDirectory(tmp.path());
    const auto fast = ListDirectoryTypes(tmp.path());
    ASSERT_EQ(full.size(), std::size(expected));
    ASSERT_EQ(fast.size(), std::size(expected));
    for (std::size_t i = 0; i < full.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(full[i].name, fs::path(expected[i].name));
        EXPECT_EQ(full[i].type, expected[i].type);
        EXPECT_EQ(full[i].attributes, expected[i].attributes);
        EXPECT_EQ(fast[i].name, full[i].name);
        EXPECT_EQ(fast[i].type, full[i].type);
        // The fast listing reads no status: no read-only or archive bits.
        EXPECT_EQ(fast[i].attributes, expected[i].attributes & (kHidden | kDirectory));
    }
}

TEST(ListDirectory, ReportsFoldersThatCannotBeListed) {
    TempFolder tmp;
    const auto file = tmp.file("a.txt");
    std::string description;
    EXPECT_EQ(ErrorOf([&] { ListDirectory(tmp.path() / "missing"); }, &description), 76);
    EXPECT_EQ(description, "Path not found: " + (tmp.path() / "missing").string());
    EXPECT_EQ(ErrorOf([&] { ListDirectoryTypes(file); }), 76);
    EXPECT_TRUE(ListDirectory(tmp.folder("empty")).empty());
}

TEST(ListDirectory, ReportsPermissionDenied) {
    TempFolder tmp;
    const auto locked = tmp.folder("locked");
    fs::permissions(locked, fs::perms::none);
    const auto result = test::RunUnprivileged(tmp.path(), [&] {
        std::string description;
        const int number = ErrorOf([&] { ListDirectory(locked); }, &description);
        return std::to_string(number) + " " + description;
    });
    if (!result)
        GTEST_SKIP() << "could not give up root's rights, and root reads every folder";
    EXPECT_EQ(*result, "70 Permission denied: " + locked.string());
}

TEST(ProgramFolder, HoldsTheRunningExecutable) {
    const fs::path folder = ProgramFolder();
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(fs::exists(folder / program_invocation_short_name)) << folder;
    EXPECT_NE(folder.native().back(), '/');
}

TEST(SyncFolder, IgnoresFoldersThatDoNotExist) {
    TempFolder tmp;
    SyncFolder(tmp.path());
    SyncFolder(tmp.path() / "missing");
    SyncFolder(tmp.file("a.txt"));
    SUCCEED();
}

}  // namespace
}  // namespace crds::platform
