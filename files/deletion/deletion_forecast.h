#pragma once
// What a deletion would do to a listed file, found out without touching it: overwrite
// it in place (as a container, or by streamed random bytes), or not, and why. The
// command line's check prints it; the window's confirmation warns with it.

#include <cstddef>
#include <filesystem>
#include <string>

#include "files/deletion/placement_verdict.h"
#include "files/deletion/rewrite_options.h"
#include "platform/file_in_folder.h"

namespace crds {

enum class ForecastKind {
    InPlace,       // rewritten in place as a scrambled container
    Streamed,      // overwritten in place by streamed random bytes
    Sparse,        // a file with holes: random bytes over its data ranges only, in place
    Empty,         // nothing to overwrite; removed
    NotInPlace,    // the file system would keep the old content elsewhere
    SymbolicLink,  // the link removed, its target left as it is
    OtherLinks,    // this name removed, the content left for the other names
    NotPermitted,  // the user may not rename, rewrite or delete it
    NotFound,      // nothing at the path
    NotAFile,      // a folder, left alone, or a special file, removed unwritten
};

struct DeletionForecast {
    std::filesystem::path path;
    ForecastKind kind = ForecastKind::NotFound;
    std::string detail;          // why streamed, not permitted, or what it is instead
    PlacementVerdict placement;  // for a regular file with content
    std::size_t dataRanges = 0;  // Sparse: how many stretches hold data
    bool onFlash = false;

    // The content would be destroyed where it lies (or there is none).
    bool CanDestroy() const {
        return kind == ForecastKind::InPlace || kind == ForecastKind::Streamed ||
               kind == ForecastKind::Sparse || kind == ForecastKind::Empty;
    }
    // In a few words, e.g. "cannot overwrite in place (btrfs: copy-on-write): its old
    // content would stay on the drive".
    std::string Describe() const;
};

// Looks at the file where the deletion would: inside its folder as held open (a walked
// file), or inside the folder of its path opened as the deletion opens it (a file given
// by its path, `file.folder` empty). Nothing on the way is looked up by name again, so a
// path beyond the system's limit is forecast as it would be deleted.
DeletionForecast ForecastDeletion(const FileInFolder& file, const RewriteOptions& options = {});
DeletionForecast ForecastDeletion(const std::filesystem::path& listed,
                                  const RewriteOptions& options = {});

}  // namespace crds
