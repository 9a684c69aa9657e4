#pragma once
// Text that names a path in a message, made safe to show: a name may hold a line break
// or a terminal control sequence, which would forge a line of the report or redraw the
// screen. Control characters (C0, DEL, C1) and bytes that are no UTF-8 are written as
// escapes ("\n", "\t", "\r", "\x1B", "\xFF"), and so is the backslash itself ("\\"),
// so that every shown text reads back to one text alone: a name holding a backslash and
// an "n" is not shown as a line break is. Everything else (printable UTF-8, accents,
// CJK, emoji) is kept as it is. Every message that shows a name or a user's text goes
// through here, on stdout and stderr alike.
//
// On Windows the backslash separates a path's parts and no name can hold it (nor a
// control character): it is kept as it is there, so that paths read as Windows shows them.

#include <filesystem>
#include <string>
#include <string_view>

namespace crds {

std::string ShownText(std::string_view text);  // UTF-8 (or any bytes) in, UTF-8 out
std::string ShownPath(const std::filesystem::path& path);

}  // namespace crds
