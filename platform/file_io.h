#pragma once
// The engine's file layer. The engine reads and rewrites only the listed file itself:
// every open refuses to follow a symbolic link and accepts only a regular file, so a
// link, folder, FIFO, socket or device is reported at once and nothing goes through
// it. The layer is an interface so that tests can record the bytes written and inject
// faults; the engine uses the real one unless told otherwise.
//
// Failures raise crds::RuntimeError with a description that names what failed and the
// path, e.g. "Permission denied: /home/me/a.txt".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/entry_kind.h"
#include "platform/folder_handle.h"

namespace crds {

#ifdef _WIN32
using NativeFile = void*;  // HANDLE
inline NativeFile NoNativeFile() {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));  // INVALID_HANDLE_VALUE
}
#else
using NativeFile = int;
inline NativeFile NoNativeFile() {
    return -1;
}
#endif

struct EntryInfo {
    EntryKind kind = EntryKind::Missing;
    std::uint64_t size = 0;  // bytes, for a regular file
};

// One open regular file; closing it (destructor) ignores errors, Close reports them.
class OpenFile {
public:
    virtual ~OpenFile() = default;
    virtual std::uint64_t Size() = 0;
    // Reads up to count bytes at offset; fewer only at the end of the file. Two threads
    // may read one file at once, at different offsets (a big file is read that way).
    virtual std::size_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t count) = 0;
    // Writes all count bytes at offset.
    virtual void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) = 0;
    // Makes everything written so far reach stable storage.
    virtual void Flush() = 0;
    // Asks the system to start writing the range out now, without waiting for it, so
    // that a later Flush finds little left to do. Only a hint: errors surface at Flush.
    virtual void StartWriteback(std::uint64_t /*offset*/, std::uint64_t /*count*/) {}
    virtual void Truncate(std::uint64_t length) = 0;
    virtual void Close() = 0;
    // The system's own handle, for what only the platform layer does with an open file
    // (its identity, its attributes); -1 / null where there is none (a test double).
    virtual NativeFile Native() { return NoNativeFile(); }
};

class FileLayer {
public:
    virtual ~FileLayer() = default;
    // What stands at the path itself, never following a symbolic link. Never throws:
    // anything that cannot be looked at is Missing.
    virtual EntryInfo Inspect(const std::filesystem::path& path) noexcept = 0;
    // An existing regular file, for reading.
    virtual std::unique_ptr<OpenFile> OpenRead(const std::filesystem::path& path) = 0;
    // A regular file for writing in place, created when missing; never truncated here.
    virtual std::unique_ptr<OpenFile> OpenWrite(const std::filesystem::path& path) = 0;
    // The existing regular file `name` (a bare name) in `folder`, opened once for
    // reading and rewriting in place: looked up in that folder alone, never following a
    // link, never created. A layer that does not offer it (one made for the engine's
    // own operations only) refuses, and the deletion sequence reports that.
    virtual std::unique_ptr<OpenFile> OpenUpdate(const FolderHandle& folder,
                                                 const std::filesystem::path& name);
    // What the deletion sequence changes in the file's folder, here so that tests can
    // make it fail as a disk would: removes the name (platform::RemoveAt), makes the
    // folder's renames and removals reach the disk (platform::FlushFolder). Both raise
    // RuntimeError; every layer does them on the system's folders unless it says
    // otherwise.
    virtual void RemoveAt(const FolderHandle& folder, const std::filesystem::path& name,
                          NativeFile open);
    virtual void FlushFolder(const FolderHandle& folder);
    // A regular file made anew at `path` for writing (CreateNewFile below), for the
    // recovery copy written beside a file before it is rewritten in place.
    virtual std::unique_ptr<OpenFile> CreateNew(const std::filesystem::path& path);
};

// The operating system's files.
std::shared_ptr<FileLayer> RealFileLayer();

// A regular file made anew at `path` for writing (on POSIX readable by its owner alone): never
// an existing file, and never through a link standing at the name (the name is taken,
// and that is the error).
std::unique_ptr<OpenFile> CreateNewFile(const std::filesystem::path& path);

// Takes this process's hold on an open file about to be rewritten in place, so that two
// runs never rewrite the same file at once: an advisory lock the system drops when the
// file is closed or the process ends, a kill included. False when another run holds
// it; true where there is nothing to take it with (no system handle, a file system
// without such locks; not taken on Windows).
bool HoldForRewrite(NativeFile file) noexcept;

// Reads a whole file into one buffer whose capacity has `spare` bytes beyond the
// content, so that a caller can grow it a little in place. A file above `limit`
// bytes raises "File too large", one that cannot be held raises "Out of memory";
// neither reads anything.
std::vector<std::uint8_t> ReadWhole(OpenFile& file, const std::filesystem::path& path,
                                    std::uint64_t limit, std::size_t spare);

// Reads the file's first bytes into `data`; returns how many were there.
std::size_t ReadPrefix(FileLayer& files, const std::filesystem::path& path, std::uint8_t* data,
                       std::size_t count);

// Rewrites the file in place with the pieces, one after another from its start. When
// the file held more bytes than that, the old tail is first overwritten with random
// bytes and flushed, and only then is the file cut to the new length, so that the old
// content does not survive in freed blocks. Flushed before it returns.
void WriteInPlace(FileLayer& files, const std::filesystem::path& path,
                  std::span<const std::span<const std::uint8_t>> pieces);
// The same through a file already open for writing, which stays open.
void WriteInPlace(OpenFile& file, std::span<const std::span<const std::uint8_t>> pieces);

// Overwrites [from, to) of the file with random bytes, the old tail's treatment above.
void OverwriteWithRandom(OpenFile& file, std::uint64_t from, std::uint64_t to);

// "What: path", the form of every description the layer raises.
std::string DescribeFileError(const char* what, const std::filesystem::path& path);

// What to say about a path that is not a regular file, e.g.
// "Not a regular file (symbolic link): /tmp/a" ("File not found: ..." when Missing).
std::string DescribeNotRegular(EntryKind kind, const std::filesystem::path& path);

}  // namespace crds
