#pragma once
// What a deletion run says when files were overwritten while their file system kept the
// old content elsewhere on the drive: which file systems, that wiping their free space
// destroys that content, and the command that does it.

#include <filesystem>
#include <string>
#include <vector>

namespace crds {

struct RunSummary;

struct WipeFreePlace {
    std::filesystem::path mountPoint;
    std::string fileSystem;  // its type ("btrfs"); may be empty
    // Where to run the wipe: the mount point when this process may write there, else the
    // folder of the first such file (whose own folder it could change).
    std::filesystem::path folder;
};

// The distinct file systems holding the folders of `files`, in the order first met.
// Files whose folder cannot be looked at any more are left out.
std::vector<WipeFreePlace> WipeFreePlaces(const std::vector<std::filesystem::path>& files);

// The places of the run's files whose old content the file system kept elsewhere.
std::vector<WipeFreePlace> KeptContentPlaces(const RunSummary& summary);

// "btrfs at /mnt/data", or the mount point alone.
std::string PlaceText(const WipeFreePlace& place);

// The lines for the end of the run (empty when `places` is): the file systems named,
// what wiping their free space does, and one `crds-cli wipe-free FOLDER` line each,
// the folder quoted for a POSIX shell where it needs it. UTF-8, lines split by '\n'.
std::string WipeFreeOfferText(const std::vector<WipeFreePlace>& places);

}  // namespace crds
