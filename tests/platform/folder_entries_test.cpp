// What the deletion sequence does to a name inside a folder it holds: rename without
// replacing (the kernel's one-step rename and the fallback taken where a file system
// has none), remove, make writable. On real files, as root and as an ordinary user.
#include "platform/folder_entries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "common/child_process.h"
#include "common/raised_error.h"
#include "common/temp_folder.h"
#include "platform/folder_handle.h"
#include "platform/runtime_error.h"

namespace crds::platform {
namespace {

namespace fs = std::filesystem;
using test::ErrorOf;
using test::ReadAll;
using test::TempFolder;

// lstat reads the entry itself, so a link's own mode is returned, not its target's. A failed lstat
// is recorded as a test failure, and the zero-initialised mode is returned.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

// The live rename and its fallback, which every file system without a no-replace rename
// goes through: both keep the same promises.
struct RenameWay {
    // Becomes the test-name suffix through the naming lambda in INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // Takes the open folder, the current name and the new name, both names relative to that
    // folder.
    void (*rename)(const FolderHandle&, const fs::path&, const fs::path&);
};

class RenameTest : public ::testing::TestWithParam<RenameWay> {
protected:
    // A fresh FolderHandle is opened on each call, so every rename resolves its names against the
    // folder as it is at that moment.
    void Rename(const fs::path& folder, const fs::path& from, const fs::path& to) {
        GetParam().rename(*FolderHandle::Open(folder), from, to);
    }
};

TEST_P(RenameTest, RenamesFilesLinksAndFoldersInPlace) {
    TempFolder tmp;
    tmp.file("old name.txt", "content");
    const auto target = tmp.file("target.txt", "target");
    fs::create_symlink(target, tmp.path() / "link");
    tmp.file("folder/inside.txt", "inside");

    Rename(tmp.path(), "old name.txt", "NEW NAME");
    Rename(tmp.path(), "link", "renamed link");
    Rename(tmp.path(), "folder", "renamed folder");  // no hard links: the last resort

    EXPECT_FALSE(fs::exists(tmp.path() / "old name.txt"));
    EXPECT_EQ(ReadAll(tmp.path() / "NEW NAME"), "content");
    // symlink_status is needed here: exists on the path would follow the link to its target, which
    // is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path() / "link")));
    EXPECT_TRUE(fs::is_symlink(tmp.path() / "renamed link"));
    // The link's stored target is unchanged: the rename moved the link, not what it points at.
    EXPECT_EQ(fs::read_symlink(tmp.path() / "renamed link"), target);
    EXPECT_EQ(ReadAll(target), "target");
    EXPECT_FALSE(fs::exists(tmp.path() / "folder"));
    EXPECT_EQ(ReadAll(tmp.path() / "renamed folder" / "inside.txt"), "inside");
}

TEST_P(RenameTest, NeverReplacesWhatHasTheNewName) {
    struct Case {
        const char* what;
        const char* from;  // a file, or a folder (which takes the last resort)
        std::function<void(const TempFolder&)> setUp;  // puts something at "taken"
    };
    const auto file = [](const TempFolder& tmp) { tmp.file("taken", "existing"); };
    const auto link = [](const TempFolder& tmp) {
        fs::create_symlink(tmp.path() / "nowhere", tmp.path() / "taken");
    };
    const auto folder = [](const TempFolder& tmp) { tmp.file("taken/inside", "existing"); };
    // Each source kind, a file or a folder, meets each kind of occupant, a file, a link or a
    // folder: six cases.
    const Case cases[] = {
        {"a file over a file", "a.txt", file},     {"a file over a link", "a.txt", link},
        {"a file over a folder", "a.txt", folder}, {"a folder over a file", "dir", file},
        {"a folder over a link", "dir", link},     {"a folder over a folder", "dir", folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh TempFolder, so what one case leaves behind cannot satisfy the
        // next.
        TempFolder tmp;
        tmp.file("a.txt", "from");
        tmp.file("dir/mine", "from");
        c.setUp(tmp);
        const fs::path taken = tmp.path() / "taken";
        // The occupant's kind is recorded beforehand, so a replacement by an entry of another kind
        // shows up as a change.
        const auto kind = fs::symlink_status(taken).type();

        std::string description;
        // 58 comes with "File already exists", and the description names the destination, not the
        // source.
        EXPECT_EQ(ErrorOf([&] { Rename(tmp.path(), c.from, "taken"); }, &description), 58);
        EXPECT_EQ(description, "File already exists: " + taken.string());

        EXPECT_EQ(fs::symlink_status(taken).type(), kind);
        // Nothing was created where the dangling link points, so the link was not followed.
        EXPECT_FALSE(fs::exists(tmp.path() / "nowhere"));
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(ReadAll(taken), "existing");
        } else if (kind == fs::file_type::directory) {
            EXPECT_EQ(ReadAll(taken / "inside"), "existing");
        }
        EXPECT_EQ(ReadAll(tmp.path() / "a.txt"), "from");
        EXPECT_EQ(ReadAll(tmp.path() / "dir" / "mine"), "from");
    }
}

TEST_P(RenameTest, ReportsANameThatIsNotThere) {
    TempFolder tmp;
    std::string description;
    // 53 comes with "File not found", and the description names the missing source.
    EXPECT_EQ(ErrorOf([&] { Rename(tmp.path(), "gone", "x"); }, &description), 53);
    EXPECT_EQ(description, "File not found: " + (tmp.path() / "gone").string());
    EXPECT_FALSE(fs::exists(tmp.path() / "x"));
}

TEST_P(RenameTest, FailsWithoutWriteAccessToTheFolder) {
    TempFolder tmp;
    const auto file = tmp.file("locked/a.txt", "content");
    // Read and search without write: names inside can be reached but not renamed, except by root.
    fs::permissions(tmp.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = test::RunUnprivileged(tmp.path(), [&] {
        std::string description;
        const int number =
            ErrorOf([&] { Rename(tmp.path() / "locked", "a.txt", "b"); }, &description);
        return std::to_string(number) + " " + description;
    });
    if (!result)
        GTEST_SKIP() << "could not give up root's rights, and root writes everywhere";
    // The refusal names the source file inside the locked folder.
    EXPECT_EQ(*result, "70 Permission denied: " + file.string());
    EXPECT_EQ(ReadAll(file), "content");
    EXPECT_FALSE(fs::exists(tmp.path() / "locked" / "b"));
}

// Every RenameTest runs once per way, and the runs are named InFolder and Fallback after the name
// field.
INSTANTIATE_TEST_SUITE_P(Ways, RenameTest,
                         ::testing::Values(RenameWay{"InFolder", &RenameInFolder},
                                           RenameWay{"Fallback", &detail::RenameInFolderFallback}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveAt, RemovesFilesAndLinksButNeverTargetsOrFolders) {
    TempFolder tmp;
    const auto target = tmp.file("target.txt", "keep me");
    fs::create_symlink(target, tmp.path() / "link");
    tmp.file("sub/inside.txt");
    tmp.file("plain.txt");
    // One handle serves every removal in the loop below.
    const auto folder = FolderHandle::Open(tmp.path());

    // A name already gone is no failure; a folder is never removed, and saying so is one.
    const struct {
        const char* name;
        bool raises;
    } cases[] = {
        {"link", false}, {"sub", true}, {"plain.txt", false}, {"missing", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { RemoveAt(*folder, c.name); }) != 0, c.raises) << c.name;

    // The link itself is gone (checked without following it), while its target keeps its content.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path() / "link")));
    EXPECT_EQ(ReadAll(target), "keep me");
    // The refused removal of "sub" left the folder and its content in place.
    EXPECT_TRUE(fs::exists(tmp.path() / "sub" / "inside.txt"));
    EXPECT_FALSE(fs::exists(tmp.path() / "plain.txt"));
}

// Archive alone: a read-only file becomes writable by its owner, and by nobody else.
TEST(SetArchiveAt, MakesAReadOnlyFileWritableByItsOwnerOnly) {
    TempFolder tmp;
    const auto file = tmp.file("a.txt");
    // Mode 0440 here.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    const auto folder = FolderHandle::Open(tmp.path());

    SetArchiveAt(*folder, "a.txt");
    // Only S_IWUSR is added, so 0440 becomes 0640; group and others gain no write bit.
    EXPECT_EQ(ModeOf(file) & 07777, static_cast<mode_t>(S_IRUSR | S_IWUSR | S_IRGRP));
    SetArchiveAt(*folder, "a.txt");  // already so: unchanged
    EXPECT_EQ(ModeOf(file) & 07777, static_cast<mode_t>(S_IRUSR | S_IWUSR | S_IRGRP));

    std::string description;
    EXPECT_EQ(ErrorOf([&] { SetArchiveAt(*folder, "missing"); }, &description), 53);
    EXPECT_EQ(description, "File not found: " + (tmp.path() / "missing").string());
}

TEST(SetArchiveAt, LeavesALinkAndItsTargetAlone) {
    TempFolder tmp;
    const auto target = tmp.file("target.txt");
    fs::permissions(target, fs::perms::owner_read);
    fs::create_symlink(target, tmp.path() / "link");

    // The target stays at 0400 because the link is not followed.
    SetArchiveAt(*FolderHandle::Open(tmp.path()), "link");
    EXPECT_EQ(ModeOf(target) & 07777, static_cast<mode_t>(S_IRUSR));
}

TEST(AddOwnerReadWrite, AddsTheOwnersBitsToAFileAndNothingElse) {
    TempFolder tmp;
    const auto file = tmp.file("a.txt");
    // Mode 0041: adding the owner's 0600 gives the 0641 expected below.
    fs::permissions(file, fs::perms::group_read | fs::perms::others_exec);
    const auto target = tmp.file("target.txt");
    fs::permissions(target, fs::perms::none);
    fs::create_symlink(target, tmp.path() / "link");
    const auto sub = tmp.folder("sub");
    fs::permissions(sub, fs::perms::owner_exec);
    const auto folder = FolderHandle::Open(tmp.path());

    // None of these calls raises, "missing" included; a raise would fail the test.
    for (const char* name : {"a.txt", "link", "sub", "missing"})
        AddOwnerReadWrite(*folder, name);

    EXPECT_EQ(ModeOf(file) & 07777, static_cast<mode_t>(S_IRUSR | S_IWUSR | S_IRGRP | S_IXOTH));
    // The target keeps mode 0, so the link was not followed.
    EXPECT_EQ(ModeOf(target) & 07777, 0u);
    // The folder keeps its 0100, so only regular files are changed.
    EXPECT_EQ(ModeOf(sub) & 07777, static_cast<mode_t>(S_IXUSR));
}

}  // namespace
}  // namespace crds::platform
