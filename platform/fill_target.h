#pragma once
// The file system as a free-space wipe sees it: how much room is free, and files that
// take it up. The wipe works through this interface so that tests can give it a small
// simulated disk instead of filling the machine's own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/folder_entries.h"
#include "platform/folder_handle.h"

namespace crds::platform {

// Why a write or a flush took fewer bytes than it was given.
enum class WriteStop {
    None,          // everything was taken
    NoSpace,       // the file system is full
    Quota,         // the user's disk quota is used up
    FileTooLarge,  // this file cannot grow further (file system or process limit)
    Failed,        // any other error (see the message)
};

struct WriteResult {
    std::size_t written = 0;
    WriteStop stop = WriteStop::None;
    std::string error;  // what failed, for a user; empty when stop is None
};

// One fill file, open for writing; closed when destroyed.
class FillFile {
public:
    virtual ~FillFile() = default;
    // Writes all of `bytes` unless the file system refuses part of it.
    virtual WriteResult Write(std::span<const std::uint8_t> bytes) = 0;
    // Makes what was written reach the disk (fsync). A file that is removed before its
    // bytes reached the disk may never have overwritten anything.
    virtual WriteResult Flush() = 0;
};

struct SpaceFigures {
    std::uint64_t blockSize = 0;       // the file system's allocation unit
    std::uint64_t availableBytes = 0;  // free space this process may take
    std::uint64_t reservedBytes = 0;   // free, but kept for the administrator out of our reach
    std::string fileSystem;            // its type as the system names it ("ext4"); may be empty
};

class FillTarget {
public:
    virtual ~FillTarget() = default;
    // The figures of the file system holding the folder held open; raises
    // crds::RuntimeError.
    virtual SpaceFigures Space(const FolderHandle& folder) = 0;
    // Creates the new file `name` in the folder held open (never an existing one, never
    // through a link), readable by its owner alone. Null, with `failure` saying why, when
    // it cannot be created.
    virtual std::unique_ptr<FillFile> Create(const FolderHandle& folder,
                                             const std::filesystem::path& name,
                                             WriteResult& failure) = 0;
    // Makes the names made and removed in the folder held open reach the disk; raises
    // crds::RuntimeError when the disk did not take them (platform::FlushFolder).
    virtual void FlushFolder(const FolderHandle& folder) { platform::FlushFolder(folder); }
};

// The real file systems of this machine.
FillTarget& SystemFillTarget();

}  // namespace crds::platform
