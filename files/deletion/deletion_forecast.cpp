/*
 * Foresees, without changing anything, what the deletion steps would do to a listed file.
 * ForecastDeletion opens the file's folder as the deletion does, looks at the entry by name inside
 * it, and tests kind, permission, link count, size and where its blocks lie, stopping at the first
 * ForecastKind that applies. Describe turns the result into the short text the front ends show.
 * The memory and room checks foresee when the content step would stream random bytes instead of
 * writing a container.
 */
#include "files/deletion/deletion_forecast.h"

#include <memory>
#include <optional>

#include "engine/container_format.h"
#include "files/deletion/listed_path.h"
#include "platform/file_system_place.h"
#include "platform/folder_entries.h"
#include "platform/permission_check.h"
#include "platform/placement_check.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// A block size that no common file system exceeds for small files; the room estimate
// needs no more precision than that.
constexpr std::uint64_t kBlock = 4096;

// Rounds up to a whole block: 1 gives 4096, 4096 stays 4096, 4097 gives 8192.
std::uint64_t RoundUp(std::uint64_t n) {
    return (n + kBlock - 1) / kBlock * kBlock;
}

// Whether the folder lacks the room that the largest possible container beyond the
// content could take: banner, check block, extension and trailer, and HE3's stored form.
bool TooFullForContainer(const FolderHandle& folder, const fs::path& name, std::uint64_t size) {
    const std::optional<std::uint64_t> available = platform::AvailableBytes(folder);
    // When the free space cannot be learned, the container is taken to fit, and the forecast stays
    // in place rather than streamed.
    if (!available)
        return false;
    const std::uint64_t extension = name.extension().native().size();
    const std::uint64_t largest =
        size + kBannerSize + kCheckBlockMax + extension + 1 + 4 + kTrailerSize;
    // Only the blocks the container needs beyond those the content already fills must be free: if
    // the largest size rounds to 12288 and the content to 8192, 4096 free bytes are enough.
    return *available < RoundUp(largest) - RoundUp(size);
}

std::string NotVerifiedSuffix(const PlacementVerdict& placement) {
    if (placement.oldContent != OldContent::NotVerified)
        return {};
    // A file system without a name gets the general wording.
    return placement.fileSystem.empty()
               ? " (not verified: the file system does not tell where it writes)"
               : " (not verified: " + placement.fileSystem + " does not tell where it writes)";
}

}  // namespace

std::string DeletionForecast::Describe() const {
    switch (kind) {
        case ForecastKind::InPlace:
            return "overwrite in place" + NotVerifiedSuffix(placement);
        case ForecastKind::Streamed:
            return "stream in place (" + detail + ")" + NotVerifiedSuffix(placement);
        case ForecastKind::Sparse:
            // With no data ranges nothing is written, so no not-verified note is added.
            if (dataRanges == 0)
                return "sparse: holes only, nothing to overwrite";
            return "sparse: overwrite its " + std::to_string(dataRanges) +
                   (dataRanges == 1 ? " data range" : " data ranges") + " in place" +
                   NotVerifiedSuffix(placement);
        case ForecastKind::Empty:
            return "empty: nothing to overwrite";
        case ForecastKind::NotInPlace:
            return "cannot overwrite in place (" + placement.Describe() +
                   "): its old content would stay on the drive";
        case ForecastKind::SymbolicLink:
            return "symbolic link: the link would be removed, its target left as it is";
        case ForecastKind::OtherLinks:
            return "other hard links: this name would be removed, the content left as it is";
        case ForecastKind::NotPermitted:
            return "not permitted (" + detail + ")";
        case ForecastKind::NotFound:
            return "not found";
        case ForecastKind::NotAFile:
            // Here detail is the whole text, as ForecastDeletion sets it for folders and special
            // files.
            return detail;
    }
    // Reached only for a value outside the enum.
    return {};
}

DeletionForecast ForecastDeletion(const FileInFolder& file, const RewriteOptions& options) {
    DeletionForecast forecast;
    forecast.path = file.path;
    std::shared_ptr<const FolderHandle> folder;
    fs::path name = file.name;
    try {
        if (file.folder) {
            // As the deletion opens it: a walked folder moved or replaced since is refused.
            folder = file.folder->Open();
        } else {
            ListedPath place = SplitListedPath(file.path);
            name = fs::path(std::move(place.name));
            folder = FolderHandle::Open(fs::path(place.folder));
        }
    } catch (const RuntimeError&) {
        return forecast;  // not found: no folder of it to rename it in
    }
    const std::optional<platform::EntryState> state = platform::LookAt(*folder, name);
    // A free name keeps the default kind, NotFound.
    if (!state)
        return forecast;
    switch (state->kind) {
        case EntryKind::Directory:
            forecast.kind = ForecastKind::NotAFile;
            forecast.detail = "a folder: left alone";
            return forecast;
        case EntryKind::Regular:
        case EntryKind::Symlink:
            break;
        case EntryKind::Missing:
        case EntryKind::Fifo:
        case EntryKind::Socket:
        case EntryKind::Device:
        case EntryKind::Other:
            forecast.kind = ForecastKind::NotAFile;
            forecast.detail = "not a regular file: it would be removed without being overwritten";
            // A special file is not returned yet, so the permission check below can still make it
            // NotPermitted; it returns as NotAFile further down.
            break;
    }
    // Checked before links and size, so a link or an empty file the user may not remove is
    // forecast as NotPermitted.
    if (std::string why = platform::WhyNotPermitted(*folder, name); !why.empty()) {
        forecast.kind = ForecastKind::NotPermitted;
        forecast.detail = std::move(why);
        return forecast;
    }
    if (state->kind == EntryKind::Symlink) {
        forecast.kind = ForecastKind::SymbolicLink;
        return forecast;
    }
    if (state->kind != EntryKind::Regular)
        return forecast;
    // Links come before size: an empty file with other hard links is OtherLinks, not Empty.
    if (state->links > 1) {
        forecast.kind = ForecastKind::OtherLinks;
        return forecast;
    }
    if (state->size == 0) {
        forecast.kind = ForecastKind::Empty;
        return forecast;
    }
    // Only a regular file with content gets this look; every earlier return leaves onFlash false.
    forecast.onFlash = platform::OnFlashStorage(*folder, name);
    // A look that changes nothing: pending writes are not placed first.
    const platform::FilePlacement now = platform::ReadPlacement(*folder, name, false);
    forecast.placement = ForeseeRewrite(now);
    // Content kept elsewhere outweighs every other case; a sparse file is decided before memory
    // and room, and memory before room, so a file too large for memory says so even on a full
    // disk.
    if (forecast.placement.Kept()) {
        forecast.kind = ForecastKind::NotInPlace;
    } else if (now.Sparse()) {
        // Its holes stay holes: neither the container nor the memory budget is involved.
        forecast.kind = ForecastKind::Sparse;
        forecast.dataRanges = now.dataRanges->size();
    } else if (!ContainerFitsMemoryNow(state->size, options)) {
        forecast.kind = ForecastKind::Streamed;
        forecast.detail = "too large to be held in memory";
    } else if (TooFullForContainer(*folder, name, state->size)) {
        forecast.kind = ForecastKind::Streamed;
        forecast.detail = "the disk may be too full for the container";
    } else {
        forecast.kind = ForecastKind::InPlace;
    }
    return forecast;
}

DeletionForecast ForecastDeletion(const fs::path& listed, const RewriteOptions& options) {
    // No walked folder and no name: the first overload splits the path and opens its folder
    // itself.
    return ForecastDeletion(FileInFolder{nullptr, {}, listed}, options);
}

}  // namespace crds
