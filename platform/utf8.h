#pragma once
// The one reading of UTF-8 that every part of crds shares (names shown in messages, the
// window's paths, the engine's UTF-16 conversion), so that they all agree on which
// bytes are UTF-8 and which are not.

#include <cstddef>
#include <string_view>

namespace crds {

// The length (1 to 4) of the valid UTF-8 sequence that starts at `at` in `text`, and
// the code point it encodes in `code` when that is given; 0 where the bytes there are
// no valid UTF-8: a byte that starts no sequence, a sequence cut short, an overlong
// form, a surrogate or a code point above U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t* code = nullptr);

}  // namespace crds
