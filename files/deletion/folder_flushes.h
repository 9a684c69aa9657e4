#pragma once
// Folder flushes shared by the files under way at once. A file renamed or removed in a
// folder waits until a flush of that folder that began after its change has ended; the
// changes that came in while one flush was running all go with the next one. So a run
// with many small files in one folder pays one flush for the renames of every file then
// under way, and one for their removals, rather than one per file. Each file still goes
// on only once the flush that covers its change is over, and a flush that fails is the
// failure of every file it was to cover.
//
// Folders are told apart by their identity, not their paths: two handles of one folder
// share its flushes, and a folder put in another's place meanwhile never does.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace crds {

class FileLayer;
class FolderHandle;

class FolderFlushes {
public:
    // Makes what was changed in `folder` before the call last, through `files` (the
    // caller's file layer, should this call be the one to flush). Raises what the
    // flush raised.
    void Flush(FileLayer& files, const FolderHandle& folder);

    // Calls so far, and flushes made for them (each covering one call or more).
    std::uint64_t Calls() const;
    std::uint64_t Made() const;

private:
    struct Failure {
        std::uint64_t after;  // the flush covered the calls after this one
        std::uint64_t upTo;   // up to this one
        std::exception_ptr error;
    };
    struct Folder {
        std::uint64_t asked = 0;  // calls so far
        std::uint64_t done = 0;   // calls covered by a flush that is over
        bool running = false;
        std::vector<Failure> failures;
    };

    mutable std::mutex mutex_;
    std::condition_variable over_;
    std::map<std::pair<std::uint64_t, std::uint64_t>, Folder> folders_;
    std::uint64_t calls_ = 0;
    std::uint64_t made_ = 0;
};

}  // namespace crds
