// crds-cli check as a user runs it: one line per file saying what delete would do, a
// total, the exit codes, and proof that nothing was touched.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "files/support/tree_snapshot.h"
#include "support/deep_tree.h"
#include "support/plain_summary.h"
#include "support/run_program.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::CliPath;
using test::Result;
using test::RunProgram;
using test::TempFolder;

// Each case runs check on a freshly built tree. It compares the exit code and the expected stdout
// lines, requires stderr text for usage errors, and requires the tree to be exactly as before. The
// test is skipped where PlainSummaryHere says the plain summary is not in use.
TEST(CliCheck, SaysWhatDeleteWouldDoAndTouchesNothing) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    struct Case {
        const char* label;
        std::vector<std::string> args;  // after "check"; {dir} stands for the tree
        int code;
        std::vector<std::string> lines;  // expected in stdout, {dir} as above
    };
    // As these cases show, exit 0 means every file given can be destroyed in place. Exit 1 comes
    // with a link, a name with other hard links or a missing path. Exit 2 is an argument error,
    // for which no stdout lines are expected.
    const Case cases[] = {
        {"plain files",
         {"{dir}/a.txt", "{dir}/sub/b.md"},
         0,
         {"{dir}/a.txt: overwrite in place", "{dir}/sub/b.md: overwrite in place",
          "2 of 2 files can be destroyed in place."}},
        {"empty file", {"{dir}/empty"}, 0, {"{dir}/empty: empty: nothing to overwrite"}},
        {"symbolic link",
         {"{dir}/a.txt", "{dir}/link"},
         1,
         {"{dir}/link: symbolic link: the link would be removed, its target left as it is",
          "1 of 2 files can be destroyed in place."}},
        {"other hard links",
         {"{dir}/hard"},
         1,
         {"{dir}/hard: other hard links: this name would be removed, the content left as it is",
          "0 of 1 file can be destroyed in place."}},
        {"missing", {"{dir}/none"}, 1, {"{dir}/none: not found"}},
        {"recursive with extension",
         {"-r", "--ext", "md", "{dir}"},
         0,
         {"{dir}/sub/b.md: overwrite in place", "1 of 1 file can be destroyed in place."}},
        {"folder without --recursive", {"{dir}/sub"}, 2, {}},
        {"--ext without --recursive", {"--ext", "md", "{dir}/a.txt"}, 2, {}},
        {"no path", {}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new tree each case, so no case sees what an earlier run did. a.txt holds 3000 bytes,
        // "link" points at a.txt, and "hard" is a second name for "shared".
        const TempFolder tree, scratch;
        tree.file("a.txt", std::string(3000, 'a'));
        tree.file("sub/b.md", "beta");
        tree.file("empty", "");
        fs::create_symlink(tree.path() / "a.txt", tree.path() / "link");
        fs::create_hard_link(tree.file("shared", "shared"), tree.path() / "hard");
        // The snapshot is taken after the tree is built and compared at the end: check must leave
        // every file as it found it, refused runs included.
        const test::TreeSnapshot before = test::SnapshotTree(tree.path());
        // Every "{dir}" becomes the tree's path; the braces are escaped because they are special
        // in a regex.
        const auto expand = [&](const std::string& text) {
            return std::regex_replace(text, std::regex("\\{dir\\}"), tree.path().string());
        };
        std::vector<std::string> args{CliPath(), "check"};
        for (const auto& arg : c.args)
            args.push_back(expand(arg));
        const Result result = RunProgram(args, scratch.path());

        EXPECT_EQ(result.code, c.code) << result.out << result.err;
        // Appending "\n" means the expected text must end a line, not merely appear inside a
        // longer one. The order of the lines is not checked.
        for (const auto& line : c.lines)
            EXPECT_NE(result.out.find(expand(line) + "\n"), std::string::npos)
                << "missing: " << expand(line) << "\nin:\n"
                << result.out;
        // Cases with code 2 list no stdout lines, so stderr is the only place the refusal shows.
        if (c.code == 2) {
            EXPECT_FALSE(result.err.empty());
        }
        EXPECT_EQ(test::SnapshotTree(tree.path()), before);
    }
}

// What follows `start` on the line of `text` that begins with it; nothing when no line
// does.
std::optional<std::string> AfterLineStart(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    // `rfind(start, 0) == 0` holds only when the line begins with `start`, and the first such line
    // wins. For text "x: a\ny: b\n" and start "y: ", this gives "b".
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(start, 0) == 0)
            return line.substr(start.size());
    }
    return std::nullopt;
}

TEST(CliCheck, AgreesWithDeleteFileByFileBeyondThePathLimit) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    // check walks and looks as delete does: inside folders held open, so a tree deeper
    // than any path the system takes is forecast file by file, and delete then does
    // what check said.
    struct Row {
        const char* name;
        const char* verdict;  // what check says, its beginning
        bool destroyed;       // delete overwrites and deletes it (else names it on stderr)
    };
    // Three of these five rows are destroyed (regular.txt, empty, unreadable), which is the total
    // the summary lines below must state.
    const Row rows[] = {
        {"regular.txt", "overwrite in place", true},
        {"empty", "empty: nothing to overwrite", true},
        {"link", "symbolic link: the link would be removed", false},
        {"hard", "other hard links: this name would be removed", false},
        {"unreadable", "overwrite in place", true},  // mode 000: delete grants itself access
    };
    const TempFolder scratch;
    const test::DeepTree tree(scratch.path(), "deep");
    tree.File("regular.txt", std::string(3000, 'r'));
    tree.File("empty", "");
    // The link and the hard link are made relative to the bottom folder's descriptor, so no path
    // as long as the tree is deep is passed to the system.
    ASSERT_EQ(::symlinkat("regular.txt", tree.bottom(), "link"), 0);
    const fs::path outside = scratch.file("outside", "shared content");
    // "hard" gets its first name outside the tree, so deleting the tree removes only a name and
    // leaves the content readable at `outside`.
    ASSERT_EQ(::linkat(AT_FDCWD, outside.c_str(), tree.bottom(), "hard", 0), 0);
    tree.File("unreadable", std::string(3000, 'u'), 0);
    // This guards that the bottom holds exactly the five rows, because the summaries are checked
    // as "of 5".
    ASSERT_EQ(tree.BottomNames().size(), std::size(rows));

    const Result check = RunProgram({fs::absolute(CliPath()).string(), "check", "-r", "deep"},
                                    scratch.path(), "/dev/null", scratch.path());
    // Delete runs after check, because it removes the very names check was asked about.
    const Result deletion =
        RunProgram({fs::absolute(CliPath()).string(), "delete", "--yes", "-r", "deep"},
                   scratch.path(), "/dev/null", scratch.path());
    std::size_t destroyable = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = tree.BottomPath() + "/" + row.name;
        // The rest of check's line for this file, found by its full path and ": ".
        const std::optional<std::string> forecast = AfterLineStart(check.out, path + ": ");
        ASSERT_TRUE(forecast.has_value()) << check.out.substr(0, 300) << check.err.substr(0, 300);
        EXPECT_EQ(forecast->rfind(row.verdict, 0), 0u) << *forecast;
        // Delete names on stderr each file it could not destroy, with this prefix; no such line
        // means the row was destroyed.
        const std::optional<std::string> shortfall =
            AfterLineStart(deletion.err, "crds-cli: " + path + ": ");
        EXPECT_EQ(!shortfall.has_value(), row.destroyed) << shortfall.value_or("");
        destroyable += row.destroyed ? 1 : 0;
    }
    // Both runs exit 1 because the link and the hard link cannot be destroyed in place.
    EXPECT_EQ(check.code, 1) << check.err;
    EXPECT_NE(
        check.out.find(std::to_string(destroyable) + " of 5 files can be destroyed in place.\n"),
        std::string::npos);
    EXPECT_EQ(deletion.code, 1) << deletion.err;
    EXPECT_NE(
        deletion.out.find(std::to_string(destroyable) + " of 5 files overwritten and deleted"),
        std::string::npos)
        << deletion.out;
    // Every name went; the content of the file with a name outside the tree stayed.
    EXPECT_TRUE(tree.BottomNames().empty());
    EXPECT_EQ(test::ReadAll(outside), "shared content");
}

TEST(CliCheck, ExtensionIgnoresCaseAndALinkToAFolderIsRefused) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    struct Case {
        const char* label;
        std::vector<std::string> args;  // after the program; run in the folder above "tree"
        int code;
        std::string out;  // the whole of stdout ("" with code 2)
        std::string err;  // the whole of stderr
    };
    const std::string refused =
        "crds-cli: L is a symbolic link to a folder; give the folder itself\n";
    // The tree holds a.txt, B.TXT, c.Txt, .txt, d.md and sub/e.TxT. ".txt" is only the extension,
    // so it is left out and 4 files match "txt" in any case. The expected output is in byte order,
    // so B.TXT comes before a.txt.
    const Case cases[] = {
        {"--ext takes any case, and no name that is only the extension",
         {"check", "-r", "--ext", "txt", "tree"},
         0,
         "tree/B.TXT: overwrite in place\ntree/a.txt: overwrite in place\n"
         "tree/c.Txt: overwrite in place\ntree/sub/e.TxT: overwrite in place\n"
         "4 of 4 files can be destroyed in place.\n",
         ""},
        {"--ext with its dot, in capitals",
         {"check", "-r", "--ext", ".MD", "tree"},
         0,
         "tree/d.md: overwrite in place\n1 of 1 file can be destroyed in place.\n",
         ""},
        {"a link to a folder with --recursive", {"check", "-r", "L"}, 2, "", refused},
        {"the same with a slash", {"check", "-r", "L/"}, 2, "", refused},
        {"with a slash, without --recursive", {"check", "L/"}, 2, "", refused},
        {"delete refuses it alike", {"delete", "--yes", "-r", "L/"}, 2, "", refused},
        {"the link alone is a file",
         {"check", "L"},
         1,
         "L: symbolic link: the link would be removed, its target left as it is\n"
         "0 of 1 file can be destroyed in place.\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder top, scratch;
        for (const char* name : {"a.txt", "B.TXT", "c.Txt", ".txt", "d.md", "sub/e.TxT"})
            top.file(fs::path("tree") / name, "content");
        // L's target "tree/sub" is relative, so it resolves inside `top`, next to tree.
        fs::create_directory_symlink("tree/sub", top.path() / "L");
        const test::TreeSnapshot before = test::SnapshotTree(top.path());
        std::vector<std::string> args{fs::absolute(CliPath()).string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The run is in `top`, so the relative "tree" and "L" name the files made there.
        const Result result = RunProgram(args, scratch.path(), "/dev/null", top.path());
        // Here stdout and stderr are compared whole, so any extra line fails.
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(test::SnapshotTree(top.path()), before);
    }
}

}  // namespace
}  // namespace crds
