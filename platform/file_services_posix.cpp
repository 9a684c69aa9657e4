// POSIX file services. Attributes are mapped onto what POSIX has: a leading dot is
// "hidden", nothing is "system", "read-only" is a file its owner cannot write, and the
// archive bit does not exist (every file reports it, as a freshly written file does on
// Windows). Symbolic links are always handled as links, never as their targets.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/descriptor.h"
#include "platform/file_services.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace {

// Closes a directory stream on every way out.
class Dir {
public:
    explicit Dir(DIR* dir) noexcept : dir_(dir) {}
    ~Dir() {
        if (dir_ != nullptr)
            ::closedir(dir_);
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    DIR* get() const noexcept { return dir_; }

private:
    DIR* dir_;
};

bool IsHiddenName(const char* name) {
    return name[0] == '.';
}

std::vector<DirEntry> ReadFolder(const fs::path& folder, bool withStatus) {
    const Dir dir(::opendir(folder.c_str()));
    if (dir.get() == nullptr)
        RaiseSystemError(errno, folder, FailedOn::Folder);
    const int fd = ::dirfd(dir.get());

    std::vector<DirEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0)
                RaiseSystemError(errno, folder, FailedOn::Folder);
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;

        EntryKind type = KindOfDirentType(entry->d_type);
        std::uint32_t attributes = IsHiddenName(name) ? std::uint32_t{kHidden} : 0u;
        const bool needStatus = withStatus || type == EntryKind::Missing;
        if (needStatus) {
            struct stat st {};
            // An entry that vanished since the listing is left out, as a later
            // listing would not show it either.
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = KindOfMode(st.st_mode);
            if (withStatus && !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
                attributes |= kReadOnly;
            }
        }
        if (type == EntryKind::Directory) {
            attributes |= kDirectory;
        } else if (withStatus) {
            attributes |= kArchive;
        }
        entries.push_back(DirEntry{fs::path(name), type, attributes});
    }
    // Byte order of the names: the same order on every run and every file system.
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        return a.name.native() < b.name.native();
    });
    return entries;
}

}  // namespace

bool FileExists(const fs::path& path) noexcept {
    // The path's own time stamp: a symbolic link exists even when its target does not.
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::vector<DirEntry> ListDirectory(const fs::path& folder) {
    return ReadFolder(folder, true);
}

std::vector<DirEntry> ListDirectoryTypes(const fs::path& folder) {
    return ReadFolder(folder, false);
}

fs::path ProgramFolder() {
#ifdef __linux__
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            break;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return fs::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
#endif
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    return ec ? fs::path(".") : here;
}

void SyncFolder(const fs::path& folder) noexcept {
    const Descriptor fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        (void)::fsync(fd.get());
}

}  // namespace crds::platform

#endif  // _WIN32
