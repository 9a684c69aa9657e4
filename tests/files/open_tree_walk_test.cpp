// The walk of `crds-cli delete --recursive`: every file under the folder, found inside
// folders held open, so that the files deleted later are the files walked, whatever
// happens to the folders on the way in between.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "engine/engine.h"
#include "files/deletion/file_deletion.h"
#include "files/walk/open_tree_walk.h"
#include "platform/runtime_error.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempFolder;

// Tests the walk behind recursive delete, which hands each file it finds to a callback as a
// FileInFolder that DeleteListedFile later deletes. Walk gathers those files, optionally bounding
// the folders kept open by a FolderCache; OpenDescriptors counts this process's descriptors so the
// tests can check that bound; Relative turns paths into names under the root for comparison. The
// tests cover the order and the extension filter, the folders the walk reports, and folders moved
// or replaced between walk and delete. While such a folder is still held, the delete reaches the
// files where the folder went. Once the cache has let it go, the delete is refused with an error
// naming the folder.
std::vector<FileInFolder> Walk(const fs::path& root, const std::string& extension = "*",
                               std::shared_ptr<FolderCache> cache = nullptr) {
    std::vector<FileInFolder> files;
    OpenTreeWalk walk;
    // Only the descriptor-bound tests pass a cache; every other call passes null.
    walk.cache = std::move(cache);
    WalkOpenTree(
        root, extension, {}, [&](FileInFolder&& file) { files.push_back(file); }, walk);
    return files;
}

// The descriptors this process has open.
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    // Counts entries of the Linux /proc/self/fd listing. The iterator's own descriptor is counted
    // on every call, so comparisons between two counts still hold.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

std::vector<std::string> Relative(const fs::path& root, const std::vector<FileInFolder>& files) {
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.path.native().substr(root.native().size() + 1));
    return names;
}

TEST(OpenTreeWalk, TakesEveryFileAsRmWouldUnlessAnExtensionNarrowsThem) {
    const TempFolder tree;
    const fs::path root = tree.folder("root");
    tree.file("root/b.txt");
    tree.file("root/~lock.txt");
    tree.file("root/.git/config");
    tree.file("root/.cache/x.TXT");
    tree.file("root/Why?/q.txt");
    tree.file("root/sub/deep/d.md");
    fs::create_symlink("b.txt", root / "link.txt");
    fs::create_symlink("missing", root / "dangling");
    ASSERT_EQ(::mkfifo((root / "fifo.txt").c_str(), 0600), 0);

    struct Case {
        const char* extension;
        std::vector<std::string> expected;  // breadth-first, names in byte order
    };
    // The root's own files come first in byte order ('~' sorts after lower case), then each
    // subfolder's, with ".cache" < ".git" < "Why?" < "sub". Folders named with a dot are entered,
    // links are listed whether or not they resolve, "x.TXT" matches "txt", and fifo.txt is never
    // listed.
    const Case cases[] = {
        {"*",
         {"b.txt", "dangling", "link.txt", "~lock.txt", ".cache/x.TXT", ".git/config", "Why?/q.txt",
          "sub/deep/d.md"}},
        {"txt", {"b.txt", "link.txt", "~lock.txt", ".cache/x.TXT", "Why?/q.txt"}},
        {"md", {"sub/deep/d.md"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(Relative(root, Walk(root, c.extension)), c.expected);
    }
}

TEST(OpenTreeWalk, ReportsWhatCannotBeOpenedAndGoesOn) {
    const TempFolder tree;
    const fs::path root = tree.folder("root");
    tree.file("root/a/x.txt");
    tree.file("root/b/y.txt");
    // The link points at root/a; given as the root, it must be reported rather than followed.
    fs::create_symlink(root / "a", tree.path() / "link-to-root");
    std::vector<std::string> reported;
    const FolderError onError = [&](const fs::path& folder, const RuntimeError&) {
        reported.push_back(folder.native());
    };
    std::vector<std::string> found;
    // A root that is a link is no folder of the tree: it is reported, never entered.
    WalkOpenTree(tree.path() / "link-to-root", "*", onError,
                 [&](FileInFolder&& file) { found.push_back(file.path.native()); });
    EXPECT_EQ(reported, std::vector<std::string>{(tree.path() / "link-to-root").native()});
    EXPECT_TRUE(found.empty());
    // The superuser reads a folder whatever its permission bits, so the unreadable-folder case
    // only holds for other users.
    if (::geteuid() != 0) {
        fs::permissions(root / "a", fs::perms::none);
        reported.clear();
        WalkOpenTree(root, "*", onError,
                     [&](FileInFolder&& file) { found.push_back(file.path.native()); });
        // Permissions come back before any check, so the folder is readable again whatever the
        // checks find.
        fs::permissions(root / "a", fs::perms::owner_all);
        EXPECT_EQ(reported, std::vector<std::string>{(root / "a").native()});
        // found is still empty from the first call, so y.txt alone shows that the walk went past
        // the unreadable folder.
        EXPECT_EQ(found, std::vector<std::string>{(root / "b/y.txt").native()});
    }
}

// What a folder on the way becomes between the walk and the delete.
struct Swap {
    const char* label;
    // Takes the walked folder to swap and the folder whose content must survive.
    std::function<void(const fs::path& folder, const fs::path& victim)> apply;
};

TEST(OpenTreeWalk, AFolderSwappedAfterTheWalkNeverLeadsTheDeleteElsewhere) {
    const Swap swaps[] = {
        {"replaced by a link to another folder",
         [](const fs::path& folder, const fs::path& victim) {
             // Both swaps first move the walked folder aside to "<name>.moved", so the files
             // walked still exist there and can be checked.
             fs::rename(folder, fs::path(folder.native() + ".moved"));
             fs::create_symlink(victim, folder);
         }},
        {"replaced by another folder with the same names",
         [](const fs::path& folder, const fs::path& victim) {
             fs::rename(folder, fs::path(folder.native() + ".moved"));
             fs::rename(victim, folder);
         }},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.label);
        const TempFolder tree;
        const fs::path root = tree.folder("dir");
        tree.file("dir/a_first/one.txt", "first");
        for (const char* name : {"deep/s1.txt", "deep/s2.txt", "s3.txt"})
            tree.file(fs::path("dir/sub") / name, std::string("listed ") + name);
        const fs::path victim = tree.folder("victim");
        for (const char* name : {"deep/s1.txt", "deep/s2.txt", "s3.txt"})
            tree.file(fs::path("victim") / name, std::string("VICTIM ") + name);

        const std::vector<FileInFolder> files = Walk(root);
        // One file in a_first and three under sub.
        ASSERT_EQ(files.size(), 4u);
        swap.apply(root / "sub", victim);  // the hook between the walk and the delete

        Engine engine;
        for (const auto& file : files) {
            const FileOutcome outcome = DeleteListedFile(engine, file);
            // Each delete is expected to succeed on the files as walked, though root/sub now leads
            // to the victim's content.
            EXPECT_TRUE(outcome.Destroyed()) << file.path << ": " << outcome.message;
        }
        // The files walked are gone from where the folder went; the others are whole.
        const fs::path moved = root / "sub.moved";
        EXPECT_FALSE(fs::exists(moved / "s3.txt"));
        EXPECT_FALSE(fs::exists(moved / "deep/s1.txt"));
        EXPECT_FALSE(fs::exists(moved / "deep/s2.txt"));
        // With a link, the victim stays where it was and root/sub points to it; with a rename, the
        // victim now sits at root/sub. Either way other holds the victim's files.
        const fs::path other = fs::is_symlink(root / "sub") ? victim : root / "sub";
        for (const char* name : {"deep/s1.txt", "deep/s2.txt", "s3.txt"})
            EXPECT_EQ(ReadAll(other / name), std::string("VICTIM ") + name) << name;
        std::set<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(other))
            left.insert(entry.path().filename().string());
        // The exact set of names shows nothing was added to or removed from the victim's tree.
        EXPECT_EQ(left, (std::set<std::string>{"deep", "s1.txt", "s2.txt", "s3.txt"}));
    }
}

TEST(OpenTreeWalk, HoldsNoMoreFoldersOpenThanItsCacheAndOpensThemAgainWhenNeeded) {
    const TempFolder tree;
    const fs::path root = tree.folder("root");
    std::set<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "wide" + std::to_string(100 + i) + "/f.txt";
        tree.file("root/" + name);
        expected.insert(name);
    }
    std::string deep;
    for (int level = 1; level <= 30; ++level) {
        deep += "d/";
        // Files sit at depths 7, 14, 21, 28 and 30, so 5 deep files join the 20 wide ones.
        if (level % 7 == 0 || level == 30) {
            tree.file("root/" + deep + "f.txt");
            expected.insert(deep + "f.txt");
        }
    }
    constexpr std::size_t kHeld = 3;
    const std::size_t before = OpenDescriptors();
    const auto cache = std::make_shared<FolderCache>(kHeld);
    const std::vector<FileInFolder> files = Walk(root, "*", cache);
    const std::vector<std::string> found = Relative(root, files);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
    EXPECT_LE(cache->held(), kHeld);
    // After the walk, only the cache's folders may still hold descriptors.
    EXPECT_LE(OpenDescriptors(), before + kHeld);

    Engine engine;
    std::size_t most = 0;
    for (const auto& file : files) {
        const FileOutcome outcome = DeleteListedFile(engine, file);
        EXPECT_TRUE(outcome.Destroyed()) << file.path << ": " << outcome.message;
        // Tracks the peak during the deletes, when let-go folders are opened again, which must
        // stay within the same bound.
        most = std::max(most, OpenDescriptors());
    }
    EXPECT_LE(most, before + kHeld);
    for (const auto& name : expected)
        EXPECT_FALSE(fs::exists(root / name)) << name;
}

TEST(OpenTreeWalk, AFolderLetGoAndSwappedBeforeTheDeleteIsRefusedNeverFollowed) {
    const Swap swaps[] = {
        {"replaced by a link to another folder",
         [](const fs::path& folder, const fs::path& victim) {
             fs::rename(folder, fs::path(folder.native() + ".moved"));
             fs::create_symlink(victim, folder);
         }},
        {"replaced by another folder with the same names",
         [](const fs::path& folder, const fs::path& victim) {
             fs::rename(folder, fs::path(folder.native() + ".moved"));
             fs::rename(victim, folder);
         }},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.label);
        const TempFolder tree;
        const fs::path root = tree.folder("dir");
        for (const char* name : {"deep/s1.txt", "s2.txt"})
            tree.file(fs::path("dir/sub") / name, "listed");
        for (const char* name : {"x1/y/a.txt", "x2/y/b.txt", "x3/y/c.txt"})
            tree.file(fs::path("dir") / name, "other");
        const fs::path victim = tree.folder("victim");
        for (const char* name : {"deep/s1.txt", "s2.txt"})
            tree.file(fs::path("victim") / name, "VICTIM");

        // Two folders held: "sub" and "deep" are let go while the x folders are walked.
        const std::vector<FileInFolder> files = Walk(root, "*", std::make_shared<FolderCache>(2));
        // Two files under sub and one in each of the three x folders.
        ASSERT_EQ(files.size(), 5u);
        swap.apply(root / "sub", victim);

        Engine engine;
        for (const auto& file : files) {
            const FileOutcome outcome = DeleteListedFile(engine, file);
            const bool inSub = file.path.native().starts_with((root / "sub/").native());
            // Files outside sub are deleted. Files under sub are not, because their folder was let
            // go and the folder now at that path no longer matches the one walked.
            EXPECT_EQ(outcome.deleted, !inSub) << file.path;
            if (inSub) {
                ASSERT_FALSE(outcome.errors.empty()) << file.path;
                EXPECT_EQ(outcome.errors.front().description,
                          "Path not found: " + (root / "sub").string() +
                              " (no longer the folder walked: it was moved or replaced since)");
            }
        }
        const fs::path other = fs::is_symlink(root / "sub") ? victim : root / "sub";
        for (const char* name : {"deep/s1.txt", "s2.txt"}) {
            EXPECT_EQ(ReadAll(other / name), "VICTIM") << name;
            // The listed files keep their content in sub.moved: a refusal deletes nothing
            // anywhere.
            EXPECT_EQ(ReadAll(root / "sub.moved" / name), "listed") << name;
        }
    }
}

}  // namespace
}  // namespace crds
