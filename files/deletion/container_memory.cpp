#include "files/deletion/container_memory.h"

namespace crds {

bool ContainerMemory::Take(std::uint64_t size, const RewriteOptions& options) {
    const std::lock_guard lock(mutex_);
    // Read under the lock, so that no two files take the same free memory.
    if (!ContainerFitsMemoryNow(size, options, held_))
        return false;
    held_ += size;
    return true;
}

void ContainerMemory::Give(std::uint64_t size) {
    const std::lock_guard lock(mutex_);
    held_ -= size;
}

ContainerRoom::ContainerRoom(std::uint64_t size, const RewriteOptions& options)
    : shared_(options.sharedMemory),
      size_(size),
      granted_(shared_ != nullptr ? shared_->Take(size, options)
                                  : ContainerFitsMemoryNow(size, options)) {}

ContainerRoom::~ContainerRoom() {
    if (shared_ != nullptr && granted_)
        shared_->Give(size_);
}

}  // namespace crds
