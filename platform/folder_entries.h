#pragma once
// What the deletion sequence does to one name inside a folder it holds open: look at
// it, rename it without replacing anything, make it readable and writable by its owner,
// remove it. The name is looked up in that folder alone, so a folder on the way that
// was moved or replaced by a link since the folder was opened changes nothing.
// Failures raise crds::RuntimeError with a description naming the path.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/entry_kind.h"
#include "platform/file_io.h"
#include "platform/file_services.h"
#include "platform/folder_handle.h"

namespace crds::platform {

// Which file object a name leads to: two names lead to the same file when these match.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t object = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct EntryState {
    EntryKind kind = EntryKind::Other;  // never Missing
    FileIdentity identity;
    std::uint64_t links = 0;  // hard links (names) of the file
    std::uint64_t size = 0;   // bytes of content (of a file)
    // Belongs to the user running (POSIX: the effective user); not looked at on Windows.
    bool own = true;
};

// What stands under `name` in `folder`, never following a link; nothing when the name
// is free or cannot be looked at. Never throws.
std::optional<EntryState> LookAt(const FolderHandle& folder,
                                 const std::filesystem::path& name) noexcept;

// The same where only a free name means that nothing is there: a look that fails for
// any other reason (an I/O error, a folder that may not be searched) raises
// RuntimeError naming the path, for it says nothing about whether the file is there.
std::optional<EntryState> EntryAt(const FolderHandle& folder, const std::filesystem::path& name);

// The same for a whole path, its last part not followed.
std::optional<EntryState> LookAtPath(const std::filesystem::path& path) noexcept;

// The same for a file already open; nothing without a system handle. Never throws.
std::optional<EntryState> LookAtOpen(NativeFile file) noexcept;

// Renames `from` to `to` in the folder; never replaces anything ("File already exists"
// naming `to` when it is taken). A symbolic link is renamed as a link.
void RenameInFolder(const FolderHandle& folder, const std::filesystem::path& from,
                    const std::filesystem::path& to);

#ifndef _WIN32
namespace detail {
// What RenameInFolder falls back on where the kernel or file system has no rename that
// refuses to replace: a hard link under the new name, then the old name removed (a
// link never replaces either); where there are no hard links (folders, some file
// systems), a look right before a plain rename. Exposed so that tests reach it on any
// file system.
void RenameInFolderFallback(const FolderHandle& folder, const std::filesystem::path& from,
                            const std::filesystem::path& to);
}  // namespace detail
#endif

// Adds read and write for the owner to the file `name`, and nothing else; a link is
// left alone. On Windows: archive alone (read-only, hidden and system would stop the
// rewrite or the delete). Errors ignored: the rewrite then says what it could not do.
void AddOwnerReadWrite(const FolderHandle& folder, const std::filesystem::path& name) noexcept;

// The archive-only attribute on the file `name` (on POSIX: writable by its owner).
// Raises "File not found" when nothing has the name.
void SetArchiveAt(const FolderHandle& folder, const std::filesystem::path& name);

// Removes the name (a link as itself, never a folder). `open` is the file as the run
// holds it open, if it does: Windows deletes through that handle (the name goes when it
// is closed), as another name could not be deleted while it is open. A name already
// free is no error; any other failure raises RuntimeError naming the path.
void RemoveAt(const FolderHandle& folder, const std::filesystem::path& name,
              NativeFile open = NoNativeFile());

// The entries of the folder (no "." or ".."), with their types as ListDirectoryTypes
// gives them, in byte order of the names. Raises RuntimeError when it cannot be read.
std::vector<DirEntry> ListFolderAt(const FolderHandle& folder);

// Makes a rename or removal in the folder reach the disk; errors ignored.
void SyncFolder(const FolderHandle& folder) noexcept;

// The same, raising RuntimeError when the disk did not take it (an I/O error): what
// was done in the folder may then be undone by the next mount. A folder that cannot be
// flushed at all (the file system offers no such flush, a folder opened only as a
// place) is no error.
void FlushFolder(const FolderHandle& folder);

}  // namespace crds::platform
