#pragma once
// Where a file's bytes lie on the device, as far as the platform tells: the file
// system, how it writes, and the file's physical extents. Overwriting a file through
// the file API only destroys the old content when the file system puts the new bytes
// over the old blocks; comparing the extents before and after a rewrite shows whether
// it did. Nothing here writes or changes the file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "platform/folder_handle.h"

namespace crds::platform {

// How a file system treats a write over existing bytes.
enum class WriteHabit {
    Unknown,        // nothing known: the extents alone can tell
    InPlace,        // over the old blocks, unless a block is shared or encoded
    CopyOnWrite,    // to new blocks, the old ones kept until freed (btrfs, zfs, bcachefs)
    LogStructured,  // appended to a log, the old blocks cleaned later (f2fs, nilfs2)
    Layered,        // overlayfs: a file from the lower layer is copied up, never changed
    Remote,         // a network file system: the server decides
    UserSpace,      // FUSE: the file system's program decides
};

// What the file system says of one stretch of a file.
enum ExtentFlag : std::uint32_t {
    kExtentShared = 1u << 0,     // other files or snapshots use the same blocks
    kExtentEncoded = 1u << 1,    // compressed or otherwise encoded, not stored as read
    kExtentInline = 1u << 2,     // stored with the metadata, not in blocks of its own
    kExtentUnknown = 1u << 3,    // the location is not known (or not chosen yet)
    kExtentUnwritten = 1u << 4,  // allocated but never written: reads as zeros
};

// Where the file system also keeps what is written to a file: a journal that takes
// every data block before it goes to its place keeps copies there until it reuses the
// space.
enum class DataJournal {
    None,
    Mount,  // the whole file system journals data (ext4 mounted with data=journal)
    File,   // this file journals its data (its journal-data flag, chattr +j)
};

// A stretch of a file that holds data, [offset, offset + length).
struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct Extent {
    std::uint64_t logical = 0;   // offset in the file
    std::uint64_t physical = 0;  // offset on the device
    std::uint64_t length = 0;
    std::uint32_t flags = 0;  // ExtentFlag bits
};

struct FilePlacement {
    bool readable = false;   // false: the file could not be looked at (see failure)
    std::string failure;     // what went wrong, when not readable
    std::string fileSystem;  // "ext4", "btrfs", "fuse.sshfs", ...; empty when unknown
    WriteHabit habit = WriteHabit::Unknown;
    bool noCopyOnWrite = false;  // the file is exempt from its file system's copy-on-write
    DataJournal dataJournal = DataJournal::None;
    // On an overlay: what a lower layer holds under the file's name. The overlay never
    // changes a lower layer, so that content stays whatever is written through it. Empty
    // when no lower layer holds the name; the habit is then that of the upper layer's
    // file system.
    std::filesystem::path lowerEntry;
    std::uint64_t size = 0;
    // The file's extents in logical order; none when the file system does not give them.
    std::optional<std::vector<Extent>> extents;
    // The stretches that hold data, in order; the rest of the file is holes, which read
    // as zeros and have no blocks. None when not known: all of the file counts as data.
    std::optional<std::vector<ByteRange>> dataRanges;

    // True when the file is known to have holes: fewer bytes of data than its size.
    bool Sparse() const {
        if (!dataRanges)
            return false;
        std::uint64_t data = 0;
        for (const ByteRange& range : *dataRanges)
            data += range.length;
        return data < size;
    }
};

// Looks at the regular file at `path` itself (a link is not followed). `flushFirst`
// makes the file system place pending writes first, so that the extents are final;
// a look that must change nothing passes false. Never throws.
FilePlacement ReadPlacement(const std::filesystem::path& path, bool flushFirst) noexcept;

// The same look at the file `name` (a bare name) inside a folder held open, as the
// deletion looks at it: a path beyond the system's limit is no obstacle.
FilePlacement ReadPlacement(const FolderHandle& folder, const std::filesystem::path& name,
                            bool flushFirst) noexcept;

// The same look through a file already open, so that what is judged is the file being
// rewritten, whatever its name leads to meanwhile; `path` names it: its folder for the
// mount table, its name for an overlay's lower layers (the name it was listed under).
// `earlier`, a look at the same file before, gives the file system's name instead of
// the mount table (a file stays on its mount). Without a system handle (NoNativeFile)
// the look goes by name. Never throws.
FilePlacement ReadOpenPlacement(NativeFile file, const std::filesystem::path& path, bool flushFirst,
                                const FilePlacement* earlier = nullptr) noexcept;

// True when the file lies on a device that does not seek (flash storage), which may
// keep old copies of blocks internally; false when that is not so or not known.
bool OnFlashStorage(const std::filesystem::path& path) noexcept;
bool OnFlashStorage(const FolderHandle& folder, const std::filesystem::path& name) noexcept;

#ifdef __linux__
namespace detail {

// One line of /proc/self/mountinfo, the fields that matter here.
struct MountEntry {
    std::string mountPoint;  // unescaped
    std::string type;        // "ext4", "fuse.sshfs", ...
    std::string source;      // "/dev/sda1", "server:/export", ...
    std::string root;        // the folder of the file system mounted there ("/" for all)
    std::string options;     // the file system's own ("rw,data=journal"), as they stand
};

// The mount that holds `folder` (an absolute path without links): the one with the
// longest mount point above it, the later one where two share a mount point.
std::optional<MountEntry> FindMount(std::string_view mountinfo, const std::string& folder);

// The values of option `name` in a mount's options (`name=value`, several when given
// more than once), unescaped; for an overlay's "lowerdir" each layer of the list.
std::vector<std::string> OptionValues(std::string_view options, std::string_view name);

// Whether the block device MAJOR:MINOR (a whole disk or a partition of one) reports
// that it does not seek, read from the sysfs tree at `sysRoot`; nullopt when unknown.
std::optional<bool> NonRotational(unsigned major, unsigned minor,
                                  const std::filesystem::path& sysRoot);

}  // namespace detail
#endif

}  // namespace crds::platform
