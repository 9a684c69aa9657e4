// crds-cli check as a user runs it: one line per file saying what delete would do, a
// total, the exit codes, and proof that nothing was touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "files/support/tree_snapshot.h"
#include "support/plain_summary.h"
#include "support/run_program.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::CliPath;
using test::Result;
using test::RunProgram;
using test::TempFolder;

TEST(CliCheck, SaysWhatDeleteWouldDoAndTouchesNothing) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    struct Case {
        const char* label;
        std::vector<std::string> args;  // after "check"; {dir} stands for the tree
        int code;
        std::vector<std::string> lines;  // expected in stdout, {dir} as above
    };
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
        const TempFolder tree, scratch;
        tree.file("a.txt", std::string(3000, 'a'));
        tree.file("sub/b.md", "beta");
        tree.file("empty", "");
        fs::create_symlink(tree.path() / "a.txt", tree.path() / "link");
        fs::create_hard_link(tree.file("shared", "shared"), tree.path() / "hard");
        const test::TreeSnapshot before = test::SnapshotTree(tree.path());
        const auto expand = [&](const std::string& text) {
            return std::regex_replace(text, std::regex("\\{dir\\}"), tree.path().string());
        };
        std::vector<std::string> args{CliPath(), "check"};
        for (const auto& arg : c.args)
            args.push_back(expand(arg));
        const Result result = RunProgram(args, scratch.path());

        EXPECT_EQ(result.code, c.code) << result.out << result.err;
        for (const auto& line : c.lines)
            EXPECT_NE(result.out.find(expand(line) + "\n"), std::string::npos)
                << "missing: " << expand(line) << "\nin:\n"
                << result.out;
        if (c.code == 2) {
            EXPECT_FALSE(result.err.empty());
        }
        EXPECT_EQ(test::SnapshotTree(tree.path()), before);
    }
}

}  // namespace
}  // namespace crds
