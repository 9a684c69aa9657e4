// The mount point is the highest folder above the path that is still on the same
// device; the type comes from the system's mount table where there is one (Linux
// names every type there, "fuse.sshfs" included), else from the statfs magic number.
#ifndef _WIN32

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/file_system_place.h"
#include "platform/private_folder.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Raise(const std::string& what, const fs::path& path, int err) {
    throw RuntimeError(ErrorNumber::PathFileAccess,
                       what + ": " + path.string() + " (" + SystemErrorText(err) + ")");
}

// The mount table escapes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The type of the last mount at `mountPoint` on device `device` in the mount table.
std::string TypeFromMountTable(const fs::path& mountPoint, dev_t device) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line, found;
    while (std::getline(table, line)) {
        // id parent major:minor root mountpoint options [optional...] - type source ...
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point;
        fields >> id >> parent >> numbers >> root >> point;
        if (Unescape(point) != mountPoint.native())
            continue;
        unsigned major = 0, minor = 0;
        if (std::sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2 ||
            makedev(major, minor) != device)
            continue;
        std::string field;
        while (fields >> field && field != "-") {
        }
        if (fields >> field)
            found = field;
    }
    return found;
}

std::string TypeFromMagic(unsigned long magic) {
    switch (magic) {
        case 0xEF53:
            return "ext2/ext3/ext4";  // they share one number
        case 0x58465342:
            return "xfs";
        case 0x9123683E:
            return "btrfs";
        case 0x2FC12FC1:
            return "zfs";
        case 0xF2F52010:
            return "f2fs";
        case 0x3434:
            return "nilfs2";
        case 0x01021994:
            return "tmpfs";
        case 0x794C7630:
            return "overlay";
        case 0x6969:
            return "nfs";
        case 0xFF534D42:
            return "cifs";
        case 0x65735546:
            return "fuse";
        case 0x4D44:
            return "vfat";
        case 0x2011BAB0:
            return "exfat";
        case 0x5346544E:
            return "ntfs";
        default:
            return {};
    }
}

std::string TypeFromMagic(const fs::path& path) {
    struct statfs figures {};
    if (::statfs(path.c_str(), &figures) != 0)
        return {};
    return TypeFromMagic(static_cast<unsigned long>(figures.f_type));
}

// The highest folder above `folder` (a folder on `device`) that is still on it.
fs::path MountPointAbove(fs::path current, dev_t device) {
    while (current.has_relative_path()) {
        const fs::path parent = current.parent_path();
        struct stat above {};
        if (::stat(parent.c_str(), &above) != 0 || above.st_dev != device)
            break;
        current = parent;
    }
    return current;
}

}  // namespace

FileSystemPlace FileSystemOf(const FolderHandle& folder) {
    struct stat own {};
    if (::fstat(folder.native(), &own) != 0)
        Raise("Cannot read the status", folder.path(), errno);
    FileSystemPlace place;
    // The mount point is found from where the folder is now, while that leads to it; the
    // type is the device's own either way.
    const fs::path now = CurrentPath(folder);
    struct stat there {};
    if (::stat(now.c_str(), &there) == 0 && there.st_dev == own.st_dev &&
        there.st_ino == own.st_ino) {
        place.mountPoint = MountPointAbove(now, own.st_dev);
        place.type = TypeFromMountTable(place.mountPoint, own.st_dev);
    }
    struct statfs figures {};
    if (place.type.empty() && ::fstatfs(folder.native(), &figures) == 0)
        place.type = TypeFromMagic(static_cast<unsigned long>(figures.f_type));
    return place;
}

FileSystemPlace FileSystemOf(const fs::path& path) {
    std::error_code error;
    fs::path current = fs::canonical(path, error);
    if (error)
        Raise("Cannot resolve the path", path, error.value());
    struct stat own {};
    if (::stat(current.c_str(), &own) != 0)
        Raise("Cannot read the status", current, errno);
    if (!S_ISDIR(own.st_mode))
        current = current.parent_path();
    current = MountPointAbove(current, own.st_dev);
    FileSystemPlace place{current, TypeFromMountTable(current, own.st_dev)};
    if (place.type.empty())
        place.type = TypeFromMagic(current);
    return place;
}

std::optional<std::uint64_t> AvailableBytes(const FolderHandle& folder) noexcept {
    struct statvfs volume {};
    if (::fstatvfs(folder.native(), &volume) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
}

}  // namespace crds::platform

#endif  // _WIN32
