// The folder walk on Windows, on real folders: breadth-first order, hidden and system
// folders neither listed nor entered (their files are, where the folder is visited),
// names outside the ANSI code page walked under their own names, trees deeper than the
// classic path limit, and junctions and symbolic links never followed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "common/windows_files.h"
#include "common/wine.h"
#include "files/walk/collect_subfolders.h"
#include "files/walk/collect_tree_files.h"
#include "files/walk/list_folder_files.h"
#include "platform/file_services.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Paths as UTF-8, relative to `root` where they lie below it, with '/' for '\'.
std::vector<std::string> Relative(const fs::path& root, const std::vector<fs::path>& paths) {
    std::vector<std::string> texts;
    const std::wstring prefix = root.native() + L"\\";
    for (const auto& path : paths) {
        std::wstring text = path.native();
        if (text.rfind(prefix, 0) == 0)
            text.erase(0, prefix.size());
        texts.push_back(fs::path(text).generic_string());
    }
    return texts;
}

std::vector<std::string> Names(const std::vector<fs::path>& names) {
    std::vector<std::string> texts;
    for (const auto& name : names)
        texts.push_back(name.string());
    return texts;
}

TEST(WindowsFolderWalk, WalksTheExampleTreeBreadthFirstWithBackslashes) {
    TempFolder tmp;
    const fs::path root = tmp.folder("root");
    for (const char* file : {"root/r.txt", "root/a/x.txt", "root/b/y.txt", "root/a/c/z.txt"})
        tmp.file(file);

    FolderList folders{root.native() + L"\\"};
    CollectSubfolders(folders, true);
    const std::vector<fs::path> files = CollectTreeFiles(root, "*");

    EXPECT_EQ(Relative(root, folders), (std::vector<std::string>{"", "a/", "b/", "a/c/"}));
    EXPECT_EQ(folders[1].native(), root.native() + L"\\a\\");
    EXPECT_EQ(Relative(root, files),
              (std::vector<std::string>{"r.txt", "a/x.txt", "b/y.txt", "a/c/z.txt"}));
    EXPECT_EQ(files[3].native(), root.native() + L"\\a\\c\\z.txt");
}

TEST(WindowsFolderWalk, LeavesOutHiddenAndSystemFoldersButListsHiddenAndSystemFiles) {
    TempFolder tmp;
    const fs::path root = tmp.folder("root");
    tmp.file("root/plain.txt");
    platform::SetAttributes(tmp.file("root/hidden.txt"), platform::kHidden);
    platform::SetAttributes(tmp.file("root/system.txt"), platform::kSystem | platform::kReadOnly);
    tmp.file("root/~$lock.txt");  // office lock files are never collected
    tmp.file("root/shown/inside.txt");
    const std::pair<const char*, std::uint32_t> hiddenFolders[] = {
        {"hidden", platform::kHidden},
        {"system", platform::kSystem},
        {"both", platform::kHidden | platform::kSystem},
    };
    for (const auto& [name, attributes] : hiddenFolders) {
        tmp.file(fs::path("root") / name / "secret.txt");
        tmp.folder(fs::path("root") / name / "deeper");
        tmp.file(fs::path("root") / name / "deeper" / "secret.txt");
        platform::SetAttributes(root / name, attributes);
    }

    FolderList folders{root.native() + L"\\"};
    CollectSubfolders(folders, true);

    EXPECT_EQ(Relative(root, folders), (std::vector<std::string>{"", "shown/"}));
    EXPECT_EQ(Names(ListFolderFiles(root, "*.*")),
              (std::vector<std::string>{"hidden.txt", "plain.txt", "system.txt", "~$lock.txt"}));
    EXPECT_EQ(
        Relative(root, CollectTreeFiles(root, "txt")),
        (std::vector<std::string>{"hidden.txt", "plain.txt", "system.txt", "shown/inside.txt"}));
}

// The wide listing has every name whole: a folder whose name the ANSI code page cannot
// show is walked like any other, and every path found leads back to its file.
TEST(WindowsFolderWalk, WalksNamesOutsideTheAnsiCodePageUnderTheirOwnNames) {
    TempFolder tmp;
    const fs::path root = tmp.folder("root");
    const std::string folderName = "Документы 文件 \xF0\x9F\x93\x81";
    const std::string fileName = "отчёт 季度.TXT";
    tmp.file(fs::path("root") / Utf8Path(folderName) / Utf8Path(fileName), "inside");
    tmp.file(fs::path("root") / Utf8Path("café.txt"), "beside");

    const std::vector<fs::path> files = CollectTreeFiles(root, "txt");

    EXPECT_EQ(Relative(root, files),
              (std::vector<std::string>{"café.txt", folderName + "/" + fileName}));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(test::ReadWhole(files[0]), "beside");
    EXPECT_EQ(test::ReadWhole(files[1]), "inside");
}

TEST(WindowsFolderWalk, WalksTreesDeeperThanTheClassicPathLimit) {
    TempFolder tmp;
    const fs::path deep = test::DeepFolder(tmp.folder("root"), test::kClassicPathLimit + 100);
    ASSERT_TRUE(test::WriteWhole(deep / "bottom.txt", "bottom"));
    ASSERT_TRUE(test::WriteWhole(tmp.path() / "root" / "top.txt", "top"));

    const std::vector<fs::path> files = CollectTreeFiles(tmp.path() / "root", "*");

    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], tmp.path() / "root" / "top.txt");
    EXPECT_EQ(files[1], deep / "bottom.txt");
    EXPECT_GT(files[1].native().size(), test::kClassicPathLimit);
    EXPECT_EQ(test::ReadWhole(files[1]), "bottom");
}

// A junction inside the tree is neither entered nor listed as a file: its target's files
// are found once, where the target itself lies in the tree, and never through the link.
TEST(WindowsFolderWalk, NeverFollowsAJunction) {
    CRDS_SKIP_UNDER_WINE("Wine cannot make junctions that programs see as such");
    TempFolder tmp;
    const fs::path root = tmp.folder("root");
    tmp.file("root/a/x.txt");
    tmp.file("outside/secret.txt");
    ASSERT_TRUE(test::MakeJunction(root / "to-a", root / "a"));
    ASSERT_TRUE(test::MakeJunction(root / "to-outside", tmp.path() / "outside"));
    ASSERT_TRUE(test::MakeJunction(root / "a" / "loop", root));

    EXPECT_EQ(Relative(root, CollectTreeFiles(root, "*")), (std::vector<std::string>{"a/x.txt"}));
}

TEST(WindowsFolderWalk, ListsAFileSymbolicLinkAsItselfAndNeverEntersAFolderLink) {
    CRDS_SKIP_UNDER_WINE("Wine cannot make symbolic links that programs see as such");
    TempFolder tmp;
    const fs::path root = tmp.folder("root");
    tmp.file("outside/secret.txt");
    const fs::path target = tmp.file("outside/target.txt");
    if (!test::MakeSymbolicLink(root / "file-link.txt", target, false) ||
        !test::MakeSymbolicLink(root / "folder-link", tmp.path() / "outside", true))
        GTEST_SKIP() << "making a symbolic link needs the privilege or developer mode";

    EXPECT_EQ(Relative(root, CollectTreeFiles(root, "*")),
              (std::vector<std::string>{"file-link.txt"}));
}

}  // namespace
}  // namespace crds
