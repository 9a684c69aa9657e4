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

// The line's sentences, so that a front end can show it in another language; the
// defaults are the English ones, which crds-cli prints. The reasons themselves ("btrfs:
// copy-on-write") come from PlacementVerdict::Describe and stay as they are.
struct KeptContentTexts {
    // %1 the kind of file system, below.
    std::string theFileIsOn = "The file is on %1: its old content will stay on the drive.";
    // %1 how many (1) of the %2 listed files, %3 the kind of file system.
    std::string oneOfIsOn = "%1 of the %2 files is on %3: its old content will stay on the drive.";
    std::string manyOfAreOn =
        "%1 of the %2 files are on %3: their old content will stay on the drive.";
    // The same with the reasons, "; " between them, as %1 (%3 after a count).
    std::string theFileCannot =
        "The file cannot be overwritten in place (%1): its old content will stay on the drive.";
    std::string oneOfCannot =
        "%1 of the %2 files cannot be overwritten in place (%3): its old content will stay on "
        "the drive.";
    std::string manyOfCannot =
        "%1 of the %2 files cannot be overwritten in place (%3): their old content will stay "
        "on the drive.";
    // The kinds of file system; %1 the kind, %2 the file system's name.
    std::string copyOnWrite = "a copy-on-write file system";
    std::string logStructured = "a log-structured file system";
    std::string dataJournal = "a file system that keeps copies of file content in its journal";
    std::string remote = "a network file system";
    std::string userSpace = "a FUSE file system";
    std::string kindNamed = "%1 (%2)";
};

// `kept` holds the foreseen verdict of each listed file that cannot be overwritten in
// place, `total` counts all listed files. Empty when `kept` is.
std::string KeptContentWarning(const std::vector<PlacementVerdict>& kept, std::size_t total,
                               const KeptContentTexts& texts = {});

// The warning for the listed files, each looked at without being touched.
std::string KeptContentWarning(const std::vector<std::filesystem::path>& listed);

}  // namespace crds
