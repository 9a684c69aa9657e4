// Where a file's bytes lie, on Linux: the file system by its statfs magic (named as the
// mount table names it), the physical extents by FIEMAP, the copy-on-write exemption by
// the inode flags, and flash storage by the device's "rotational" flag in sysfs. Other
// POSIX systems tell none of this: their files are "not verified".
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/descriptor.h"
#include "platform/placement_check.h"

#ifdef __linux__
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#endif

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) {
    return std::generic_category().message(err);
}

#ifdef __linux__

struct KnownFileSystem {
    unsigned long magic;
    const char* name;
    WriteHabit habit;
};

// The file systems whose habit is known. ext2, ext3 and ext4 share one magic number;
// the mount table tells them apart where it can be read.
constexpr KnownFileSystem kKnownFileSystems[] = {
    {0xEF53, "ext4", WriteHabit::InPlace},
    {0x58465342, "xfs", WriteHabit::InPlace},
    {0x4D44, "vfat", WriteHabit::InPlace},
    {0x2011BAB0, "exfat", WriteHabit::InPlace},
    {0x5346544E, "ntfs", WriteHabit::InPlace},
    {0x7366746E, "ntfs3", WriteHabit::InPlace},
    {0x52654973, "reiserfs", WriteHabit::InPlace},
    {0x3153464A, "jfs", WriteHabit::InPlace},
    {0x9123683E, "btrfs", WriteHabit::CopyOnWrite},
    {0x2FC12FC1, "zfs", WriteHabit::CopyOnWrite},
    {0xCA451A4E, "bcachefs", WriteHabit::CopyOnWrite},
    {0xF2F52010, "f2fs", WriteHabit::LogStructured},
    {0x3434, "nilfs2", WriteHabit::LogStructured},
    {0x72B6, "jffs2", WriteHabit::LogStructured},
    {0x24051905, "ubifs", WriteHabit::LogStructured},
    {0x794C7630, "overlay", WriteHabit::Layered},
    {0x6969, "nfs", WriteHabit::Remote},
    {0x517B, "smb", WriteHabit::Remote},
    {0xFF534D42, "cifs", WriteHabit::Remote},
    {0xFE534D42, "smb3", WriteHabit::Remote},
    {0x00C36400, "ceph", WriteHabit::Remote},
    {0x01021997, "9p", WriteHabit::Remote},
    {0x5346414F, "afs", WriteHabit::Remote},
    {0x6B414653, "afs", WriteHabit::Remote},
    {0x73757245, "coda", WriteHabit::Remote},
    {0x65735546, "fuse", WriteHabit::UserSpace},
    {0x01021994, "tmpfs", WriteHabit::Unknown},
    {0x858458F6, "ramfs", WriteHabit::Unknown},
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                         (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool IsBelow(const std::string& folder, const std::string& mountPoint) {
    if (mountPoint == "/")
        return !folder.empty() && folder[0] == '/';
    return folder.size() >= mountPoint.size() &&
           folder.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (folder.size() == mountPoint.size() || folder[mountPoint.size()] == '/');
}

// The folder that holds the file, without links, for the mount table.
std::string RealFolder(const fs::path& path) {
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(fs::absolute(path, error).parent_path(), error);
    return error ? std::string() : folder.string();
}

std::optional<detail::MountEntry> MountOf(const fs::path& path) {
    const std::string folder = RealFolder(path);
    if (folder.empty())
        return std::nullopt;
    return detail::FindMount(ReadText("/proc/self/mountinfo"), folder);
}

std::uint32_t ExtentFlags(std::uint32_t fiemapFlags) {
    std::uint32_t flags = 0;
    if ((fiemapFlags & FIEMAP_EXTENT_SHARED) != 0)
        flags |= kExtentShared;
    // Data the file system encrypted in place is still where it was; only other
    // encodings (compression) keep it elsewhere when rewritten.
    if ((fiemapFlags & FIEMAP_EXTENT_ENCODED) != 0 &&
        (fiemapFlags & FIEMAP_EXTENT_DATA_ENCRYPTED) == 0)
        flags |= kExtentEncoded;
    if ((fiemapFlags & (FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_DATA_TAIL)) != 0)
        flags |= kExtentInline;
    if ((fiemapFlags & (FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC)) != 0)
        flags |= kExtentUnknown;
    if ((fiemapFlags & FIEMAP_EXTENT_UNWRITTEN) != 0)
        flags |= kExtentUnwritten;
    return flags;
}

// The file's extents, in batches; nullopt when the file system gives none (no FIEMAP)
// or gives an answer that cannot be trusted.
std::optional<std::vector<Extent>> ReadExtents(int fd, bool flushFirst) {
    constexpr std::uint32_t kBatch = 256;
    // More extents than this are not compared; the file counts as not verified.
    constexpr std::size_t kMaxExtents = std::size_t{1} << 20;
    // fiemap ends in a flexible array; u64 storage keeps it aligned.
    std::vector<std::uint64_t> storage(
        (sizeof(fiemap) + kBatch * sizeof(fiemap_extent) + sizeof(std::uint64_t) - 1) /
        sizeof(std::uint64_t));
    auto* map = reinterpret_cast<fiemap*>(storage.data());
    std::vector<Extent> extents;
    std::uint64_t start = 0;
    for (;;) {
        std::memset(map, 0, storage.size() * sizeof(std::uint64_t));
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_flags = flushFirst ? FIEMAP_FLAG_SYNC : 0;
        map->fm_extent_count = kBatch;
        int result;
        do {
            result = ::ioctl(fd, FS_IOC_FIEMAP, map);
        } while (result != 0 && errno == EINTR);
        if (result != 0)
            return std::nullopt;
        const std::uint32_t count = map->fm_mapped_extents;
        if (count == 0 || count > kBatch)
            break;
        bool last = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const fiemap_extent& e = map->fm_extents[i];
            extents.push_back(
                Extent{e.fe_logical, e.fe_physical, e.fe_length, ExtentFlags(e.fe_flags)});
            last = last || (e.fe_flags & FIEMAP_EXTENT_LAST) != 0;
        }
        const fiemap_extent& tail = map->fm_extents[count - 1];
        const std::uint64_t next = tail.fe_logical + tail.fe_length;
        if (last || next <= start || extents.size() > kMaxExtents)
            break;
        start = next;
    }
    if (extents.size() > kMaxExtents)
        return std::nullopt;
    return extents;
}

// The stretches that hold data, by SEEK_DATA and SEEK_HOLE; nullopt when the file system
// cannot tell (then every byte counts as data). File systems without holes of their own
// answer with one stretch over the whole file.
std::optional<std::vector<ByteRange>> ReadDataRanges(int fd, std::uint64_t size) {
    // More stretches than this are not listed; the file is then taken as it is, whole.
    constexpr std::size_t kMaxRanges = std::size_t{1} << 22;
    std::vector<ByteRange> ranges;
    const auto end = static_cast<off_t>(size);
    for (off_t at = 0; at < end;) {
        const off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break;  // no data from `at` to the end
            return std::nullopt;
        }
        if (data >= end)
            break;
        const off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole <= data)
            return std::nullopt;
        const off_t stop = std::min(hole, end);
        ranges.push_back(
            ByteRange{static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(stop - data)});
        if (ranges.size() > kMaxRanges)
            return std::nullopt;
        at = stop;
    }
    return ranges;
}

#endif  // __linux__

}  // namespace

#ifdef __linux__

namespace detail {

std::optional<MountEntry> FindMount(std::string_view mountinfo, const std::string& folder) {
    std::optional<MountEntry> best;
    std::size_t lineStart = 0;
    while (lineStart < mountinfo.size()) {
        std::size_t lineEnd = mountinfo.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = mountinfo.size();
        std::vector<std::string_view> fields;
        for (std::size_t at = lineStart; at < lineEnd;) {
            const std::size_t blank = std::min(mountinfo.find(' ', at), lineEnd);
            if (blank > at)
                fields.push_back(mountinfo.substr(at, blank - at));
            at = blank + 1;
        }
        lineStart = lineEnd + 1;
        // id, parent, major:minor, root, mount point, options, optional fields, "-",
        // type, source, super options.
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (fields.size() < 5 || dash + 2 >= fields.size())
            continue;
        MountEntry entry{Unescape(fields[4]), Unescape(fields[dash + 1]),
                         Unescape(fields[dash + 2]), Unescape(fields[3]),
                         dash + 3 < fields.size() ? std::string(fields[dash + 3]) : std::string()};
        if (!IsBelow(folder, entry.mountPoint))
            continue;
        if (!best || entry.mountPoint.size() >= best->mountPoint.size())
            best = std::move(entry);
    }
    return best;
}

std::vector<std::string> OptionValues(std::string_view options, std::string_view name) {
    std::vector<std::string> values;
    const bool layers = name == "lowerdir";
    // Options are split by commas; a comma inside a value is escaped (\054).
    for (std::size_t at = 0; at <= options.size();) {
        const std::size_t comma = std::min(options.find(',', at), options.size());
        const std::string_view option = options.substr(at, comma - at);
        at = comma + 1;
        std::string_view value;
        if (option.size() > name.size() && option.substr(0, name.size()) == name &&
            option[name.size()] == '=') {
            value = option.substr(name.size() + 1);
        } else if (layers && option.size() > name.size() + 1 &&
                   option.substr(0, name.size()) == name && option[name.size()] == '+' &&
                   option[name.size() + 1] == '=') {
            value = option.substr(name.size() + 2);  // one layer added at a time
        } else {
            continue;
        }
        if (!layers) {
            values.push_back(Unescape(value));
            continue;
        }
        // Layers are split by colons; a colon inside a layer's path is escaped.
        std::string layer;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ':') {
                layer += ':';
                ++i;
            } else if (value[i] == ':') {
                values.push_back(Unescape(layer));
                layer.clear();
            } else {
                layer += value[i];
            }
        }
        values.push_back(Unescape(layer));
    }
    std::erase(values, std::string());
    return values;
}

std::optional<bool> NonRotational(unsigned major, unsigned minor, const fs::path& sysRoot) {
    const fs::path device =
        sysRoot / "dev/block" / (std::to_string(major) + ":" + std::to_string(minor));
    std::error_code error;
    // A partition has no queue of its own: the disk that holds it is its parent.
    const fs::path disk = fs::exists(device / "partition", error)
                              ? fs::canonical(device, error).parent_path()
                              : device;
    if (error)
        return std::nullopt;
    std::ifstream in(disk / "queue/rotational");
    int rotational = -1;
    if (!(in >> rotational) || (rotational != 0 && rotational != 1))
        return std::nullopt;
    return rotational == 0;
}

}  // namespace detail

namespace {

constexpr unsigned long kExt4Magic = 0xEF53;
constexpr unsigned long kOverlayMagic = 0x794C7630;

WriteHabit HabitOf(unsigned long magic) {
    for (const auto& known : kKnownFileSystems) {
        if (magic == known.magic)
            return known.habit;
    }
    return WriteHabit::Unknown;
}

// Whether an overlay mounted with `options` may rename a folder taken from a lower
// layer in place (redirect_dir, which metacopy implies); its own options say so, or the
// module's default where they do not.
bool RedirectsFolders(const std::string& options) {
    const auto redirect = detail::OptionValues(options, "redirect_dir");
    if (!redirect.empty())
        return redirect.back() == "on";
    const auto metacopy = detail::OptionValues(options, "metacopy");
    if (!metacopy.empty() && metacopy.back() == "on")
        return true;
    std::ifstream in("/sys/module/overlay/parameters/redirect_dir");
    std::string byDefault;
    return static_cast<bool>(in >> byDefault) && byDefault == "Y";
}

// Where an overlay keeps the file `path` names: a lower layer's entry under its name,
// which no write through the overlay reaches; else the upper layer, whose file system's
// habit then stands.
void LookAtLayers(const fs::path& path, const detail::MountEntry& mount, FilePlacement& placement) {
    std::string folder = RealFolder(path);
    if (folder.empty() || !IsBelow(folder, mount.mountPoint))
        return;
    // The folder as the overlay's root sees it.
    folder.erase(0, mount.mountPoint == "/" ? 0 : mount.mountPoint.size());
    const fs::path inside =
        fs::path(mount.root).relative_path() / fs::path(folder).relative_path() / path.filename();
    const auto layers = detail::OptionValues(mount.options, "lowerdir");
    if (layers.empty())
        return;  // the layers are not known: any of them may hold it
    for (const std::string& layer : layers) {
        const fs::path entry = fs::path(layer) / inside;
        struct stat st {};
        if (::lstat(entry.c_str(), &st) == 0) {
            placement.lowerEntry = entry;
            return;
        }
        // A layer that cannot be looked into here (another mount namespace's path, no
        // permission) may hold it.
        if ((errno != ENOENT && errno != ENOTDIR) || ::lstat(layer.c_str(), &st) != 0)
            return;
    }
    // Where the overlay may have renamed folders (it records the lower name in the upper
    // folder), a lower entry can sit under another path than the file's: no name found
    // then proves nothing, and the lower layers count as keeping the old content.
    if (RedirectsFolders(mount.options))
        return;
    const auto upper = detail::OptionValues(mount.options, "upperdir");
    struct statfs info {};
    if (!upper.empty() && ::statfs(upper.front().c_str(), &info) == 0) {
        const WriteHabit habit = HabitOf(static_cast<unsigned long>(info.f_type));
        if (habit != WriteHabit::Layered)
            placement.habit = habit;
    }
}

// The look through an open descriptor. `earlier`: a look at the same file before, whose
// file system name stands.
FilePlacement LookAt(int fd, const fs::path& path, bool flushFirst,
                     const FilePlacement* earlier) noexcept {
    FilePlacement placement;
    try {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            placement.failure = "not a regular file";
            return placement;
        }
        placement.size = static_cast<std::uint64_t>(st.st_size);
        struct statfs info {};
        unsigned long magic = 0;
        if (::fstatfs(fd, &info) == 0) {
            magic = static_cast<unsigned long>(info.f_type);
            for (const auto& known : kKnownFileSystems) {
                if (magic == known.magic) {
                    placement.fileSystem = known.name;
                    placement.habit = known.habit;
                }
            }
        }
        long inodeFlags = 0;
        const bool flagsRead = ::ioctl(fd, FS_IOC_GETFLAGS, &inodeFlags) == 0;
        if (flagsRead)
            placement.noCopyOnWrite = (inodeFlags & FS_NOCOW_FL) != 0;
        if (earlier != nullptr && earlier->readable && !earlier->fileSystem.empty()) {
            // The same file on the same mount: what was found out by name stands.
            placement.fileSystem = earlier->fileSystem;
            placement.habit = earlier->habit;
            placement.dataJournal = earlier->dataJournal;
            placement.lowerEntry = earlier->lowerEntry;
        } else if (const auto mount = MountOf(path); mount) {
            if (!mount->type.empty())
                placement.fileSystem = mount->type;
            if (magic == kOverlayMagic)
                LookAtLayers(path, *mount, placement);
            if (magic == kExt4Magic && !detail::OptionValues(mount->options, "data").empty() &&
                detail::OptionValues(mount->options, "data").back() == "journal")
                placement.dataJournal = DataJournal::Mount;
        }
        if (magic == kExt4Magic && flagsRead && (inodeFlags & FS_JOURNAL_DATA_FL) != 0 &&
            placement.dataJournal == DataJournal::None)
            placement.dataJournal = DataJournal::File;
        placement.extents = ReadExtents(fd, flushFirst);
        placement.dataRanges = ReadDataRanges(fd, placement.size);
        placement.readable = true;
    } catch (const std::exception& error) {
        placement.readable = false;
        placement.failure = error.what();
    }
    return placement;
}

// `name` is looked up in the folder `at` (AT_FDCWD: the working folder); `path` names
// the file for the mount table.
FilePlacement Look(int at, const char* name, const fs::path& path, bool flushFirst) noexcept {
    // Read-only, so that a look changes nothing (an overlay copies a file up when it is
    // opened for writing).
    int fd;
    do {
        fd = ::openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        FilePlacement placement;
        placement.failure = ErrnoText(errno);
        return placement;
    }
    const Descriptor file(fd);
    return LookAt(fd, path, flushFirst, nullptr);
}

// Whether the device of the file `st` describes (at `path`) does not seek.
bool OnNonRotatingDevice(const struct stat& st, const fs::path& path) {
    dev_t device = st.st_dev;
    if (::major(device) == 0) {
        // btrfs, overlays and network mounts have no block device of their own in
        // st_dev; the mount table names the device behind them, if any.
        const auto mount = MountOf(path);
        struct stat source {};
        if (!mount || mount->source.rfind("/dev/", 0) != 0 ||
            ::stat(mount->source.c_str(), &source) != 0 || !S_ISBLK(source.st_mode))
            return false;
        device = source.st_rdev;
    }
    return detail::NonRotational(::major(device), ::minor(device), "/sys").value_or(false);
}

}  // namespace

FilePlacement ReadPlacement(const fs::path& path, bool flushFirst) noexcept {
    return Look(AT_FDCWD, path.c_str(), path, flushFirst);
}

FilePlacement ReadPlacement(const FolderHandle& folder, const fs::path& name,
                            bool flushFirst) noexcept {
    try {
        return Look(folder.native(), name.c_str(), folder.PathOf(name), flushFirst);
    } catch (const std::exception& error) {
        FilePlacement placement;
        placement.failure = error.what();
        return placement;
    }
}

FilePlacement ReadOpenPlacement(NativeFile file, const fs::path& path, bool flushFirst,
                                const FilePlacement* earlier) noexcept {
    if (file == NoNativeFile())
        return Look(AT_FDCWD, path.c_str(), path, flushFirst);
    return LookAt(file, path, flushFirst, earlier);
}

bool OnFlashStorage(const fs::path& path) noexcept {
    try {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && OnNonRotatingDevice(st, path);
    } catch (const std::exception&) {
        return false;
    }
}

bool OnFlashStorage(const FolderHandle& folder, const fs::path& name) noexcept {
    try {
        struct stat st {};
        return ::fstatat(folder.native(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               OnNonRotatingDevice(st, folder.PathOf(name));
    } catch (const std::exception&) {
        return false;
    }
}

#else  // other POSIX systems

namespace {

// Only the size: these systems tell neither extents nor data ranges.
FilePlacement SizeOnly(int at, const char* name) noexcept {
    FilePlacement placement;
    struct stat st {};
    if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        placement.failure = ErrnoText(errno);
        return placement;
    }
    if (!S_ISREG(st.st_mode)) {
        placement.failure = "not a regular file";
        return placement;
    }
    placement.size = static_cast<std::uint64_t>(st.st_size);
    placement.readable = true;
    return placement;
}

}  // namespace

FilePlacement ReadPlacement(const fs::path& path, bool) noexcept {
    return SizeOnly(AT_FDCWD, path.c_str());
}

FilePlacement ReadPlacement(const FolderHandle& folder, const fs::path& name, bool) noexcept {
    return SizeOnly(folder.native(), name.c_str());
}

FilePlacement ReadOpenPlacement(NativeFile, const fs::path& path, bool flushFirst,
                                const FilePlacement*) noexcept {
    return ReadPlacement(path, flushFirst);
}

bool OnFlashStorage(const fs::path&) noexcept {
    return false;
}

bool OnFlashStorage(const FolderHandle&, const fs::path&) noexcept {
    return false;
}

#endif  // __linux__

}  // namespace crds::platform

#endif  // _WIN32
