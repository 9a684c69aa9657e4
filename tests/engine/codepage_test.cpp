#include "engine/codepage.h"

#include <gtest/gtest.h>

namespace crds {
namespace {

TEST(Codepage, MapsEveryByteBackToItself) {
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(AnsiByte(AnsiChar(static_cast<std::uint8_t>(b))), b) << b;
    }
}

TEST(Codepage, KnownCharacters) {
    struct Case {
        char16_t c;
        std::uint8_t b;
    };
    for (const Case& k :
         {Case{u'A', 0x41}, Case{u'\u20AC', 0x80}, Case{u'\u0081', 0x81}, Case{u'\u008D', 0x8D},
          Case{u'\u008F', 0x8F}, Case{u'\u0090', 0x90}, Case{u'\u009D', 0x9D},
          Case{u'\u0178', 0x9F}, Case{u'\u00E9', 0xE9}, Case{u'\u00FF', 0xFF}, Case{u'\0', 0x00}}) {
        EXPECT_EQ(AnsiByte(k.c), k.b);
    }
}

TEST(Codepage, UnrepresentableBecomesQuestionMarkWithoutBestFit) {
    // U+0100 would best-fit to 'A'; U+0080 is a C1 control Windows-1252 does not define.
    for (char16_t c : {u'\u0100', u'\u0080', u'\u4E2D', static_cast<char16_t>(0xD83D), u'\u0085'}) {
        EXPECT_EQ(AnsiByte(c), '?');
    }
}

TEST(Codepage, Utf8RoundTrip) {
    const std::string s = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
    EXPECT_EQ(Utf8ToUtf16("\xFF"), u"\uFFFD");
}

}  // namespace
}  // namespace crds
