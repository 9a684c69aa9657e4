/*
 * Tests the folder walk: CollectSubfolders grows a list of folder paths breadth-first,
 * CollectTreeFiles lists a tree's files folder by folder in that list's order, and ListFolderFiles
 * gives the bare names of one folder's files. Results are compared as exact strings built from the
 * root, so spelling is part of what is checked: folders end in "/", files are "root/relative". A
 * pump passed to a walk is called at fixed points; tests count those calls and use them to remove
 * a folder in the middle of a walk. A report callback receives each unreadable folder, which is
 * then skipped instead of raising.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/child_process.h"
#include "common/temp_folder.h"
#include "files/walk/collect_subfolders.h"
#include "files/walk/collect_tree_files.h"
#include "files/walk/list_folder_files.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Native strings make EXPECT_EQ compare exact bytes and print readable lists when a check fails.
std::vector<std::string> Texts(const std::vector<fs::path>& paths) {
    std::vector<std::string> texts;
    for (const auto& path : paths)
        texts.push_back(path.native());
    return texts;
}

// Paths relative to `root`, spelt as the walk builds them.
std::vector<std::string> Under(const fs::path& root, std::vector<std::string> relative) {
    // Joined as text, not with operator/, so "" gives root + "/" (the root's own entry in a folder
    // list) and "a/" gives root + "/a/", the same spelling the walk uses.
    for (auto& text : relative)
        text = root.native() + "/" + text;
    return relative;
}

// Gathers reports of unreadable folders.
struct Reports {
    // Folder path and error number, in the order the walk reported them.
    std::vector<std::pair<std::string, int>> seen;
    // The callback holds `this`, so the Reports must outlive every walk that is given it.
    FolderError callback() {
        return [this](const fs::path& folder, const RuntimeError& error) {
            seen.emplace_back(folder.native(), static_cast<int>(error.number()));
        };
    }
};

// The tree of the folder-collection example: r.txt, a/x.txt, b/y.txt, a/c/z.txt.
struct ExampleTree : TempFolder {
    // The TempFolder base is built before this member, so folder() can already make the folder
    // here.
    fs::path root = folder("root");
    // Gives the root three visible entries (r.txt, a, b), a two (x.txt, c), b one and c one; the
    // pump counts below rest on these numbers.
    ExampleTree() {
        file("root/r.txt");
        file("root/a/x.txt");
        file("root/b/y.txt");
        file("root/a/c/z.txt");
    }
};

TEST(CollectSubfolders, WalksTheExampleTreeBreadthFirst) {
    ExampleTree tree;
    FolderList folders{tree.root.native() + "/"};
    CollectSubfolders(folders, true);
    // Breadth-first: a/ and b/ both come before a/c/, though a/c/ sorts before b/ by name.
    EXPECT_EQ(Texts(folders), Under(tree.root, {"", "a/", "b/", "a/c/"}));

    // Files follow the folder list, so a/c/z.txt comes last.
    EXPECT_EQ(Texts(CollectTreeFiles(tree.root, "*")),
              Under(tree.root, {"r.txt", "a/x.txt", "b/y.txt", "a/c/z.txt"}));
}

TEST(CollectSubfolders, GroupsEachLevelByParentInTheParentsOrder) {
    TempFolder tmp;
    // Made out of name order: the expected list shows each level sorted within its parent and
    // grouped in the parents' order, so a's e and f come before b's d.
    for (const char* folder : {"r/b/d", "r/a/e/g", "r/a/f", "r/c"})
        tmp.folder(folder);
    const fs::path root = tmp.path() / "r";

    FolderList all{root.native() + "/"};
    CollectSubfolders(all, true);
    EXPECT_EQ(Texts(all), Under(root, {"", "a/", "b/", "c/", "a/e/", "a/f/", "b/d/", "a/e/g/"}));

    // With false, only the folders already in the list are listed. The root adds a/, b/ and c/,
    // and the first a/ adds a/e/ and a/f/. The appended a/ is not listed again, so nothing is
    // added twice, and a/e/g/ is never reached.
    FolderList oneLevel{root.native() + "/", (root / "a").native() + "/"};
    CollectSubfolders(oneLevel, false);
    EXPECT_EQ(Texts(oneLevel), Under(root, {"", "a/", "a/", "b/", "c/", "a/e/", "a/f/"}));
}

TEST(CollectSubfolders, PumpsPerFolderListedEntryReadAndFolderAppended) {
    ExampleTree tree;
    tree.file("root/.hidden-file");  // not returned by the listing: no pump for it
    FolderList folders{tree.root.native() + "/"};
    int pumps = 0;
    CollectSubfolders(folders, true, [&] {
        ++pumps;
        // At no pump does the list hold more than the tree's four folders.
        EXPECT_LE(folders.size(), 4u);
    });
    // 4 folders listed, 7 visible entries read (r.txt a b / x.txt c / y.txt / z.txt),
    // 3 folders appended.
    EXPECT_EQ(pumps, 4 + 7 + 3);
}

// .hidden.txt and a/.profile are listed, but .git and .cache are never entered, so config and blob
// are missing.
TEST(CollectTreeFiles, HiddenFilesAreAddedButHiddenFoldersAreNotEntered) {
    TempFolder tmp;
    const fs::path root = tmp.folder("root");
    tmp.file("root/.hidden.txt");
    tmp.file("root/.git/config");
    tmp.file("root/a/.profile");
    tmp.file("root/a/.cache/blob");

    EXPECT_EQ(Texts(CollectTreeFiles(root, "*")), Under(root, {".hidden.txt", "a/.profile"}));
}

// POSIX names are exact bytes: a '?' in a folder's name is a real character, and a tree
// added and deleted must leave nothing behind in "Why?/".
TEST(CollectTreeFiles, FoldersNamedWithQuestionMarksAreWalked) {
    TempFolder tmp;
    const fs::path root = tmp.folder("root");
    tmp.file("root/top.txt");
    tmp.file("root/Why?/inside.txt");
    tmp.file("root/Why?/?/deeper.txt");
    tmp.file("root/a?b/c.txt");

    // Level by level: the root's file first, then Why? and a?b (in byte order 'W' comes before
    // 'a'), then the level below. A '?' in a folder name is never treated as a wildcard.
    EXPECT_EQ(Texts(CollectTreeFiles(root, "*")),
              Under(root, {"top.txt", "Why?/inside.txt", "a?b/c.txt", "Why?/?/deeper.txt"}));
}

TEST(CollectTreeFiles, SkipsNamesBeginningWithTilde) {
    TempFolder tmp;
    const fs::path root = tmp.folder("root");
    tmp.file("root/~$report.doc");
    tmp.file("root/report.doc");
    // Only a leading tilde counts: ok~.txt is kept, while ~$report.doc and ~lock are skipped.
    tmp.file("root/~dir/ok~.txt");  // a folder named "~..." is entered all the same
    tmp.file("root/~dir/~lock");

    EXPECT_EQ(Texts(CollectTreeFiles(root, "*")), Under(root, {"report.doc", "~dir/ok~.txt"}));
}

TEST(CollectTreeFiles, FiltersByExtension) {
    TempFolder tmp;
    const fs::path root = tmp.folder("root");
    for (const char* name :
         {"A.TXT", "a.txt.bak", "b.txt", "noext", "c.Txt", "d.text", "sub/e.txt", "sub/f.doc"}) {
        tmp.file(fs::path("root") / name);
    }
    struct Case {
        const char* extension;
        std::vector<std::string> files;
    };
    // The extension is matched without regard to case and only after the last dot: a.txt.bak
    // matches "bak" but not "txt", and d.text matches neither. '?' stands for one character and
    // "*" also takes noext. Within a folder, names come in byte order, so A.TXT comes before
    // a.txt.bak.
    const Case cases[] = {
        {"txt", {"A.TXT", "b.txt", "c.Txt", "sub/e.txt"}},
        {"TXT", {"A.TXT", "b.txt", "c.Txt", "sub/e.txt"}},
        {"doc", {"sub/f.doc"}},
        {"bak", {"a.txt.bak"}},
        {"t?t", {"A.TXT", "b.txt", "c.Txt", "sub/e.txt"}},
        {"*",
         {"A.TXT", "a.txt.bak", "b.txt", "c.Txt", "d.text", "noext", "sub/e.txt", "sub/f.doc"}},
        {"xls", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Texts(CollectTreeFiles(root, c.extension)), Under(root, c.files))
            << "extension " << c.extension;
    }
}

TEST(CollectTreeFiles, AnExtensionNeverReachesOutsideTheTree) {
    TempFolder tmp;
    const fs::path root = tmp.folder("tree/root");
    tmp.file("tree/root/inner/x.txt");
    tmp.file("tree/root/y");
    tmp.file("tree/outside.txt");
    tmp.file("tree/sibling/z.txt");
    tmp.file("secret");

    for (const char* extension : {"/", "txt/", "*/", "*/*", "../*", "../outside.txt",
                                  "./../../secret", "*/../../*", "/etc/passwd"}) {
        // Each of these must give an empty result rather than an error or a path outside root.
        EXPECT_TRUE(CollectTreeFiles(root, extension).empty()) << "extension " << extension;
    }
    // Dots and wildcards alone stay names matched inside the folders of the tree.
    for (const char* extension : {"..", "...", "*.*", "?*"}) {
        for (const auto& file : CollectTreeFiles(root, extension)) {
            // rfind with position 0 is a prefix test: every result must begin with root + "/".
            EXPECT_EQ(file.native().rfind(root.native() + "/", 0), 0u)
                << "extension " << extension << " gave " << file;
        }
    }
}

TEST(CollectTreeFiles, NeverFollowsLinksToFoldersButListsLinksToFiles) {
    TempFolder tmp;
    const fs::path root = tmp.folder("root");
    tmp.file("root/a/x.txt");
    tmp.file("outside/secret.txt", "outside");
    // If this link were followed, the walk would never end.
    fs::create_directory_symlink(root, root / "a" / "loop");  // back up the tree
    fs::create_directory_symlink(tmp.path() / "outside", root / "escape");
    fs::create_symlink(tmp.path() / "outside" / "secret.txt", root / "link.txt");
    fs::create_symlink(tmp.path() / "nowhere", root / "dangling.txt");

    FolderList folders{root.native() + "/"};
    CollectSubfolders(folders, true);
    // Neither link to a folder appears in the folder list.
    EXPECT_EQ(Texts(folders), Under(root, {"", "a/"}));
    // link.txt is listed as a file. dangling.txt leads nowhere and is left out.
    EXPECT_EQ(Texts(CollectTreeFiles(root, "*")), Under(root, {"link.txt", "a/x.txt"}));
}

TEST(ListFolderFiles, ListsFilesOnlyInByteOrder) {
    TempFolder tmp;
    const fs::path dir = tmp.folder("dir");
    for (const char* name : {"b.txt", "A.TXT", ".hidden.txt", "a.txt.bak", "noext"}) {
        tmp.file(fs::path("dir") / name);
    }
    const auto readOnly = tmp.file("dir/ro.txt");
    // Read-only still counts as a file and is listed.
    fs::permissions(readOnly, fs::perms::owner_read);
    tmp.folder("dir/folder.txt");
    fs::create_symlink(tmp.file("target.txt"), dir / "link.txt");
    fs::create_directory_symlink(tmp.folder("elsewhere"), dir / "dirlink.txt");
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);

    // Binding a Unix socket leaves a socket entry named sock.txt on disk after the descriptor is
    // closed, so a socket that matches "*.txt" can be checked.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "sock.txt").native();
    // sun_path is a fixed array, and the path with its terminating NUL must fit before the memcpy.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(sock);

    // Bare names, not paths, in byte order. The folder, the link to a folder, the FIFO and the
    // socket are dropped, even though their names match.
    EXPECT_EQ(Texts(ListFolderFiles(dir, "*.txt")),
              (std::vector<std::string>{".hidden.txt", "A.TXT", "b.txt", "link.txt", "ro.txt"}));
    // A trailing "/" on the folder gives the same names, and "*.*" also takes noext, which has no
    // dot.
    EXPECT_EQ(Texts(ListFolderFiles(dir.native() + "/", "*.*")),
              (std::vector<std::string>{".hidden.txt", "A.TXT", "a.txt.bak", "b.txt", "link.txt",
                                        "noext", "ro.txt"}));
    EXPECT_TRUE(ListFolderFiles(dir, "*.xls").empty());
    // An empty folder gives an empty list, not an error.
    EXPECT_TRUE(ListFolderFiles(tmp.folder("empty"), "*.*").empty());
}

TEST(ListFolderFiles, TakesManyFilesInOneFolder) {
    TempFolder tmp;
    const fs::path dir = tmp.folder("many");
    constexpr int kCount = 3000;
    // Made in descending order, so the check depends on sorting and not on creation order. %05d
    // zero-pads, so byte order equals number order: f00000 first, f02999 last.
    for (int i = kCount - 1; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof(name), "f%05d", i);
        tmp.file(fs::path("many") / name);
    }
    const auto names = ListFolderFiles(dir, "*.*");
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(names.front(), "f00000");
    EXPECT_EQ(names.back(), "f02999");
}

TEST(ListFolderFiles, RaisesWhenTheFolderCannotBeRead) {
    TempFolder tmp;
    try {
        ListFolderFiles(tmp.path() / "missing", "*.*");
        FAIL() << "no error raised";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::PathNotFound);
    }
}

// A folder that vanishes in the middle of the walk cannot be read, even by root.
// The pump runs at known points: it removes a folder at the n-th call.
EventPump RemoveAtPump(int n, fs::path folder, int& calls) {
    // calls is captured by reference and must outlive the pump. remove_all takes the folder's
    // whole subtree.
    return [n, folder = std::move(folder), &calls] {
        if (++calls == n)
            fs::remove_all(folder);
    };
}

TEST(CollectTreeFiles, AFolderThatCannotBeReadIsReportedAndSkipped) {
    // Pumps while the folder list is made: root listed (1), a b r.txt (2-4), a listed (5).
    // b vanishes before it is listed: reported, and a/c below a is still walked.
    {
        ExampleTree tree;
        Reports reports;
        int calls = 0;
        const auto files = CollectTreeFiles(
            tree.root, "*", {RemoveAtPump(5, tree.root / "b", calls), reports.callback()});
        // Without b, y.txt is missing, while a/c/z.txt is still collected.
        EXPECT_EQ(Texts(files), Under(tree.root, {"r.txt", "a/x.txt", "a/c/z.txt"}));
        // The report names b without the trailing "/" used in the folder list, and b is reported
        // exactly once.
        EXPECT_EQ(reports.seen,
                  (std::vector<std::pair<std::string, int>>{{(tree.root / "b").native(), 76}}));
    }
    // 14 pumps make the folder list; the 15th comes after the root's files are listed.
    // b vanishes before its files are listed: reported, the rest still collected.
    {
        // 14 matches the 4 + 7 + 3 pumps counted for this tree above.
        ExampleTree tree;
        Reports reports;
        int calls = 0;
        const auto files = CollectTreeFiles(
            tree.root, "*", {RemoveAtPump(15, tree.root / "b", calls), reports.callback()});
        EXPECT_EQ(Texts(files), Under(tree.root, {"r.txt", "a/x.txt", "a/c/z.txt"}));
        EXPECT_EQ(reports.seen,
                  (std::vector<std::pair<std::string, int>>{{(tree.root / "b").native(), 76}}));
    }
}

TEST(CollectTreeFiles, AnUnreadableRootIsReportedOnce) {
    TempFolder tmp;
    Reports reports;
    // With a report, a missing root gives no files and one report carrying the same number as a
    // folder that vanished.
    EXPECT_TRUE(CollectTreeFiles(tmp.path() / "missing", "*", {{}, reports.callback()}).empty());
    EXPECT_EQ(reports.seen,
              (std::vector<std::pair<std::string, int>>{{(tmp.path() / "missing").native(), 76}}));
}

TEST(CollectTreeFiles, AnEmptyRootWalksNothing) {
    Reports reports;
    // The empty path is reported as "" with a report; without one, the same call raises.
    EXPECT_TRUE(CollectTreeFiles(fs::path(), "*", {{}, reports.callback()}).empty());
    EXPECT_EQ(reports.seen, (std::vector<std::pair<std::string, int>>{{"", 76}}));
    EXPECT_THROW(CollectTreeFiles(fs::path(), "*"), RuntimeError);
}

TEST(CollectTreeFiles, ALockedSubfolderIsReportedOnceAndTheRestCollected) {
    ExampleTree tree;
    // With no rights, a cannot be listed. Root ignores these rights, so the walk runs unprivileged
    // below.
    fs::permissions(tree.root / "a", fs::perms::none);
    const auto result = test::RunUnprivileged(tree.path(), [&] {
        Reports reports;
        std::string text;
        for (const auto& file : CollectTreeFiles(tree.root, "*", {{}, reports.callback()})) {
            text += file.native() + "\n";
        }
        for (const auto& [folder, number] : reports.seen) {
            text += "error " + std::to_string(number) + " " + folder + "\n";
        }
        return text;
    });
    // RunUnprivileged gives no value when it cannot drop root's rights.
    if (!result)
        GTEST_SKIP() << "could not give up root's rights, and root reads every folder";
    const auto r = tree.root.native();
    // a/c/z.txt is missing as well, since c is only found by listing a. a is reported once, with a
    // number other than the one a vanished folder gets.
    EXPECT_EQ(*result, r + "/r.txt\n" + r + "/b/y.txt\nerror 70 " + r + "/a\n");
}

TEST(CollectSubfolders, WithoutAReportAnErrorLeavesTheListAsItWas) {
    ExampleTree tree;
    FolderList folders{tree.root.native() + "/"};
    int calls = 0;
    EXPECT_THROW(CollectSubfolders(folders, true, RemoveAtPump(5, tree.root / "b", calls)),
                 RuntimeError);
    // When the error is raised instead of reported, subfolders added before the failure are taken
    // back, leaving only the root.
    EXPECT_EQ(Texts(folders), Under(tree.root, {""}));
}

}  // namespace
}  // namespace crds
