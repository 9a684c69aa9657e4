// crds-cli delete as a user runs it: exit codes, the refusal without --yes, the
// confirmation on a terminal, and the folder flushes around the rename and the delete.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "engine/codepage.h"
#include "files/deletion/scrambled_name.h"
#include "support/run_program.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::CliPath;
using test::ReadAll;
using test::Result;
using test::RunProgram;
using test::TempFolder;

TEST(CliDelete, ExitCodes) {
    struct Case {
        const char* label;
        std::vector<std::string> args;  // after "delete"; {dir} stands for the tree
        int code;
        std::vector<std::string> gone, kept;  // relative to the tree
    };
    const Case cases[] = {
        {"all destroyed", {"--yes", "{dir}/a.txt", "{dir}/sub/b.md"}, 0, {"a.txt", "sub/b.md"}, {}},
        {"one missing", {"--yes", "{dir}/a.txt", "{dir}/none"}, 1, {"a.txt"}, {"sub/b.md"}},
        {"no path", {"--yes"}, 2, {}, {"a.txt"}},
        {"--ext without --recursive", {"--yes", "--ext", "md", "{dir}/a.txt"}, 2, {}, {"a.txt"}},
        {"folder without --recursive", {"--yes", "{dir}/a.txt", "{dir}/sub"}, 2, {}, {"a.txt"}},
        {"recursive with extension",
         {"--yes", "-r", "--ext", "md", "{dir}/"},
         0,
         {"sub/b.md"},
         {"a.txt"}},
        {"no --yes, stdin not a terminal", {"{dir}/a.txt"}, 2, {}, {"a.txt"}},
        {"a file named twice is one file, deleted once",
         {"--yes", "{dir}/a.txt", "{dir}//./a.txt", "-r", "{dir}"},
         0,
         {"a.txt", "sub/b.md"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder tree, scratch;
        tree.file("a.txt", "alpha");
        tree.file("sub/b.md", "beta");
        std::vector<std::string> args{CliPath(), "delete"};
        for (const auto& arg : c.args)
            args.push_back(std::regex_replace(arg, std::regex("\\{dir\\}"), tree.path().string()));
        const Result result = RunProgram(args, scratch.path());
        EXPECT_EQ(result.code, c.code) << result.err;
        for (const auto& name : c.gone)
            EXPECT_FALSE(fs::exists(tree.path() / name)) << name;
        for (const auto& name : c.kept)
            EXPECT_TRUE(fs::exists(tree.path() / name)) << name;
        if (c.code == 1) {
            EXPECT_NE(result.err.find((tree.path() / "none").string()), std::string::npos);
        }
        if (c.code == 0) {
            EXPECT_EQ(result.err, "");
            EXPECT_TRUE(result.out.starts_with(std::to_string(c.gone.size()) + " of " +
                                               std::to_string(c.gone.size())))
                << result.out;
        }
        // Nothing but the listed files ever disappears: no scrambled name is left behind.
        for (const auto& entry : fs::recursive_directory_iterator(tree.path()))
            EXPECT_TRUE(entry.path().filename() == "sub" || entry.path().filename() == "a.txt" ||
                        entry.path().filename() == "b.md")
                << entry.path();
    }
}

// Reads from the terminal's master side until `text` shows or the child closes it.
std::string ReadUntil(int master, const std::string& text) {
    std::string seen;
    char buffer[256];
    while (seen.find(text) == std::string::npos) {
        const ssize_t n = ::read(master, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen;
}

TEST(CliDelete, AsksOnATerminal) {
    struct Case {
        const char* answer;
        int code;
        bool gone;
    };
    for (const Case& c : {Case{"n\n", 1, false}, Case{"\n", 1, false}, Case{"y\n", 0, true}}) {
        SCOPED_TRACE(c.answer);
        const TempFolder tree;
        const fs::path file = tree.file("a.txt", "alpha");
        std::string cli = CliPath(), command = "delete", path = file.string();
        int master = -1;
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char* argv[] = {cli.data(), command.data(), path.data(), nullptr};
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        const std::string prompt = ReadUntil(master, "[y/N]");
        EXPECT_NE(prompt.find("Delete 1 file PERMANENTLY?"), std::string::npos) << prompt;
        ASSERT_EQ(::write(master, c.answer, std::strlen(c.answer)),
                  static_cast<ssize_t>(std::strlen(c.answer)));
        ReadUntil(master, "\x04");  // to the end of output
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(master);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code);
        EXPECT_EQ(!fs::exists(file), c.gone);
    }
}

TEST(CliDelete, FlushesTheFolderAfterRenameAndDelete) {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed or may not trace here";
    const TempFolder tree, scratch;
    const fs::path file = tree.file("a.txt", std::string(5000, 'a'));
    const fs::path trace = scratch.path() / "trace";
    // LeakSanitizer cannot run under ptrace: a sanitized build traces without it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS",
           ((asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
    const Result result =
        RunProgram({"strace", "-f", "-y", "-qq", "-e",
                    "trace=renameat2,rename,link,"
                    "unlink,fsync,fdatasync",
                    "-o", trace.string(), CliPath(), "delete", "--yes", file.string()},
                   scratch.path());
    ASSERT_EQ(result.code, 0) << result.err;

    // The calls that matter, in order, as single letters: R rename, F folder flush,
    // D data flush, U unlink.
    const std::string folder = tree.path().string();
    const std::string scrambled = (tree.path() / Utf16ToUtf8(ScrambledName(u"a.txt"))).string();
    std::string order;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find("rename") != std::string::npos && line.find(scrambled) != std::string::npos)
            order += 'R';
        else if (line.find("fsync(") != std::string::npos &&
                 line.find("<" + folder + ">") != std::string::npos)
            order += 'F';
        else if (line.find("fdatasync(") != std::string::npos)
            order += 'D';
        else if (line.find("unlink(") != std::string::npos &&
                 line.find(scrambled) != std::string::npos)
            order += 'U';
    }
    // The content flushes belong to the engine; the folder flushes frame them.
    EXPECT_TRUE(std::regex_match(order, std::regex("RFD+UF"))) << order;
}

}  // namespace
}  // namespace crds
