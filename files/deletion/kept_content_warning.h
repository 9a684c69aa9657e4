#pragma once
// The line a confirmation adds when some of the listed files lie where their old
// content would stay on the drive, e.g. "3 of the 12 files are on a copy-on-write file
// system (btrfs): their old content will stay on the drive."

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "files/deletion/placement_verdict.h"

namespace crds {

// `kept` holds the foreseen verdict of each listed file that cannot be overwritten in
// place, `total` counts all listed files. Empty when `kept` is.
std::string KeptContentWarning(const std::vector<PlacementVerdict>& kept, std::size_t total);

// The warning for the listed files, each looked at without being touched.
std::string KeptContentWarning(const std::vector<std::filesystem::path>& listed);

}  // namespace crds
