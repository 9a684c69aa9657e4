#pragma once
// Where the side files (hand cursor, skin, splash pictures, samples) are looked up. Beside
// the executable first: the build tree and a program unpacked into a folder of its own
// (Windows) keep them there. An installation keeps them in share/crds/ of its prefix,
// beside bin/: "/usr/bin/crds" finds them in "/usr/share/crds".

#include <filesystem>

namespace crds {

// The folder beside the executable when any side file is there; otherwise
// "../share/crds" from it when that folder exists; otherwise the executable's folder
// (the program then runs without its side files, as without any of them).
std::filesystem::path SideFilesFolder(const std::filesystem::path& executableFolder);

}  // namespace crds
