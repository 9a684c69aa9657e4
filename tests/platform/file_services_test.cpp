/*
 * Tests the platform's file queries: whether a path exists, directory listings with each entry's
 * kind and attribute bits, the running program's folder, and folder syncing. Each test builds its
 * own entries inside a TempFolder, so nothing outside it is touched. Listings are compared against
 * a fixed table in byte order. Failures are read through ErrorOf, which returns the raised number
 * and can also fill in its description. Checks that depend on a permission refusal run in an
 * unprivileged child through RunUnprivileged, and the test is skipped when root's rights cannot be
 * given up.
 */
#include "platform/file_services.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "common/child_process.h"
#include "common/raised_error.h"
#include "common/temp_folder.h"
#include "platform/runtime_error.h"

namespace crds::platform {
namespace {

namespace fs = std::filesystem;
using test::ErrorOf;
using test::TempFolder;

TEST(FileExists, AnswersForFilesFoldersLinksAndMissingPaths) {
    TempFolder tmp;
    const auto file = tmp.file("a.txt");
    // The link points at a name that is never created, so it dangles: following it would fail, yet
    // FileExists below still answers true for it.
    fs::create_symlink(tmp.path() / "nowhere", tmp.path() / "dangling");

    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(tmp.path()));
    EXPECT_TRUE(FileExists(tmp.path() / "dangling"));  // the link itself has a time stamp
    EXPECT_FALSE(FileExists(tmp.path() / "missing.txt"));
    // A path that passes through a regular file as if it were a folder counts as missing rather
    // than raising.
    EXPECT_FALSE(FileExists(file / "below-a-file"));
    // An empty path counts as missing.
    EXPECT_FALSE(FileExists(fs::path()));
}

TEST(ListDirectory, GivesEveryEntryWithItsTypeInByteOrder) {
    TempFolder tmp;
    tmp.file("b.txt");
    tmp.file("B.txt");
    tmp.file(".hidden");
    tmp.file("\xC3\xA9t\xC3\xA9");  // UTF-8 sorts after ASCII bytes
    tmp.folder("a-folder");
    tmp.folder(".hidden-folder");
    const auto readOnly = tmp.file("ro");
    // Only the owner's read bit is left, so the entry has no write bit and is expected to carry
    // kReadOnly.
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::create_symlink(tmp.path() / "b.txt", tmp.path() / "link");
    // A FIFO shows that the listing reports kinds other than file, folder and link.
    ASSERT_EQ(::mkfifo((tmp.path() / "fifo").c_str(), 0600), 0);

    struct Expected {
        const char* name;
        EntryKind type;
        std::uint32_t attributes;  // as ListDirectory reports them
    };
    // Entries are in byte order: '.' comes before uppercase, and uppercase before lowercase, so
    // "B.txt" precedes "a-folder". A leading '.' adds kHidden, and folders carry kDirectory where
    // every other kind carries kArchive.
    const Expected expected[] = {
        {".hidden", EntryKind::Regular, kHidden | kArchive},
        {".hidden-folder", EntryKind::Directory, kHidden | kDirectory},
        {"B.txt", EntryKind::Regular, kArchive},
        {"a-folder", EntryKind::Directory, kDirectory},
        {"b.txt", EntryKind::Regular, kArchive},
        {"fifo", EntryKind::Fifo, kArchive},
        {"link", EntryKind::Symlink, kArchive},
        {"ro", EntryKind::Regular, kArchive | kReadOnly},
        {"\xC3\xA9t\xC3\xA9", EntryKind::Regular, kArchive},
    };
    const auto full = ListDirectory(tmp.path());
    const auto fast = ListDirectoryTypes(tmp.path());
    ASSERT_EQ(full.size(), std::size(expected));
    ASSERT_EQ(fast.size(), std::size(expected));
    // Both listings are walked with one index, so they must agree in order; their sizes are
    // asserted first so the index stays in range.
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
    // A missing folder raises 76, and the description names the full path after "Path not found:
    // ".
    EXPECT_EQ(ErrorOf([&] { ListDirectory(tmp.path() / "missing"); }, &description), 76);
    EXPECT_EQ(description, "Path not found: " + (tmp.path() / "missing").string());
    // A regular file given in place of a folder raises the same number.
    EXPECT_EQ(ErrorOf([&] { ListDirectoryTypes(file); }), 76);
    // An empty folder lists nothing rather than raising.
    EXPECT_TRUE(ListDirectory(tmp.folder("empty")).empty());
}

TEST(ListDirectory, ReportsPermissionDenied) {
    TempFolder tmp;
    const auto locked = tmp.folder("locked");
    // perms::none also takes away the owner's read and search bits.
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
    // program_invocation_short_name is the running program's name without its folder, so the
    // executable must sit directly inside the returned folder.
    EXPECT_TRUE(fs::exists(folder / program_invocation_short_name)) << folder;
    EXPECT_NE(folder.native().back(), '/');
}

TEST(SyncFolder, IgnoresFoldersThatDoNotExist) {
    TempFolder tmp;
    // An existing folder, a missing path and a regular file must all pass without raising; an
    // exception would fail the test before SUCCEED is reached.
    SyncFolder(tmp.path());
    SyncFolder(tmp.path() / "missing");
    SyncFolder(tmp.file("a.txt"));
    SUCCEED();
}

}  // namespace
}  // namespace crds::platform
