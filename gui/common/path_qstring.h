#pragma once
// List items and dialog results are QStrings; the file services take std::filesystem
// paths. These convert between the two without loss. On Windows a path is UTF-16, as a
// QString is. On POSIX a name is any bytes: UTF-8 is decoded, and each byte that is no
// part of valid UTF-8 becomes a lone low surrogate U+DC80..U+DCFF, which no valid name
// can hold, so the way back gives exactly the bytes the system gave (a lossy decoding
// would turn two different names into the same text, and the run would destroy the
// wrong one). The view shows such a character as a replacement mark.

#include <QString>
#include <filesystem>

namespace crds {

QString PathToQString(const std::filesystem::path& path);
std::filesystem::path QStringToPath(const QString& text);

// An item as the list shows it: control characters and bytes that are no UTF-8 written
// as escapes ("\n", "\x1B", "\xFF"), so that a name cannot pass for two lines or for
// another name. Only for showing; the item itself keeps its bytes.
QString DisplayedPath(const QString& item);

}  // namespace crds
