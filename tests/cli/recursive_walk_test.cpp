// crds-cli delete -r and check -r on trees with more folders than the process may hold
// open, wide and deep (deeper than PATH_MAX for the delete), under a low open-file
// limit: every file is reached, and a folder the walk had to let go and that was
// replaced before the delete is refused and named, never followed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/temp_folder.h"
#include "support/plain_summary.h"
#include "support/read_until.h"
#include "support/run_program.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::CliPath;
using test::ReadAll;
using test::Result;
using test::RunProgram;
using test::TempFolder;

// Low enough that a few thousand folders are far more than a quarter of it.
constexpr std::uint64_t kOpenFiles = 256;

// `args` run under the open-file limit, soft and hard (so the program cannot raise it).
Result RunLimited(const std::vector<std::string>& args, const fs::path& scratch) {
    test::ChildLimits limits;
    limits.openFiles = kOpenFiles;
    limits.timeout = std::chrono::minutes(15);  // a deadline against hangs, not a timing
    const std::optional<std::string> text = test::RunInChildProcess(limits, [&] {
        const Result result = RunProgram(args, scratch);
        return std::to_string(result.code) + '\n' + result.out + '\0' + result.err;
    });
    Result result;
    if (!text)
        return result;
    const std::size_t line = text->find('\n'), split = text->find('\0');
    result.code = std::stoi(text->substr(0, line));
    result.out = text->substr(line + 1, split - line - 1);
    result.err = text->substr(split + 1);
    return result;
}

// The chain root/d/d/.../d, `depth` folders, made and looked at one folder inside the
// other: its paths may be longer than PATH_MAX. A file "f" in every `every`-th folder
// and in the last.
bool HasFile(int level, int depth, int every) {
    return level % every == 0 || level == depth;
}

void MakeChain(const fs::path& root, int depth, int every) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 1; level <= depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        if (HasFile(level, depth, every)) {
            const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(file, 0);
            ASSERT_EQ(::write(file, "x", 1), 1);
            ::close(file);
        }
    }
    ::close(fd);
}

// How many of the chain's files are left.
int FilesLeftInChain(const fs::path& root, int depth) {
    int left = 0;
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 1; fd >= 0 && level <= depth; ++level) {
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        struct stat st {};
        if (fd >= 0 && ::fstatat(fd, "f", &st, AT_SYMLINK_NOFOLLOW) == 0)
            ++left;
    }
    if (fd >= 0)
        ::close(fd);
    return left;
}

// Takes the chain apart from the top, so that no path gets long: the temporary folder
// can then be removed by path.
void RemoveChain(const fs::path& root) {
    const fs::path top = root / "d", next = top / "d", held = root / "held";
    while (fs::exists(next)) {
        fs::rename(next, held);
        fs::remove_all(top);
        fs::rename(held, top);
    }
    fs::remove_all(top);
}

int FilesLeft(const fs::path& root) {
    int left = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        left += entry.is_regular_file() ? 1 : 0;
    return left;
}

struct Tree {
    const char* label;
    int files;
    std::function<void(const fs::path& root)> make;
    std::function<int(const fs::path& root)> left;
    bool deleteOnly;  // paths beyond PATH_MAX: check looks at files by their paths
};

TEST(CliRecursiveWalk, ReachesEveryFileOfTreesWiderAndDeeperThanTheOpenFileLimit) {
    constexpr int kSiblings = 600, kDepth = 1550, kDeeper = 2550, kEvery = 100;
    const Tree trees[] = {
        {"sibling folders, a file in each", kSiblings,
         [](const fs::path& root) {
             char name[16];
             for (int i = 0; i < kSiblings; ++i) {
                 std::snprintf(name, sizeof name, "s%04d", i);
                 fs::create_directory(root / name);
                 std::FILE* file = std::fopen((root / name / "f").c_str(), "w");
                 ASSERT_NE(file, nullptr);
                 std::fputs("x", file);
                 std::fclose(file);
             }
         },
         FilesLeft, false},
        {"a chain of nested folders", kDepth / kEvery + 1,
         [](const fs::path& root) { MakeChain(root, kDepth, kEvery); },
         [](const fs::path& root) { return FilesLeftInChain(root, kDepth); }, false},
        {"a chain deeper than PATH_MAX", kDeeper / kEvery + 1,
         [](const fs::path& root) { MakeChain(root, kDeeper, kEvery); },
         [](const fs::path& root) { return FilesLeftInChain(root, kDeeper); }, true},
    };
    const bool plain = test::PlainSummaryHere();
    for (const Tree& tree : trees) {
        SCOPED_TRACE(tree.label);
        const TempFolder folder, scratch;
        const fs::path root = folder.folder("root");
        tree.make(root);
        ASSERT_EQ(tree.left(root), tree.files);
        const std::string count = std::to_string(tree.files);

        if (!tree.deleteOnly) {
            const Result check =
                RunLimited({CliPath(), "check", "-r", root.string()}, scratch.path());
            EXPECT_EQ(check.err, "");
            const std::string total = " of " + count + " files can be destroyed in place.";
            EXPECT_NE(check.out.find((plain ? count : std::string()) + total), std::string::npos)
                << check.out.substr(check.out.size() -
                                    std::min<std::size_t>(check.out.size(), 400));
            if (plain) {
                EXPECT_EQ(check.code, 0);
            }
        }

        const Result run =
            RunLimited({CliPath(), "delete", "--yes", "-r", root.string()}, scratch.path());
        EXPECT_EQ(run.err.substr(0, 2000), "");
        EXPECT_TRUE(run.out.starts_with(count + " of " + count + " files overwritten and deleted"))
            << run.out;
        if (plain) {
            EXPECT_EQ(run.code, 0);
        }
        EXPECT_EQ(tree.left(root), 0);
        RemoveChain(root);
    }
}

// What the first folder of the tree becomes between the walk and the delete.
struct Swap {
    const char* label;
    std::function<void(const fs::path& folder, const fs::path& victim)> apply;
    int filesLeft;  // under the tree, links not followed
};

TEST(CliRecursiveWalk, AFolderLetGoAndReplacedBeforeTheDeleteIsRefusedAndNamed) {
    // More folders than the walk holds open under the limit: the first one has been let
    // go by the time its file's turn comes, and must be opened again.
    constexpr int kSiblings = 300;
    const Swap swaps[] = {
        {"replaced by a link to another folder",
         [](const fs::path& folder, const fs::path& victim) {
             fs::rename(folder, fs::path(folder.native() + ".moved"));
             fs::create_symlink(victim, folder);
         },
         1},
        {"replaced by another folder with the same names",
         [](const fs::path& folder, const fs::path& victim) {
             fs::rename(folder, fs::path(folder.native() + ".moved"));
             fs::rename(victim, folder);
         },
         2},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.label);
        const TempFolder folder;
        const fs::path root = folder.folder("root");
        char name[16];
        for (int i = 0; i < kSiblings; ++i) {
            std::snprintf(name, sizeof name, "s%04d", i);
            folder.file(fs::path("root") / name / "f", "listed");
        }
        const fs::path victim = folder.file("victim/f", "VICTIM").parent_path();

        std::string cli = CliPath(), command = "delete", recursive = "-r", path = root.string();
        int master = -1;
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const rlimit limit{kOpenFiles, kOpenFiles};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(126);
            char* argv[] = {cli.data(), command.data(), recursive.data(), path.data(), nullptr};
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        // The walk is done once the question is asked.
        const std::string prompt = ReadUntil(master, "[y/N]");
        ASSERT_NE(prompt.find("Delete " + std::to_string(kSiblings) + " files PERMANENTLY?"),
                  std::string::npos)
            << prompt;
        const fs::path first = root / "s0000";
        swap.apply(first, victim);
        ASSERT_EQ(::write(master, "y\n", 2), 2);
        const std::string said = ReadUntil(master, "\x04");  // to the end of output
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(master);

        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
        EXPECT_NE(said.find((first / "f").string() + ": not deleted (Path not found: " +
                            first.string() + " (no longer the folder walked"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find(std::to_string(kSiblings - 1) + " of " + std::to_string(kSiblings) +
                            " files overwritten and deleted"),
                  std::string::npos)
            << said;
        // Whatever now stands at the folder's place is whole, and so is the folder moved.
        EXPECT_EQ(ReadAll(first / "f"), "VICTIM");
        EXPECT_EQ(ReadAll(fs::path(first.native() + ".moved") / "f"), "listed");
        EXPECT_EQ(FilesLeft(root), swap.filesLeft);
    }
}

}  // namespace
}  // namespace crds
