#pragma once
// The words a free-space wipe ends with, the same in the window and on the command line:
// how much free space was overwritten and how fast, what was not reached and why, and
// anything that failed. UTF-8, lines split by '\n', no newline at the end.

#include <string>

#include "files/wipe/free_space_wipe.h"

namespace crds {

enum class LeftoverLines { Include, Omit };  // Omit where they were said as they happened

// The line that says a working folder of an earlier wipe was removed.
std::string LeftoverRemovedText(const std::filesystem::path& leftover);

std::string WipeSummaryText(const FreeSpaceWipeResult& result,
                            LeftoverLines leftovers = LeftoverLines::Include);

}  // namespace crds
