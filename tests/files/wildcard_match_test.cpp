#include "files/walk/wildcard_match.h"

#include <gtest/gtest.h>

#include <ostream>

namespace crds {
namespace {

struct Case {
    const char* pattern;
    const char* name;
    bool matches;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.pattern << "\" vs \"" << c.name << "\" -> "
        << (c.matches ? "match" : "no match");
}

class WildcardMatchTest : public ::testing::TestWithParam<Case> {};

TEST_P(WildcardMatchTest, FollowsTheWindowsListingRules) {
    const Case& c = GetParam();
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardMatchTest,
    ::testing::Values(
        // "*.*" is every name, with or without a dot.
        Case{"*.*", "readme", true}, Case{"*.*", "a.b.c", true}, Case{"*.*", ".hidden", true},
        Case{"*", "readme", true}, Case{"*.*", "", false},
        // An extension: the whole last part, without regard to case.
        Case{"*.txt", "a.txt", true}, Case{"*.txt", "A.TXT", true}, Case{"*.TxT", "b.tXt", true},
        Case{"*.txt", "a.txt.bak", false}, Case{"*.txt", "atxt", false},
        Case{"*.txt", "a.txtx", false}, Case{"*.txt", ".txt", true}, Case{"*.txt", "a.b.txt", true},
        Case{"*.doc", "report.docx", false},
        // '?' takes exactly one character, also a multi-byte one.
        Case{"*.do?", "a.doc", true}, Case{"*.do?", "a.do", false}, Case{"?.txt", "ab.txt", false},
        Case{"?.txt", "\xC3\xA9.txt", true},
        // Letters beyond ASCII fold too; bytes that are not UTF-8 match only themselves.
        Case{"*.\xC3\x89T\xC3\x89", "x.\xC3\xA9t\xC3\xA9", true},  // ÉTÉ / été
        Case{"*.\xD0\xAF", "x.\xD1\x8F", true},                    // Я / я
        Case{"*.\xC3\x89", "x.e", false}, Case{"*.txt", "a\xFF.txt", true},
        Case{"*.\xFF", "a.\xFF", true}, Case{"*.\xFF", "a.\xFE", false}, Case{"?", "\xC3", true},
        // The dot rules of the Windows listing.
        Case{"a.*", "a", true}, Case{"a.*", "a.b", true}, Case{"a.*", "ab", false},
        Case{"*.", "readme", true}, Case{"*.", "a.txt", false},
        // Stars backtrack as far as they need to.
        Case{"*a*b*c", "xaybzc", true}, Case{"*a*b*c", "xacyb", false},
        Case{"*.t*t", "a.tart", true}, Case{"**.txt", "a.txt", true},
        // A pattern is never a path: separators and ".." never match a bare name.
        Case{"*../x", "x", false}, Case{"*.*/", "a", false}, Case{"*./*", "a.txt", false}));

TEST(FoldCase, PairsCapitalsWithSmallLetters) {
    EXPECT_EQ(FoldCase(U'A'), U'a');
    EXPECT_EQ(FoldCase(U'\u00C0'), U'\u00E0');  // À
    EXPECT_EQ(FoldCase(U'\u00D7'), U'\u00D7');  // × has no small form
    EXPECT_EQ(FoldCase(U'\u0100'), U'\u0101');  // Ā
    EXPECT_EQ(FoldCase(U'\u0141'), U'\u0142');  // Ł
    EXPECT_EQ(FoldCase(U'\u0178'), U'\u00FF');  // Ÿ
    EXPECT_EQ(FoldCase(U'\u03A3'), U'\u03C3');  // Σ
    EXPECT_EQ(FoldCase(U'\u0401'), U'\u0451');  // Ё
    EXPECT_EQ(FoldCase(U'\u4E2D'), U'\u4E2D');
}

TEST(ExtensionPattern, IgnoresCaseAndGivesADotFileNoExtension) {
    struct Row {
        const char* extension;
        const char* name;
        bool matches;
    };
    const Row rows[] = {
        // Case is ignored, as the window's folder collection ignores it.
        {"txt", "a.txt", true},
        {"txt", "B.TXT", true},
        {"txt", "c.Txt", true},
        {"TXT", "d.txt", true},
        {"txt", "a.b.txt", true},
        {"txt", "a.txt.bak", false},
        {"txt", "atxt", false},
        // A name that is only a dot and the extension is a hidden file without one.
        {"txt", ".txt", false},
        {"txt", "..txt", false},
        {"txt", ".notes.txt", true},
        // No extension ("--ext ."): dot files without a further dot are among them.
        {"", "README", true},
        {"", ".bashrc", true},
        {"", "a.txt", false},
        {"", ".notes.txt", false},
        // Wildcards and longer extensions keep working.
        {"t?t", "a.TXT", true},
        {"tar.gz", "a.tar.gz", true},
        {"tar.gz", ".tar.gz", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ExtensionPattern(row.extension).Matches(row.name), row.matches)
            << "--ext \"" << row.extension << "\" on \"" << row.name << "\"";
    }
}

}  // namespace
}  // namespace crds
