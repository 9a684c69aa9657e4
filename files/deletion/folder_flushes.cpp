#include "files/deletion/folder_flushes.h"

#include <optional>

#include "platform/file_io.h"
#include "platform/folder_entries.h"
#include "platform/folder_handle.h"

namespace crds {

void FolderFlushes::Flush(FileLayer& files, const FolderHandle& folder) {
    // The identity of the folder held open, not of what its path leads to now.
    const std::optional<platform::EntryState> state =
        platform::LookAtOpen(static_cast<NativeFile>(folder.native()));
    std::unique_lock lock(mutex_);
    ++calls_;
    if (!state) {
        // Not known for sure to be any other file's folder: flushed for this file alone.
        ++made_;
        lock.unlock();
        files.FlushFolder(folder);
        return;
    }
    Folder& queue = folders_[{state->identity.device, state->identity.object}];
    const std::uint64_t ticket = ++queue.asked;
    while (queue.done < ticket) {
        if (queue.running) {
            over_.wait(lock);
            continue;
        }
        // Every call so far made its change before it asked: one flush begun now covers
        // them all.
        queue.running = true;
        const std::uint64_t after = queue.done;
        const std::uint64_t upTo = queue.asked;
        std::exception_ptr error;
        lock.unlock();
        try {
            files.FlushFolder(folder);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        ++made_;
        if (error)
            queue.failures.push_back(Failure{after, upTo, error});
        queue.done = upTo;
        queue.running = false;
        over_.notify_all();
    }
    for (const Failure& failure : queue.failures) {
        if (ticket > failure.after && ticket <= failure.upTo)
            std::rethrow_exception(failure.error);
    }
}

std::uint64_t FolderFlushes::Calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

std::uint64_t FolderFlushes::Made() const {
    const std::lock_guard lock(mutex_);
    return made_;
}

}  // namespace crds
