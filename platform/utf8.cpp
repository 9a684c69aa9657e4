/*
 * Decodes the one UTF-8 sequence that starts at a byte offset. The lead byte fixes the length and
 * the smallest code point that length may encode, and each continuation byte adds six bits.
 * Overlong forms, surrogates and values above U+10FFFF give 0.
 */
#include "platform/utf8.h"

namespace crds {

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t* code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t least = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        length = 1, value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, least = 0x80, value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, least = 0x800, value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, least = 0x10000, value = lead & 0x07u;
    } else {
        return 0;
    }
    // `at` must be below `text.size()`, since `text[at]` was already read. A four-byte lead with
    // two bytes left gives 2 < 4 and 0.
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    // For example, C0 80 builds 0, which is below the two-byte least of 0x80, so this overlong
    // form of U+0000 is refused.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    if (code != nullptr)
        *code = value;
    return length;
}

}  // namespace crds
