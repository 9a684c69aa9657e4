// crds-cli delete -j N: whatever the number of jobs, the same lines on stdout and
// stderr in list order and the same exit code; Ctrl-C lets the files under way finish
// and starts no new one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "support/plain_summary.h"
#include "support/run_program.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempFolder;

// A crds-cli left running, to be interrupted: stdin from /dev/null, stdout and stderr
// kept in `scratch`.
class RunningCli {
public:
    RunningCli(std::vector<std::string> args, const fs::path& scratch) : scratch_(scratch) {
        const std::string out = (scratch / "stdout").string();
        const std::string err = (scratch / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        args.insert(args.begin(), test::CliPath());
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    void Interrupt() const {
        if (!ended_)
            ::kill(pid_, SIGINT);
    }

    // True once it has ended (without waiting).
    bool Ended() {
        if (!ended_ && pid_ >= 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
        return ended_ || pid_ < 0;
    }

    // Waits for the end; the exit code, -1 when it did not exit normally.
    int Wait() {
        if (pid_ < 0)
            return -1;
        if (!ended_ && ::waitpid(pid_, &status_, 0) != pid_)
            return -1;
        ended_ = true;
        out = ReadAll(scratch_ / "stdout");
        err = ReadAll(scratch_ / "stderr");
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    std::string out, err;

private:
    fs::path scratch_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A list that gives every line a report can have: destroyed, missing, empty, a symbolic
// link, a file with a second hard link, big files; and the three names of one file
// spread over the list, which count as one file and must go one after the other for
// the last to be overwritten.
std::vector<std::string> MixedList(const TempFolder& tree) {
    std::vector<std::string> list;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "f" + std::to_string(i);
        fs::path path;
        switch (i % 6) {
            case 1:
                path = tree.path() / (name + ".missing");
                break;
            case 2:
                path = tree.file(name + ".empty", "");
                break;
            case 3:
                path = tree.path() / (name + ".link");
                fs::create_symlink(tree.file(name + ".target", "kept"), path);
                break;
            case 4:
                path = tree.file(name + ".linked", "shared");
                fs::create_hard_link(path, tree.path() / (name + ".other"));
                break;
            case 5:
                path = tree.file(name + ".big", std::string(std::size_t{2} << 20, 'b'));
                break;
            default:
                path = tree.file(name + ".txt", "content " + name);
                break;
        }
        list.push_back(path.string());
    }
    const fs::path first = tree.file("g.first", std::string(std::size_t{1} << 20, 'g'));
    fs::create_hard_link(first, tree.path() / "g.second");
    fs::create_hard_link(first, tree.path() / "g.third");
    list.insert(list.begin() + 20, (tree.path() / "g.third").string());
    list.insert(list.begin() + 11, (tree.path() / "g.second").string());
    list.insert(list.begin() + 2, first.string());
    return list;
}

TEST(CliDeleteJobs, SameReportWhateverTheNumberOfJobs) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    std::string expectedOut, expectedErr;
    int expectedCode = -1;
    for (const char* jobs : {"1", "2", "5", "64"}) {
        SCOPED_TRACE(jobs);
        const TempFolder tree, scratch;
        std::vector<std::string> args = {test::CliPath(), "delete", "--yes", "-j", jobs};
        for (const auto& path : MixedList(tree))
            args.push_back(path);
        const test::Result result = test::RunProgram(args, scratch.path());
        const int code = result.code;
        const std::string out = Replace(result.out, tree.path().string(), "DIR");
        const std::string err = Replace(result.err, tree.path().string(), "DIR");
        if (expectedCode < 0) {
            expectedCode = code;
            expectedOut = out;
            expectedErr = err;
            ASSERT_EQ(code, 1);
            EXPECT_EQ(out,
                      "13 of 25 files overwritten and deleted, 8 deleted without being "
                      "overwritten, 4 not deleted.\n");
            EXPECT_EQ(err.find("DIR/g."), std::string::npos) << "the group was destroyed";
            // One line per file that was not destroyed, in list order.
            std::size_t last = 0;
            for (int i : {1, 3, 4, 7, 9, 10, 13, 15, 16, 19, 21, 22}) {
                const std::size_t at = err.find("DIR/f" + std::to_string(i) + ".");
                ASSERT_NE(at, std::string::npos) << i << "\n" << err;
                EXPECT_GT(at, last) << i;
                last = at;
            }
            continue;
        }
        EXPECT_EQ(code, expectedCode);
        EXPECT_EQ(out, expectedOut);
        EXPECT_EQ(err, expectedErr);
    }
}

// The files that the signal names, "crds-cli: finishing A, B…"; empty when it named none.
std::vector<std::string> NamedAsFinishing(const std::string& err) {
    const std::string lead = "crds-cli: finishing ", ellipsis = "\xE2\x80\xA6";
    std::vector<std::string> names;
    const std::size_t at = err.find(lead);
    if (at == std::string::npos)
        return names;
    const std::string list =
        err.substr(at + lead.size(), err.find(ellipsis, at) - at - lead.size());
    for (std::size_t from = 0; from <= list.size();) {
        const std::size_t comma = std::min(list.find(", ", from), list.size());
        names.push_back(list.substr(from, comma - from));
        from = comma + 2;
    }
    return names;
}

TEST(CliDeleteJobs, InterruptFinishesTheFilesUnderWayAndStartsNoOther) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    constexpr std::size_t kFiles = 32, kJobs = 2;
    const auto sizeOf = [](std::size_t i) { return i < 2 ? std::size_t{24} << 20 : 4096; };
    // Which files are under way when the interrupt comes depends on how busy the machine
    // is; what is checked holds whichever they are. A run that had started every file
    // before the interrupt came, or where it came while no file was at hand, proves less:
    // it is checked too, and run again on a fresh list.
    for (int attempt = 1;; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const TempFolder tree, scratch;
        // Two big files first keep both jobs busy for a while.
        std::vector<fs::path> list;
        std::set<std::string> names;
        for (std::size_t i = 0; i < kFiles; ++i) {
            const std::string name = "f" + std::to_string(100 + i);
            list.push_back(
                tree.file(name, std::string(sizeOf(i), static_cast<char>('a' + i % 26))));
            names.insert(name);
        }
        std::vector<std::string> args = {"delete", "--yes", "-j", std::to_string(kJobs)};
        for (const auto& path : list)
            args.push_back(path.string());
        RunningCli cli(args, scratch.path());
        // Interrupt once a file has its scrambled name: the run is under way.
        bool renamed = false;
        while (!renamed && !cli.Ended()) {
            for (const auto& entry : fs::directory_iterator(tree.path()))
                renamed = renamed || names.count(entry.path().filename().string()) == 0;
            if (!renamed)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        cli.Interrupt();
        const int code = cli.Wait();

        // The files started are the first ones of the list, each destroyed; the others
        // are untouched; nothing is left half done under a scrambled name.
        std::size_t started = 0;
        while (started < kFiles && !fs::exists(list[started]))
            ++started;
        for (std::size_t i = started; i < kFiles; ++i) {
            EXPECT_TRUE(fs::exists(list[i])) << i;
            EXPECT_EQ(fs::file_size(list[i]), sizeOf(i)) << i;
        }
        for (const auto& entry : fs::directory_iterator(tree.path()))
            EXPECT_EQ(names.count(entry.path().filename().string()), 1u) << entry.path();
        // The signal named the files then under way, one per job at most; each went its
        // whole way (it is among the files destroyed).
        const std::vector<std::string> named = NamedAsFinishing(cli.err);
        EXPECT_LE(named.size(), kJobs) << cli.err;
        for (const std::string& name : named) {
            const auto at = std::find(list.begin(), list.end(), fs::path(name));
            ASSERT_NE(at, list.end()) << name << "\n" << cli.err;
            EXPECT_LT(static_cast<std::size_t>(at - list.begin()), started) << name;
        }
        if (started < kFiles) {
            EXPECT_EQ(code, 1) << cli.err;
            EXPECT_EQ(cli.out, std::to_string(started) + " of 32 files overwritten and deleted, " +
                                   std::to_string(kFiles - started) +
                                   " not started (interrupted).\n");
            if (!named.empty())
                break;
        }
        // Every file had started before the interrupt came, or it came between files.
        ASSERT_LT(attempt, 10) << "the interrupt never came while files were under way and "
                                  "others not yet started";
    }
}

}  // namespace
}  // namespace crds
