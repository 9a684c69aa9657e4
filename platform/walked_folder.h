#pragma once
// A folder found by a folder walk, that can be opened again after it was let go. A tree
// may hold more folders than a process may keep open, so the walk keeps only a bounded
// number of them open (FolderCache, least recently used first to go). A folder let go
// is opened again inside its parent (the parent too, up to the nearest one still open),
// never following a link, and must be the very folder the walk listed (same device and
// object): a folder moved away, or replaced by a link or by another folder, is refused,
// never followed.

#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>

#include "platform/folder_entries.h"
#include "platform/folder_handle.h"

namespace crds {

class WalkedFolder;

// The folders of one or more walks that are held open, at most `capacity` of them; a
// folder in use (a FolderHandle someone still holds) stays open beyond that until it is
// let go. Any thread.
class FolderCache {
public:
    explicit FolderCache(std::size_t capacity);
    FolderCache(const FolderCache&) = delete;
    FolderCache& operator=(const FolderCache&) = delete;

    std::size_t capacity() const { return capacity_; }
    // How many folders the cache holds open right now.
    std::size_t held() const;

private:
    friend class WalkedFolder;
    std::shared_ptr<const FolderHandle> OpenLocked(const WalkedFolder& folder);
    void Hold(const WalkedFolder& folder, std::shared_ptr<const FolderHandle> handle);
    void Forget(const WalkedFolder& folder) noexcept;

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::list<const WalkedFolder*> recent_;  // most recently used first
};

class WalkedFolder : public std::enable_shared_from_this<WalkedFolder> {
public:
    // The root of a walk, opened from its path, its last part not followed. Raises
    // RuntimeError as FolderHandle::Open does.
    static std::shared_ptr<const WalkedFolder> OpenRoot(const std::filesystem::path& path,
                                                        std::shared_ptr<FolderCache> cache);

    // The subfolder `name` of this folder, as the listing found it (`identity`); nothing
    // is opened yet.
    std::shared_ptr<const WalkedFolder> Child(const std::filesystem::path& name,
                                              const platform::FileIdentity& identity) const;

    // The folder, open: from the cache, or opened again inside its parent. Raises
    // RuntimeError: "Path not found: FOLDER (...)" when the folder is no longer the one
    // walked, or what opening it met ("Permission denied: ...").
    std::shared_ptr<const FolderHandle> Open() const;

    // Where the folder was when walked, for messages.
    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder, for messages.
    std::filesystem::path PathOf(const std::filesystem::path& name) const;
    const platform::FileIdentity& identity() const { return identity_; }

    WalkedFolder(std::shared_ptr<const WalkedFolder> parent, std::filesystem::path name,
                 std::filesystem::path path, platform::FileIdentity identity,
                 std::shared_ptr<FolderCache> cache);
    ~WalkedFolder();
    WalkedFolder(const WalkedFolder&) = delete;
    WalkedFolder& operator=(const WalkedFolder&) = delete;

private:
    friend class FolderCache;
    std::shared_ptr<const FolderHandle> Reopen(const FolderHandle* parent) const;

    std::shared_ptr<const WalkedFolder> parent_;  // none for a root
    std::filesystem::path name_;                  // in the parent; the whole path for a root
    std::filesystem::path path_;
    platform::FileIdentity identity_;
    std::shared_ptr<FolderCache> cache_;
    // Guarded by the cache's mutex.
    mutable std::shared_ptr<const FolderHandle> held_;
    mutable std::list<const WalkedFolder*>::iterator slot_;
};

}  // namespace crds
