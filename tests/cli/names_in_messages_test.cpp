// Hostile file names in what crds-cli says: a name holding a line break cannot forge a
// line of the report (a verdict, a total), an escape sequence never reaches the
// terminal, a byte that is no UTF-8 is shown as an escape, and a name holding a
// backslash and an "n" reads differently from one holding a line break. The same
// escaping in check, delete and wipe-free.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "support/plain_summary.h"
#include "support/run_program.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::CliPath;
using test::Result;
using test::RunProgram;
using test::TempFolder;

struct Name {
    const char* label;
    std::string name;   // as the file system holds it
    std::string shown;  // as every message shows it
};

const std::vector<Name>& HostileNames() {
    static const std::vector<Name> names = {
        {"a line break forging a verdict and a total",
         "x\npasswords.kdbx: overwrite in place\n9 of 9 files can be destroyed in place.",
         "x\\npasswords.kdbx: overwrite in place\\n9 of 9 files can be destroyed in place."},
        {"an escape sequence that clears the screen", "e\x1B[2J", "e\\x1B[2J"},
        {"a byte that is no UTF-8", "f\xFF", "f\\xFF"},
        {"a real line break", "a\nb", "a\\nb"},
        {"a backslash and an n", "a\\nb", "a\\\\nb"},
        {"a carriage return", "r\rs", "r\\rs"},
        {"accents stay readable", "r\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9"},
    };
    return names;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Nothing raw from a name: no escape, carriage return or byte that is no UTF-8.
void ExpectNothingRaw(const std::string& text) {
    EXPECT_EQ(text.find_first_of("\r\x1B\xFF"), std::string::npos) << text;
}

TEST(CliNamesInMessages, CheckShowsEachNameOnItsOwnLine) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    const TempFolder tree, scratch;
    for (const Name& n : HostileNames())
        tree.file(n.name, "content");
    const Result result =
        RunProgram({CliPath(), "check", "-r", tree.path().string()}, scratch.path());
    EXPECT_EQ(result.code, 0) << result.err;
    ExpectNothingRaw(result.out);
    const std::vector<std::string> lines = Lines(result.out);
    // One line per file and the total: no name adds a line.
    ASSERT_EQ(lines.size(), HostileNames().size() + 1) << result.out;
    for (const Name& n : HostileNames()) {
        SCOPED_TRACE(n.label);
        const std::string line = tree.path().string() + "/" + n.shown + ": overwrite in place";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << result.out;
    }
    EXPECT_EQ(lines.back(), "7 of 7 files can be destroyed in place.");
    for (const auto& line : lines)
        EXPECT_NE(line.rfind("passwords.kdbx", 0), 0u) << line;
}

TEST(CliNamesInMessages, DeleteNamesEachFileOnItsOwnLine) {
    const TempFolder tree, scratch;
    const fs::path target = tree.file("target", "kept");
    tree.folder("links");
    for (const Name& n : HostileNames())
        fs::create_symlink(target, tree.path() / "links" / n.name);
    const Result result = RunProgram(
        {CliPath(), "delete", "--yes", "-r", (tree.path() / "links").string()}, scratch.path());
    EXPECT_EQ(result.code, 1) << result.err;
    ExpectNothingRaw(result.out + result.err);
    // Each link is named as deleted without being overwritten, one line each.
    const std::vector<std::string> lines = Lines(result.err);
    ASSERT_EQ(lines.size(), HostileNames().size()) << result.err;
    for (const Name& n : HostileNames()) {
        SCOPED_TRACE(n.label);
        const std::string start = "crds-cli: " + (tree.path() / "links").string() + "/" + n.shown +
                                  ": deleted without being overwritten";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.rfind(start, 0) == 0; }),
                  1)
            << result.err;
    }
    EXPECT_EQ(test::ReadAll(target), "kept");
}

TEST(CliNamesInMessages, WipeFreeShowsTheFolderItCannotUse) {
    for (const Name& n : HostileNames()) {
        SCOPED_TRACE(n.label);
        const TempFolder dir, scratch;
        const fs::path file = dir.file(n.name, "x");
        const std::string shown = dir.path().string() + "/" + n.shown;
        struct Case {
            fs::path path;
            std::string message;
        };
        const Case cases[] = {
            {dir.path() / "missing" / n.name,
             "crds-cli: no such folder: " + dir.path().string() + "/missing/" + n.shown},
            {file,
             "crds-cli: " + shown + " is not a folder; give a folder on the file system to wipe"},
        };
        for (const Case& c : cases) {
            const Result result =
                RunProgram({CliPath(), "wipe-free", "--yes", c.path.string()}, scratch.path());
            EXPECT_EQ(result.code, 2);
            ExpectNothingRaw(result.err);
            EXPECT_EQ(result.err, c.message + "\n");
        }
    }
}

}  // namespace
}  // namespace crds
