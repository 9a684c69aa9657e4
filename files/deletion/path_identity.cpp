/*
 * Tells when listed paths or listed files are one entry, and drops all but the first of each such
 * group in order. DropRepeatedPaths compares text only, through PathIdentity. DropRepeatedFiles
 * compares text first, then looks each file up on the disk through EntryOnDisk and compares the
 * keys it builds. A file whose lookup fails gets no key and is kept unless its text repeats.
 */
#include "files/deletion/path_identity.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <tuple>

#include "files/deletion/listed_path.h"
#include "platform/folder_entries.h"

namespace crds {

namespace fs = std::filesystem;

// When the current folder cannot be read, absolute fails and the path is normalised as given, so a
// relative path then matches only the same relative text.
fs::path PathIdentity(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        absolute = path;
    return absolute.lexically_normal();
}

void DropRepeatedPaths(std::vector<fs::path>& paths) {
    std::set<fs::path> seen;
    std::erase_if(
        paths, [&seen](const fs::path& path) { return !seen.insert(PathIdentity(path)).second; });
}

namespace {

// What a listed file is on the disk: the file, and for a file with other hard links the
// folder and the name that lead to it. Nothing when it cannot be looked at.
using EntryKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, fs::path>;

// A file with one link is keyed by its device and object with zeros and an empty name, so any path
// to it matches. A file with more links adds the folder's device and object and the name. Two
// names of one file then stay apart, while one name reached through two folder paths still
// matches. Any exception gives no key.
std::optional<EntryKey> EntryOnDisk(const FileInFolder& file) {
    try {
        std::shared_ptr<const FolderHandle> folder = file.folder ? file.folder->Open() : nullptr;
        fs::path name = file.name;
        if (!folder) {
            ListedPath place = SplitListedPath(file.path);
            folder = FolderHandle::Open(fs::path(place.folder));
            name = fs::path(place.name);
        }
        const std::optional<platform::EntryState> entry = platform::LookAt(*folder, name);
        if (!entry)
            return std::nullopt;
        const platform::FileIdentity& id = entry->identity;
        if (entry->links <= 1)
            return EntryKey{id.device, id.object, 0, 0, {}};
        const std::optional<platform::EntryState> place = platform::LookAtOpen(folder->native());
        if (!place)
            return std::nullopt;
        return EntryKey{id.device, id.object, place->identity.device, place->identity.object, name};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

void DropRepeatedFiles(std::vector<FileInFolder>& files) {
    std::set<fs::path> seen;
    std::set<EntryKey> entries;
    // The text check comes first, so a textual repeat is dropped without touching the disk.
    std::erase_if(files, [&](const FileInFolder& file) {
        if (!seen.insert(PathIdentity(file.path)).second)
            return true;
        const std::optional<EntryKey> entry = EntryOnDisk(file);
        return entry && !entries.insert(*entry).second;
    });
}
}  // namespace crds
