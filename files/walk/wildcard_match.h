#pragma once
// File-name patterns with the wildcards of the Windows listing: '*' matches any run of
// characters (none included), '?' exactly one, letters match without regard to case.
// Two Windows rules on top of plain globbing: a pattern ending in ".*" also matches names
// without that dot ("*.*" matches every name, "a.*" matches "a"), and a pattern ending in
// "." matches names that hold no dot at all ("*." lists the names without an extension).
// A pattern is only ever compared with one bare name: it never becomes part of a path.

#include <string>
#include <string_view>

namespace crds {

class WildcardPattern {
public:
    explicit WildcardPattern(std::string_view pattern);  // UTF-8

    bool Matches(std::string_view name) const;  // name: UTF-8, other bytes match as is

private:
    std::string pattern_;
    std::string withoutDotStar_;      // pattern without its final ".*", when it has one
    std::string withoutDots_;         // pattern without its final dots, when it ends in one
    bool matchesEverything_ = false;  // "*", "*.*" and the like
    bool endsInDotStar_ = false;
    bool endsInDot_ = false;
};

bool WildcardMatch(std::string_view pattern, std::string_view name);

// The names that have a given extension ("txt", wildcards allowed; "" for the names
// that have none): those "*." + extension matches by the rules above, case ignored,
// where the dots a name begins with belong to its stem, so that ".txt" and ".bashrc"
// have no extension.
class ExtensionPattern {
public:
    explicit ExtensionPattern(std::string_view extension);  // UTF-8, without the dot

    bool Matches(std::string_view name) const;

private:
    WildcardPattern pattern_;
};

// Folds a code point for comparison without regard to case (ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic capitals; everything else stays as it is).
char32_t FoldCase(char32_t c);

}  // namespace crds
