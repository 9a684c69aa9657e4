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

// Bytes that are no UTF-8 become U+FFFD: one for a complete three- or four-byte form
// that is overlong, a surrogate or beyond U+10FFFF, one per byte otherwise.
TEST(Codepage, Utf8ThatIsNoneBecomesReplacementCharacters) {
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"overlong two-byte form", "a\xC0\x80z", u"a\uFFFD\uFFFDz"},
        {"overlong three-byte form", "a\xE0\x80\x80z", u"a\uFFFDz"},
        {"surrogate", "a\xED\xA0\x80z", u"a\uFFFDz"},
        {"beyond U+10FFFF", "a\xF4\x90\x80\x80z", u"a\uFFFDz"},
        {"lead beyond F4", "a\xF5\x80\x80\x80z", u"a\uFFFD\uFFFD\uFFFD\uFFFDz"},
        {"cut short", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"continuation alone", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"lead before ASCII", "\xE2(z", u"\uFFFD(z"},
        {"valid around invalid", "\xE2\x82\xAC\xFF\xF0\x9F\x98\x80", u"\u20AC\uFFFD\U0001F600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    }
}

}  // namespace
}  // namespace crds
