#pragma once
// The name a listed file takes before its content is rewritten: its bare name
// scrambled with key A and the start factor 0.37, cut to what file systems accept.

#include <cstddef>
#include <string>
#include <string_view>

namespace crds {

// The longest name common file systems take: 255 UTF-16 units on NTFS, 255 bytes on
// ext4 and most others. Scrambled names are ASCII, so both limits are the same.
inline constexpr std::size_t kMaxNameLength = 255;

// CryptText(TextMode::Scramble, key A, name, 0.37). Every character of a name becomes two, so a
// name of 127 characters or more would give a name no file system takes: the result is cut to
// kMaxNameLength, and a space that would then end it is dropped too (Windows refuses names ending
// in a space). Raises what CryptText raises.
std::u16string ScrambledName(std::u16string_view name);

// The cut on its own.
std::u16string CutToNameLimit(std::u16string name);

}  // namespace crds
