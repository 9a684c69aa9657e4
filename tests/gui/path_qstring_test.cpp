// List items hold paths as QStrings: every name the system can give comes back as the
// same bytes, and two different names never look alike to the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/common/path_qstring.h"

namespace crds {
namespace {

namespace fs = std::filesystem;

TEST(PathQString, EveryNameComesBackAsTheSameBytes) {
    const std::vector<std::string> names = {
        "plain.txt",
        "caf\xC3\xA9 \xE2\x82\xAC.doc",  // UTF-8
        "\xF0\x9F\x93\x84 emoji.txt",    // four bytes
        "a\xFF.txt",                     // a byte that is no UTF-8
        "b\xEF\xBF\xBD.txt",             // U+FFFD itself, a valid name
        "latin1 caf\xE9.txt",            // a Latin-1 name
        "overlong \xC0\xAF.txt",         // an overlong '/'
        "surrogate \xED\xA0\x80.txt",    // an encoded surrogate
        "cut \xE2\x82",                  // a sequence cut short at the end
        "\x80\x81\xFE\xFF",              // nothing but stray bytes
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const fs::path path = fs::path("/tmp/dir") / name;
        EXPECT_EQ(QStringToPath(PathToQString(path)).native(), path.native());
    }
    // Valid UTF-8 reads as its characters.
    EXPECT_EQ(PathToQString(fs::path("caf\xC3\xA9")), QString::fromUtf8("caf\xC3\xA9"));
}

TEST(PathQString, NamesThatALossyDecodingWouldMergeStayApart) {
    const QString stray = PathToQString(fs::path("b\xFF.txt"));
    const QString replacement = PathToQString(fs::path("b\xEF\xBF\xBD.txt"));
    EXPECT_NE(stray, replacement);
    EXPECT_NE(PathToQString(fs::path("a\xFF.txt")), PathToQString(fs::path("a\xFE.txt")));
}

TEST(PathQString, ItemsShowControlCharactersAndStrayBytesAsEscapes) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"plain \xC3\xA9.txt", "plain \xC3\xA9.txt"}, {"two\nlines.txt", "two\\nlines.txt"},
        {"esc\x1B[2J.txt", "esc\\x1B[2J.txt"},        {"b\xFF.txt", "b\\xFF.txt"},
        {"b\xEF\xBF\xBD.txt", "b\xEF\xBF\xBD.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayedPath(PathToQString(fs::path(c.name))), QString::fromUtf8(c.shown));
    }
}

}  // namespace
}  // namespace crds
