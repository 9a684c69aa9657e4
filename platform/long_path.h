#pragma once
// Windows paths beyond the classic length limit. The system's file calls refuse a path
// of MAX_PATH (260) characters or more, and CreateDirectoryW one above 248, unless it is
// given in the extended form ("\\?\C:\..." or "\\?\UNC\server\share\..."), which the
// system takes as it is, without normalising it. Every file call of the Windows layer
// passes its path through LongPathForm, so a deep folder tree or a long name is
// destroyed like any other.
#ifdef _WIN32

#include <filesystem>
#include <string>

namespace crds {

// A path the system's wide file calls accept whatever its length: a short path as it
// is (so the system normalises it as always), a long one made absolute and normalised
// as the system would ("/" to "\", "." and ".." resolved, trailing dots and blanks of
// the last part dropped) and put in the extended form. A path already in the extended
// or device form ("\\?\", "\\.\") is left alone.
std::wstring LongPathForm(const std::filesystem::path& path);

}  // namespace crds

#endif  // _WIN32
