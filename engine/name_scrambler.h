#pragma once
// Name scrambling: a small keyed chaining transform of a text into upper-case
// hexadecimal groups and back. Self-contained; touches no engine state.

#include <optional>
#include <string>
#include <string_view>

namespace crds {

enum class TextMode { Scramble, Unscramble };

// The mode letters of the text interface: "E" scrambles, "D" unscrambles; any other
// text is no mode (and scrambles nothing).
std::optional<TextMode> TextModeFromLetter(std::u16string_view letter);

// Scrambles or unscrambles `text` under `key`; `factor` picks the start value when
// scrambling. Raises RuntimeError InvalidArgument (empty key with work to do) or
// Overflow.
std::u16string CryptText(TextMode mode, std::u16string_view key, std::u16string_view text,
                         double factor);

}  // namespace crds
