/*
 * Runs a test's action in a forked child under the limits a ChildLimits asks for, and hands back
 * the text the child writes into a pipe. The parent reads while the child writes, kills it at the
 * deadline, and gives a result only for a clean exit with status 0. RunUnprivileged gives the
 * folder tree to "nobody" before reusing RunInChildProcess.
 */
#include "common/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

namespace crds::test {

namespace {

// Soft and hard limits are set to the same value, so the child cannot raise its limit back.
bool SetLimit(int resource, std::uint64_t value) {
    const rlimit limit{value, value};
    return ::setrlimit(resource, &limit) == 0;
}

}  // namespace

std::optional<std::string> RunInChildProcess(const ChildLimits& limits,
                                             const std::function<std::string()>& action) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        // The group is dropped before the user, because once the user is "nobody" the process can
        // no longer change its group.
        if (limits.asNobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        if (limits.maxFileSize) {
            ::signal(SIGXFSZ, SIG_IGN);
            if (!SetLimit(RLIMIT_FSIZE, *limits.maxFileSize))
                ::_exit(3);
        }
        if (limits.addressSpace && !SetLimit(RLIMIT_AS, *limits.addressSpace))
            ::_exit(3);
        if (limits.openFiles && !SetLimit(RLIMIT_NOFILE, *limits.openFiles))
            ::_exit(3);
        const std::string text = action();
        // This loop handles partial writes, and exit code 4 marks a failed write to the pipe; the
        // parent turns any nonzero exit into nullopt.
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
        // The 10 ms poll timeout means the deadline is checked again even while the child writes
        // nothing.
        if (::poll(&readable, 1, 10) <= 0)
            continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;  // the child closed its end: it has finished
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    // The kill comes before waitpid, which would otherwise block forever on a stuck child.
    if (timedOut)
        ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

std::optional<std::string> RunUnprivileged(const std::filesystem::path& folder,
                                           const std::function<std::string()>& action) {
    // When not root, the action runs in this process, with no limits and no timeout.
    if (::geteuid() != 0)
        return action();
    std::error_code ec;
    // The folder itself is handed over first, since the iterator yields only the entries below it;
    // lchown changes links themselves, not their targets.
    if (::lchown(folder.c_str(), kNobody, kNobody) != 0)
        return std::nullopt;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (::lchown(it->path().c_str(), kNobody, kNobody) != 0)
            return std::nullopt;
    }
    ChildLimits limits;
    limits.asNobody = true;
    return RunInChildProcess(limits, action);
}

}  // namespace crds::test
