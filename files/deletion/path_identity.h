#pragma once
// When two listed paths name the same entry: "/a/b.txt", "/a//b.txt", "/a/./b.txt" and,
// from the current folder "/a", "b.txt" all do. Text only: nothing is looked up on the
// disk (the file may be gone), links are not resolved.

#include <filesystem>
#include <vector>

#include "platform/file_in_folder.h"

namespace crds {

// The path made absolute (from the current folder) and lexically normal.
std::filesystem::path PathIdentity(const std::filesystem::path& path);

// Keeps the first of every group of paths with the same identity, in order.
void DropRepeatedPaths(std::vector<std::filesystem::path>& paths);

// Keeps the first of every group of listed files that are one entry on the disk, in
// order: the same path as text, or, looked up before the run, the same name in the
// same folder reached another way (a linked folder, a bind mount: the folders match
// by device and inode), or the same file where it has one name alone. Names of one
// file with several hard links stay apart. Files that cannot be looked at are told
// apart by their text alone.
void DropRepeatedFiles(std::vector<FileInFolder>& files);

}  // namespace crds
