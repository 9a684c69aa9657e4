// crds-cli wipe-free up to the point where it would start filling: bad arguments are
// refused with exit 2 and a clear message, a run without --yes is refused when stdin is
// not a terminal, and on a terminal the question comes after the warning that the disk
// will be full. None of these writes anything. (A real fill is proved on loop images:
// tests/acceptance/wipe_free.sh, never on the machine's own disk.)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "support/read_until.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

std::string CliPath() {
    const char* dir = std::getenv("CRDS_BIN_DIR");
    return (fs::path(dir != nullptr ? dir : "bin") / "crds-cli").string();
}

struct Result {
    int code = -1;
    std::string out, err;
};

// Runs crds-cli with stdin from /dev/null and its output through pipes, under a file
// size limit of zero: should a refusal ever fail, the fill cannot write a byte to the
// machine's own disk (its first write fails, and the wipe ends).
Result RunCli(std::vector<std::string> args) {
    args.insert(args.begin(), CliPath());
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit none{0, 0};
        const int input = ::open("/dev/null", O_RDONLY);
        if (input < 0 || ::setrlimit(RLIMIT_FSIZE, &none) != 0 || ::dup2(input, 0) < 0 ||
            ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0)
            ::_exit(126);
        ::signal(SIGXFSZ, SIG_IGN);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    Result result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    // Until crds-cli closes both pipes, however long a busy machine makes it take.
    for (int open = 2; open > 0;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            ::close(fds[i].fd);
            fds[i].fd = -1;
            --open;
        }
    }
    for (const auto& fd : fds) {
        if (fd.fd >= 0)
            ::close(fd.fd);
    }
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.code = WEXITSTATUS(status);
    return result;
}

TEST(CliWipeFree, RefusesWhatItCannotUseAndWritesNothing) {
    struct Case {
        const char* label;
        std::vector<std::string> args;  // after "wipe-free"; {dir} is the test folder
        const char* message;            // a part of what stderr says
    };
    const Case cases[] = {
        {"no PATH", {"--yes"}, "PATH is required"},
        {"two PATHs", {"--yes", "{dir}", "{dir}"}, "argument was not expected"},
        {"an empty PATH", {"--yes", ""}, "an empty PATH names no folder"},
        {"a missing folder", {"--yes", "{dir}/missing"}, "no such folder: "},
        {"a file", {"--yes", "{dir}/plain.txt"}, "is not a folder"},
        {"no --yes, stdin not a terminal", {"{dir}"}, "refusing to wipe without --yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder dir;
        dir.file("plain.txt", "keep");
        std::vector<std::string> args{"wipe-free"};
        for (std::string arg : c.args) {
            if (const auto at = arg.find("{dir}"); at != std::string::npos)
                arg.replace(at, 5, dir.path().string());
            args.push_back(arg);
        }
        const Result result = RunCli(args);
        EXPECT_EQ(result.code, 2) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<fs::path>{"plain.txt"});
    }
}

TEST(CliWipeFree, OnATerminalWarnsThenAsksAndANoWritesNothing) {
    const TempFolder dir;
    std::string cli = CliPath(), command = "wipe-free", path = dir.path().string();
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit none{0, 0};  // as in RunCli: never a byte on the machine's disk
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0)
            ::_exit(126);
        ::signal(SIGXFSZ, SIG_IGN);
        char* argv[] = {cli.data(), command.data(), path.data(), nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    const std::string prompt = ReadUntil(master, "[y/N]");
    const auto warning = prompt.find("other programs may fail to write meanwhile");
    const auto question = prompt.find("Wipe the free space now? [y/N]");
    EXPECT_NE(prompt.find("This fills the free space of "), std::string::npos) << prompt;
    EXPECT_NE(warning, std::string::npos) << prompt;
    EXPECT_NE(question, std::string::npos) << prompt;
    EXPECT_LT(warning, question);
    ASSERT_EQ(::write(master, "n\n", 2), 2);
    const std::string rest = ReadUntil(master, "\x04");
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_NE(rest.find("nothing written"), std::string::npos) << rest;
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace crds
