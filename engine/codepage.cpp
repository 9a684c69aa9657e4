/*
 * Converts UTF-16 text to and from Windows-1252 bytes, one code unit per byte, and converts UTF-8
 * to and from UTF-16, replacing anything malformed with U+FFFD. AnsiChar and AnsiByte hold the
 * per-character rule that ToAnsi and FromAnsi apply along a buffer. Both use the same 32-entry
 * table for 0x80..0x9F. Utf8ToUtf16 reads sequences through Utf8SequenceAt and sizes each
 * replacement with MalformedLength.
 */
#include "engine/codepage.h"

#include <array>

#include "platform/utf8.h"

namespace crds {
namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1 control of
// the same value, as Windows' own conversion does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

char16_t AnsiChar(std::uint8_t b) {
    // Only 0x80..0x9F differ from Latin-1: for example 0x80 gives U+20AC, while 0xE9 stays U+00E9.
    if (b >= 0x80 && b <= 0x9F)
        return kHigh[b - 0x80];
    return static_cast<char16_t>(b);
}

std::uint8_t AnsiByte(char16_t c) {
    // Units below 0x80 and from 0xA0 to 0xFF are their own byte; any other unit has to be found in
    // the table, so U+20AC becomes 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c)
            return static_cast<std::uint8_t>(0x80 + i);
    }
    // A unit missing from the table becomes '?', for example U+0100; so does each half of a
    // surrogate pair, so the pair costs two bytes.
    return '?';
}

std::vector<std::uint8_t> ToAnsi(std::u16string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(AnsiByte(c));
    return out;
}

std::u16string FromAnsi(const std::uint8_t* bytes, std::size_t count) {
    std::u16string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(AnsiChar(bytes[i]));
    return out;
}

namespace {

// How many bytes one U+FFFD stands for where the bytes at `at` are no valid UTF-8: a
// three- or four-byte form that is complete but overlong, a surrogate or beyond U+10FFFF
// counts as one character; anything else is one byte.
std::size_t MalformedLength(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    // Only leads E0..F4 can claim more than one byte. ED A0 80, a complete surrogate form, becomes
    // one U+FFFD; E2 82 at the end of the input fails the length check and counts as 1.
    const std::size_t length = lead >= 0xE0 && lead <= 0xEF   ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 1;
    if (s.size() - at < length)
        return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t len = Utf8SequenceAt(s, i, &cp);
        // A length of zero from Utf8SequenceAt marks bytes that start no valid sequence.
        if (len == 0) {
            cp = 0xFFFD;
            len = MalformedLength(s, i);
        }
        if (cp >= 0x10000) {
            // Example: U+1F600 less 0x10000 is 0xF600, which gives the pair D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Example: U+20AC gives E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace crds
