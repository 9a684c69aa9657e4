#pragma once
// Windows-1252 stands in for the ANSI code page: every place where text becomes
// bytes goes through here. One character is one UTF-16 code unit; a character the
// code page cannot represent becomes '?' (no best-fit). The five bytes the code page
// leaves undefined (81 8D 8F 90 9D) map to and from U+0081..U+009D as Windows does.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crds {

std::uint8_t AnsiByte(char16_t c);
char16_t AnsiChar(std::uint8_t b);

std::vector<std::uint8_t> ToAnsi(std::u16string_view text);
std::u16string FromAnsi(const std::uint8_t* bytes, std::size_t count);

// UTF-8 <-> UTF-16 helpers for paths and messages (invalid UTF-8 becomes U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace crds
