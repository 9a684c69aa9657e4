#pragma once
// Runs an action in a child process, for faults that must not reach the test itself:
// a lower user ("nobody", for permission checks that root would pass), a file size
// limit (RLIMIT_FSIZE with SIGXFSZ ignored, so a write that passes it fails with EFBIG
// half way instead of killing the process). The child's text comes back through a pipe;
// a child that fails to set up, crashes or overruns its time gives nullopt.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace crds::test {

inline constexpr uid_t kNobody = 65534;

struct ChildLimits {
    bool asNobody = false;                     // needs root; drops to "nobody" first
    std::optional<std::uint64_t> maxFileSize;  // RLIMIT_FSIZE in bytes
    std::chrono::seconds timeout{20};
};

inline std::optional<std::string> RunInChildProcess(const ChildLimits& limits,
                                                    const std::function<std::string()>& action) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        if (limits.asNobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        if (limits.maxFileSize) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*limits.maxFileSize, *limits.maxFileSize};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(3);
        }
        const std::string text = action();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(pipeFds[1], text.data() + done, text.size() - done);
            if (n <= 0)
                ::_exit(4);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // Read as the child writes, so that a long answer never blocks it on a full pipe,
    // and give up at the deadline, so that a child stuck in a call cannot hang the test.
    const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
    std::string text;
    char buffer[4096];
    bool timedOut = false;
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) {
            timedOut = true;
            break;
        }
        pollfd readable{pipeFds[0], POLLIN, 0};
        if (::poll(&readable, 1, 10) <= 0)
            continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;  // the child closed its end: it has finished
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (timedOut)
        ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    if (timedOut)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

}  // namespace crds::test
