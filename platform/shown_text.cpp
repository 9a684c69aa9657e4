#include "platform/shown_text.h"

#include "platform/path_text.h"

namespace crds {

namespace {

#ifdef _WIN32
constexpr bool kEscapeBackslash = false;  // the separator; never part of a name
#else
constexpr bool kEscapeBackslash = true;
#endif

void AppendHex(std::string& out, unsigned char byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

// The length of the UTF-8 sequence starting at `at`, 0 when it is no valid sequence.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t min = 0;
    char32_t code = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    if (code >= 0x80 && code <= 0x9F)
        return 0;  // C1 controls: escaped like bytes
    return length;
}

}  // namespace

std::string ShownText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\\' && kEscapeBackslash) {
            out += "\\\\";
            ++at;
        } else if (byte == '\n') {
            out += "\\n";
            ++at;
        } else if (byte == '\t') {
            out += "\\t";
            ++at;
        } else if (byte == '\r') {
            out += "\\r";
            ++at;
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendHex(out, byte);
            ++at;
        } else if (const std::size_t length = SequenceLength(text, at); length == 0) {
            AppendHex(out, byte);
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string ShownPath(const std::filesystem::path& path) {
    return ShownText(PathUtf8(path));
}

}  // namespace crds
