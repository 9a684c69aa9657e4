#pragma once
// What a deletion run says when files were overwritten while their file system kept the
// old content elsewhere on the drive: which file systems, that wiping their free space
// destroys that content, and the command that does it.

#include <cstddef>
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

// The places of the run's files whose old content the file system kept elsewhere, where
// a wipe of their free space reaches it.
std::vector<WipeFreePlace> KeptContentPlaces(const RunSummary& summary);

// The lines for the run's files whose old content no wipe of free space reaches (kept in
// a journal, or as a whole file in an overlay's lower layer), each named with where it
// stays; empty when there are none. UTF-8, lines split by '\n'.
std::string OutOfWipeReachText(const RunSummary& summary, std::size_t namesShown = 5);

// "btrfs at /mnt/data", or the mount point alone.
std::string PlaceText(const WipeFreePlace& place);

// The lines for the end of the run (empty when `places` is): the file systems named,
// what wiping their free space does, and one `crds-cli wipe-free FOLDER` line each,
// the folder quoted for a POSIX shell where it needs it. UTF-8, lines split by '\n'.
std::string WipeFreeOfferText(const std::vector<WipeFreePlace>& places);

}  // namespace crds
