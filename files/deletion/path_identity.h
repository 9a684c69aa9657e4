#pragma once
// When two listed paths name the same entry: "/a/b.txt", "/a//b.txt", "/a/./b.txt" and,
// from the current folder "/a", "b.txt" all do. Text only: nothing is looked up on the
// disk (the file may be gone), links are not resolved.

#include <filesystem>
#include <vector>

namespace crds {

// The path made absolute (from the current folder) and lexically normal.
std::filesystem::path PathIdentity(const std::filesystem::path& path);

// Keeps the first of every group of paths with the same identity, in order.
void DropRepeatedPaths(std::vector<std::filesystem::path>& paths);

}  // namespace crds
