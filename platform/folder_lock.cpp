// What both platforms share: a lock moves with its handle and is released once.
#include "platform/folder_lock.h"

namespace crds::platform {

FolderLock::FolderLock(FolderLock&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

FolderLock::~FolderLock() {
    Release();
}

}  // namespace crds::platform
