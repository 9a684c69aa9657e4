#pragma once
// What a folder walk lends from its host: an event pump, called where the walk yields
// so a window stays responsive, and a report for a folder that cannot be read. Both may
// be empty: no pump means nothing to yield to; no report means the error is raised.

#include <filesystem>
#include <functional>

#include "platform/runtime_error.h"

namespace crds {

using EventPump = std::function<void()>;
using FolderError =
    std::function<void(const std::filesystem::path& folder, const RuntimeError& error)>;

}  // namespace crds
