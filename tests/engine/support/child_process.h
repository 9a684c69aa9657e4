#pragma once
// Runs an action in a child process (with a time limit, optionally as an unprivileged
// user or under a memory limit), for what must not happen to the test itself. POSIX.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace crds::test {

struct ChildOptions {
    bool asNobody = false;                    // drop to the "nobody" user first
    std::optional<rlim_t> addressSpaceLimit;  // RLIMIT_AS in bytes
    std::chrono::seconds timeout{10};
};

// Runs `action` in a child process and returns the text it produced, or nullopt when
// the child could not be set up, failed, or did not finish in time (it is killed).
inline std::optional<std::string> RunInChild(const std::function<std::string()>& action,
                                             const ChildOptions& options = {}) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        if (options.asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        if (options.addressSpaceLimit) {
            const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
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
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    int status = 0;
    bool finished = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            finished = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!finished) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

}  // namespace crds::test
