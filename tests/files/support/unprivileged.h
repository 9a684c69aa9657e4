#pragma once
// Permission checks mean nothing to root, who reads and writes everything. Run as root,
// RunUnprivileged hands the folder to the "nobody" user and runs the action in a child
// process under that user; otherwise it runs the action here. The action returns text
// that the test then checks. Gives nullopt when the child could not drop its rights.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace crds::test {

inline std::optional<std::string> RunUnprivileged(const std::filesystem::path& folder,
                                                  const std::function<std::string()>& action) {
    if (::geteuid() != 0)
        return action();
    constexpr uid_t kNobody = 65534;
    std::error_code ec;
    if (::lchown(folder.c_str(), kNobody, kNobody) != 0)
        return std::nullopt;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (::lchown(it->path().c_str(), kNobody, kNobody) != 0)
            return std::nullopt;
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        const std::string text = action();
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(pipeFds[1], text.data() + written, text.size() - written);
            if (n <= 0)
                ::_exit(4);
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

}  // namespace crds::test
