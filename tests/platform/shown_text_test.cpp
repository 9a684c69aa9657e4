// The one escaping of names in messages: what is escaped, what stays readable, and that
// every shown text reads back to the one text it came from.

#include "platform/shown_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace crds {
namespace {

#ifndef _WIN32
// Reads a shown text back as a reader of the report would; false when it holds an
// escape that ShownText never writes. (On Windows the backslash is the separator and
// reads as itself.)
bool ReadBack(std::string_view shown, std::string& text) {
    text.clear();
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (shown[at] != '\\') {
            text += shown[at];
            continue;
        }
        if (++at == shown.size())
            return false;
        switch (shown[at]) {
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'r':
                text += '\r';
                break;
            case '\\':
                text += '\\';
                break;
            case 'x': {
                if (at + 2 >= shown.size())
                    return false;
                const std::string digits(shown.substr(at + 1, 2));
                if (digits.find_first_not_of("0123456789ABCDEF") != std::string::npos)
                    return false;
                text += static_cast<char>(std::stoi(digits, nullptr, 16));
                at += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}
#endif

// Nothing in a shown text drives a terminal or breaks a line: no C0 or C1 control, no
// DEL, and valid UTF-8 throughout.
bool SafeToShow(std::string_view shown) {
    for (std::size_t at = 0; at < shown.size();) {
        const auto byte = static_cast<unsigned char>(shown[at]);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        if (byte >= 0x80 && (byte < 0xC2 || byte > 0xF4))
            return false;
        if (at + length > shown.size())
            return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(shown[at + i]) & 0xC0) != 0x80)
                return false;
        }
        if (byte == 0xC2 && static_cast<unsigned char>(shown[at + 1]) <= 0x9F)
            return false;  // U+0080..U+009F: C1 controls
        at += length;
    }
    return true;
}

TEST(ShownText, EscapesControlsStrayBytesAndTheBackslashOnly) {
    struct Row {
        const char* label;
        std::string text;
        std::string shown;
    };
    const Row rows[] = {
        {"plain", "report 2024.txt", "report 2024.txt"},
        {"accents", "r\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9"},
        {"CJK and emoji", "\xE6\x96\x87\xE4\xBB\xB6 \xF0\x9F\x94\x92",
         "\xE6\x96\x87\xE4\xBB\xB6 \xF0\x9F\x94\x92"},
        {"replacement character as a name", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"line feed", "a\nb", "a\\nb"},
        {"carriage return", "a\rb", "a\\rb"},
        {"tab", "a\tb", "a\\tb"},
        {"escape sequence", "\x1B[2J", "\\x1B[2J"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"bell", "\x07", "\\x07"},
        {"DEL", "\x7F", "\\x7F"},
        {"C1 control (NEL)", "a\xC2\x85", "a\\xC2\\x85"},
        {"C1 control (CSI)", "\xC2\x9B", "\\xC2\\x9B"},
        {"byte that is no UTF-8", "a\xFF", "a\\xFF"},
        {"cut sequence", "a\xE2\x82", "a\\xE2\\x82"},
        {"overlong form of '/'", "\xC0\xAF", "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
#ifndef _WIN32
        // A name may hold a backslash; written alone it would make "a\nb" (backslash,
        // n) read as a line break.
        {"backslash", "a\\b", "a\\\\b"},
        {"backslash and n", "a\\nb", "a\\\\nb"},
        {"backslash and x1B", "\\x1B", "\\\\x1B"},
#else
        // The separator, which no name holds.
        {"separator", "C:\\dir\\a.txt", "C:\\dir\\a.txt"},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string shown = ShownText(row.text);
        EXPECT_EQ(shown, row.shown);
        EXPECT_TRUE(SafeToShow(shown));
#ifndef _WIN32
        std::string back;
        EXPECT_TRUE(ReadBack(shown, back));
        EXPECT_EQ(back, row.text);
#endif
    }
}

#ifndef _WIN32
TEST(ShownText, EveryTextReadsBackToItselfAlone) {
    // A literal backslash-n and a real line break, and texts made of the bytes that
    // escapes are made of (and any byte at all): each shown text is safe to show and
    // reads back to the text it came from, so no two texts are shown alike.
    EXPECT_NE(ShownText("a\\nb"), ShownText("a\nb"));
    const std::string parts("\\nx1BF\n\r\t\x1B\x7F\xC2\x85\xC3\xA9\xE2\x82\xAC\xFF\xED\xA0");
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, parts.size());  // parts.size(): any byte
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 24);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            const std::size_t at = pick(random);
            text += at < parts.size() ? parts[at] : static_cast<char>(byte(random));
        }
        const std::string shown = ShownText(text);
        ASSERT_TRUE(SafeToShow(shown)) << shown;
        std::string back;
        ASSERT_TRUE(ReadBack(shown, back)) << shown;
        ASSERT_EQ(back, text) << shown;
    }
}
#endif

}  // namespace
}  // namespace crds
