#pragma once
// The running user's own folder for what a run leaves for the next one (the records of
// deletion runs under way): $XDG_STATE_HOME/crds, by default ~/.local/state/crds, on
// POSIX; %LOCALAPPDATA%\crds on Windows. It is made open to its owner alone, and is used
// only while it is a real folder of the running user that nobody else may write to:
// another user's folder (a HOME kept by sudo) is never read or written.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/folder_handle.h"

namespace crds::platform {

// Where the folder is; empty when neither the variable nor a home folder is known.
std::filesystem::path StateFolderPath();

// The folder held open. With `create`, it is made when missing (missing folders above it
// too, open to the owner alone); without, nothing when it is not there. Raises
// RuntimeError when it cannot be made or opened, or is not the running user's own.
std::shared_ptr<const FolderHandle> OpenStateFolder(bool create);

// The running process's id, for names that no other process running at once can choose.
std::uint64_t ProcessId();

}  // namespace crds::platform
