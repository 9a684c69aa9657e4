#include "platform/walked_folder.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

FolderCache::FolderCache(std::size_t capacity) : capacity_(capacity < 2 ? 2 : capacity) {}

std::size_t FolderCache::held() const {
    const std::lock_guard lock(mutex_);
    return recent_.size();
}

std::shared_ptr<const FolderHandle> FolderCache::OpenLocked(const WalkedFolder& folder) {
    // Up to the nearest folder still open (or the root), then down again one folder at
    // a time: no recursion as deep as the tree, however deep it is.
    std::vector<const WalkedFolder*> closed;
    const WalkedFolder* at = &folder;
    while (!at->held_) {
        closed.push_back(at);
        if (!at->parent_)
            break;
        at = at->parent_.get();
    }
    std::shared_ptr<const FolderHandle> handle = at->held_;
    if (handle)
        recent_.splice(recent_.begin(), recent_, at->slot_);
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        handle = (*it)->Reopen(handle.get());
        Hold(**it, handle);
    }
    return handle;
}

void FolderCache::Hold(const WalkedFolder& folder, std::shared_ptr<const FolderHandle> handle) {
    recent_.push_front(&folder);
    folder.slot_ = recent_.begin();
    folder.held_ = std::move(handle);
    while (recent_.size() > capacity_) {
        // Whoever still uses the folder keeps its handle; the cache lets it go.
        recent_.back()->held_.reset();
        recent_.pop_back();
    }
}

void FolderCache::Forget(const WalkedFolder& folder) noexcept {
    const std::lock_guard lock(mutex_);
    if (folder.held_) {
        recent_.erase(folder.slot_);
        folder.held_.reset();
    }
}

WalkedFolder::WalkedFolder(std::shared_ptr<const WalkedFolder> parent, fs::path name, fs::path path,
                           platform::FileIdentity identity, std::shared_ptr<FolderCache> cache)
    : parent_(std::move(parent)),
      name_(std::move(name)),
      path_(std::move(path)),
      identity_(identity),
      cache_(std::move(cache)) {}

WalkedFolder::~WalkedFolder() {
    cache_->Forget(*this);
    // The ancestors that only this folder still holds go one by one here, instead of
    // each in its child's destructor: a chain of thousands of folders would otherwise
    // end in a recursion as deep as the tree.
    std::shared_ptr<const WalkedFolder> parent = std::move(parent_);
    while (parent && parent.use_count() == 1) {
        // Made by make_shared as a WalkedFolder, never const itself.
        std::shared_ptr<const WalkedFolder> next =
            std::move(const_cast<WalkedFolder&>(*parent).parent_);
        parent = std::move(next);
    }
}

std::shared_ptr<const WalkedFolder> WalkedFolder::OpenRoot(const fs::path& path,
                                                           std::shared_ptr<FolderCache> cache) {
    std::shared_ptr<const FolderHandle> handle = FolderHandle::Open(path, false);
    const auto state = platform::LookAtOpen(handle->native());
    if (!state) {
        throw RuntimeError(ErrorNumber::PathFileAccess,
                           DescribeFileError("Path/File access error", path));
    }
    auto root = std::make_shared<WalkedFolder>(nullptr, path, path, state->identity, cache);
    const std::lock_guard lock(cache->mutex_);
    cache->Hold(*root, std::move(handle));
    return root;
}

std::shared_ptr<const WalkedFolder> WalkedFolder::Child(
    const fs::path& name, const platform::FileIdentity& identity) const {
    // The parent holds on to its own parent, so the chain up to the root stays known.
    return std::make_shared<WalkedFolder>(shared_from_this(), name, PathOf(name), identity, cache_);
}

std::shared_ptr<const FolderHandle> WalkedFolder::Open() const {
    const std::lock_guard lock(cache_->mutex_);
    return cache_->OpenLocked(*this);
}

fs::path WalkedFolder::PathOf(const fs::path& name) const {
    // As FolderHandle::PathOf does, so the root is shown as given.
    return FolderHandle::JoinedPath(path_, name);
}

std::shared_ptr<const FolderHandle> WalkedFolder::Reopen(const FolderHandle* parent) const {
    std::shared_ptr<const FolderHandle> handle;
    try {
        handle =
            parent != nullptr ? parent->OpenChild(name_, path_) : FolderHandle::Open(name_, false);
    } catch (const RuntimeError& error) {
        if (error.number() != ErrorNumber::PathNotFound)
            throw;  // permission, too many open files: said as they are
    }
    std::optional<platform::EntryState> state;
    if (handle)
        state = platform::LookAtOpen(handle->native());
    if (!state || state->identity != identity_) {
        throw RuntimeError(ErrorNumber::PathNotFound,
                           DescribeFileError("Path not found", path_) +
                               " (no longer the folder walked: it was moved or replaced since)");
    }
    return handle;
}

}  // namespace crds
