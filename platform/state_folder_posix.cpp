// The state folder on POSIX, as the XDG base directories describe it: made with mode 0700,
// opened without following a link at its own name, and checked on its descriptor.
#ifndef _WIN32

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/runtime_error.h"
#include "platform/state_folder.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(const fs::path& path, const std::string& why) {
    throw RuntimeError(ErrorNumber::PathFileAccess,
                       "Cannot use the state folder " + path.string() + ": " + why);
}

// Makes `path` and whatever is missing above it, each open to the owner alone.
void MakeFolders(const fs::path& path) {
    fs::path made;
    for (const auto& part : path) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            Refuse(path, SystemErrorText(errno));
    }
}

}  // namespace

fs::path StateFolderPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // The base directories ignore a relative value.
    if (state != nullptr && state[0] == '/')
        return fs::path(state) / "crds";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return fs::path(home) / ".local" / "state" / "crds";
    return {};
}

std::shared_ptr<const FolderHandle> OpenStateFolder(bool create) {
    const fs::path path = StateFolderPath();
    if (path.empty())
        Refuse(path, "neither XDG_STATE_HOME nor HOME is set");
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            Refuse(path, SystemErrorText(errno));
        if (!create)
            return nullptr;
        MakeFolders(path);
    }
    std::shared_ptr<const FolderHandle> folder = FolderHandle::Open(path, false);
    if (::fstat(folder->native(), &st) != 0)
        Refuse(path, SystemErrorText(errno));
    if (!S_ISDIR(st.st_mode))
        Refuse(path, "it is no folder");
    if (st.st_uid != ::geteuid())
        Refuse(path, "it belongs to another user");
    if ((st.st_mode & 022) != 0)
        Refuse(path, "others may write to it");
    return folder;
}

std::uint64_t ProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

}  // namespace crds::platform

#endif  // _WIN32
