#pragma once
// Text that names a path in a message, made safe to show: a name may hold a line break
// or a terminal control sequence, which would forge a line of the report or redraw the
// screen. Control characters (C0, DEL, C1) and bytes that are no UTF-8 are written as
// escapes ("\n", "\t", "\x1B"); everything else is kept as it is.

#include <filesystem>
#include <string>
#include <string_view>

namespace crds {

std::string ShownText(std::string_view text);  // UTF-8 (or any bytes) in, UTF-8 out
std::string ShownPath(const std::filesystem::path& path);

}  // namespace crds
