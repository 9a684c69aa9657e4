// Private folders by descriptor: mkdirat with mode 0700, checked through fstat on the
// folder's own descriptor, emptied with unlinkat relative to it.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/private_folder.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

// Builds the message text used by every failure below: the system's text for the error number,
// then the path it concerns.
std::string Failure(int err, const fs::path& path) {
    return SystemErrorText(err) + ": " + path.string();
}

}  // namespace

bool MakePrivateFolder(const FolderHandle& parent, const fs::path& name) {
    // The 0700 mode is still narrowed by the process umask, so the folder never starts out wider
    // than owner-only.
    if (::mkdirat(parent.native(), name.c_str(), 0700) == 0)
        return true;
    // A taken name is not an error: it returns false and leaves the caller to choose another name.
    if (errno == EEXIST)
        return false;
    throw RuntimeError(ErrorNumber::PathFileAccess,
                       "Cannot make the folder: " + Failure(errno, parent.PathOf(name)));
}

// The checks run in order and the first one that fails gives the reason.
std::string NotPrivate(const FolderHandle& folder, const FolderHandle& parent) {
    struct stat own {};
    struct stat above {};
    if (::fstat(folder.native(), &own) != 0)
        return "its status cannot be read (" + SystemErrorText(errno) + ")";
    if (!S_ISDIR(own.st_mode))
        return "it is no folder";
    if (own.st_uid != ::geteuid())
        return "it belongs to another user";
    // The group bits also carry the mask of an access list: zero, nobody else gets in.
    if ((own.st_mode & 077) != 0)
        return "others may use it";
    // A parent whose status cannot be read is reported as being on another file system as well.
    if (::fstat(parent.native(), &above) != 0 || above.st_dev != own.st_dev)
        return "it is on another file system";
    return {};
}

fs::path CurrentPath(const FolderHandle& folder) {
#ifdef __linux__
    const std::string link = "/proc/self/fd/" + std::to_string(folder.native());
    std::vector<char> target(4096);
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    // readlink adds no terminator and silently cuts long targets, so a length that fills the whole
    // buffer is refused. A target that does not start with '/' is not a path either.
    if (length > 0 && static_cast<std::size_t>(length) < target.size() && target[0] == '/') {
        const std::string text(target.data(), static_cast<std::size_t>(length));
        constexpr std::string_view kGone = " (deleted)";
        // "/tmp/w (deleted)" means the folder is gone, so the path it was opened under is used
        // instead.
        if (text.size() <= kGone.size() ||
            text.compare(text.size() - kGone.size(), kGone.size(), kGone) != 0)
            return fs::path(text);
    }
#endif
    return folder.path();
}

fs::path CurrentPath(const FolderHandle& parent, const fs::path& name, const FolderHandle& folder) {
    struct stat there {};
    struct stat held {};
    // The name counts only if it leads, without following a link, to the same device and inode as
    // the held folder.
    if (::fstatat(parent.native(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstat(folder.native(), &held) == 0 && there.st_dev == held.st_dev &&
        there.st_ino == held.st_ino)
        return parent.PathOf(name);
    return CurrentPath(folder);
}

std::string RemoveFileIn(const FolderHandle& folder, const fs::path& name) {
    // A flag of 0 removes files and links but never a folder. A missing name counts as removed.
    if (::unlinkat(folder.native(), name.c_str(), 0) == 0 || errno == ENOENT)
        return {};
    return Failure(errno, folder.PathOf(name));
}

std::string RemoveEmptyFolder(const FolderHandle& parent, const fs::path& name,
                              std::shared_ptr<const FolderHandle>& folder) {
    if (!folder)
        return {};
    struct stat held {};
    // The identity is read before the handle is let go, because it is compared after the reset.
    if (::fstat(folder->native(), &held) != 0)
        return Failure(errno, folder->path());
    std::vector<fs::path> names{name};
    const fs::path now = CurrentPath(*folder);
    if (now.has_filename() && now.filename() != name)
        names.push_back(now.filename());
    folder.reset();
    for (const auto& candidate : names) {
        struct stat st {};
        if (::fstatat(parent.native(), candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            st.st_dev != held.st_dev || st.st_ino != held.st_ino)
            continue;
        // AT_REMOVEDIR fails when the folder is not empty.
        if (::unlinkat(parent.native(), candidate.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            return {};
        return Failure(errno, parent.PathOf(candidate));
    }
    return "it is no longer in " + parent.path().string() + ": " + now.string();
}

}  // namespace crds::platform

#endif  // _WIN32
