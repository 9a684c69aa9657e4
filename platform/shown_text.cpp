#include "platform/shown_text.h"

#include "platform/path_text.h"
#include "platform/utf8.h"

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

// The length of the UTF-8 sequence starting at `at`, 0 when it is no valid sequence or
// a C1 control, which is escaped like the bytes that are no UTF-8.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    char32_t code = 0;
    const std::size_t length = Utf8SequenceAt(text, at, &code);
    return length != 0 && code >= 0x80 && code <= 0x9F ? 0 : length;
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
