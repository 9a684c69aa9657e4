#pragma once
// File services of the platform layer, free of Qt so the command line shares them.
// On POSIX: hidden = name begins with '.', nothing is a system file, "archive"
// only makes the file writable by its owner, read-only = not writable by its owner.
// Failures raise crds::RuntimeError with a description a user understands
// (e.g. "Permission denied: /path/file").

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/entry_kind.h"

namespace crds::platform {

namespace fs = std::filesystem;

enum Attribute : std::uint32_t {
    kReadOnly = 0x1,
    kHidden = 0x2,
    kSystem = 0x4,
    kDirectory = 0x10,
    kArchive = 0x20,
};

// True when the path's time stamp can be read (file or folder); never throws.
bool FileExists(const fs::path& path) noexcept;

#ifdef _WIN32
// What the names in a held folder go through on Windows (folder_entries.h), where the
// held folder keeps its path.
// Deletes a file (a symbolic link itself, never its target); every error is swallowed.
void KillFile(const fs::path& path) noexcept;
// Renames in place; never replaces an existing file (raises "File already exists").
// A symbolic link is renamed as a link.
void RenameNoReplace(const fs::path& from, const fs::path& to);
// Sets the attributes of the path itself (not following a symbolic link).
void SetAttributes(const fs::path& path, std::uint32_t attributes);
#endif

struct DirEntry {
    fs::path name;             // bare name
    EntryKind type;            // never Missing
    std::uint32_t attributes;  // kHidden / kSystem / kReadOnly / kDirectory as they apply
};

// The entries of one folder (no "." or ".."), in a stable order (byte order of the
// names). Raises RuntimeError when the folder cannot be read.
std::vector<DirEntry> ListDirectory(const fs::path& folder);

// Like ListDirectory, but without the per-entry status read that kReadOnly needs:
// the attribute bits hold kHidden, kSystem and kDirectory only. The folder walk
// uses it: a large tree would otherwise cost one status read per file.
std::vector<DirEntry> ListDirectoryTypes(const fs::path& folder);

// The folder of the running executable, without a trailing separator.
fs::path ProgramFolder();

// Makes sure a rename or delete in `folder` reaches the disk (fsync of the folder);
// errors ignored.
void SyncFolder(const fs::path& folder) noexcept;

}  // namespace crds::platform
