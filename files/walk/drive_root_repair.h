#pragma once
// The drive-root repair of list items built as folder, separator, name. When the folder
// is a root that already ends in the separator, the built path has a doubled separator
// after the root: "C:\" gives "C:\\a.txt", "/" gives "//a.txt". The repair takes the
// doubled separator back to one:
//   - Windows: every ":\\" in the path becomes ":\" (exact characters, whole path, left
//     to right without looking again at what was replaced);
//   - POSIX: a path beginning with "//" loses its first '/' (only the root can end in the
//     separator, so only the start of a built path can hold the doubled one).
// Applied by "Add File(s)" to several files chosen at once and by "Add All File(s) In
// Folder"; a single chosen file, drops and the samples are listed as built.

#include <filesystem>

namespace crds {

std::filesystem::path::string_type RepairDriveRoot(std::filesystem::path::string_type path);

}  // namespace crds
