#pragma once
// Name scrambling: a small keyed chaining transform of a text into upper-case
// hexadecimal groups and back. Self-contained; touches no engine state.

#include <string>
#include <string_view>

namespace crds {

// mode "E" scrambles, "D" unscrambles, anything else gives "". Raises RuntimeError
// InvalidArgument (empty key with work to do) or Overflow.
std::u16string CryptText(std::u16string_view mode, std::u16string_view key,
                         std::u16string_view text, double factor);

}  // namespace crds
