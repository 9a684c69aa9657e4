#pragma once
// What a folder tree holds, entry by entry, without following links: the proof that a
// run touched nothing it was not given. Each entry maps its path relative to the root
// to its kind, permission bits and content (a file's bytes, a link's target).

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace crds::test {

using TreeSnapshot = std::map<std::string, std::string>;

inline std::string DescribeEntry(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "missing";
    const std::string mode = std::to_string(info.st_mode & 07777);
    if (S_ISLNK(info.st_mode))
        return "link -> " + std::filesystem::read_symlink(path).string();
    if (S_ISDIR(info.st_mode))
        return "folder " + mode;
    if (!S_ISREG(info.st_mode))
        return "special " + mode;
    std::ifstream in(path, std::ios::binary);
    return "file " + mode + " links " + std::to_string(info.st_nlink) + ": " +
           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry under `root` (the root itself too, as "."); entries for which `skip`
// answers true are left out (with everything under them).
template <typename Skip>
TreeSnapshot SnapshotTree(const std::filesystem::path& root, Skip skip) {
    TreeSnapshot snapshot;
    snapshot["."] = DescribeEntry(root);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (skip(it->path())) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                it.disable_recursion_pending();
            continue;
        }
        snapshot[std::filesystem::relative(it->path(), root).string()] = DescribeEntry(it->path());
    }
    return snapshot;
}

inline TreeSnapshot SnapshotTree(const std::filesystem::path& root) {
    return SnapshotTree(root, [](const std::filesystem::path&) { return false; });
}

}  // namespace crds::test
