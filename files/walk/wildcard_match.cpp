// Wildcard matching on UTF-8 names. The classic linear-time scan: remember the last '*'
// and where in the name it started; on a mismatch let that star swallow one more
// character and retry. Names are walked code point by code point so that '?' takes one
// character, not one byte; a byte that is not valid UTF-8 stands for itself.

#include "files/walk/wildcard_match.h"

namespace crds {

namespace {

// Bytes that are not valid UTF-8 decode to values above the Unicode range, one per byte.
constexpr char32_t kRawByteBase = 0x110000;

// Decodes the code point at `pos` and returns it; `length` receives its size in bytes.
char32_t Decode(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    length = 1;
    if (lead < 0x80)
        return lead;
    std::size_t count = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 1, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 2, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        return kRawByteBase + lead;
    }
    if (pos + count >= text.size())
        return kRawByteBase + lead;  // cut short
    for (std::size_t i = 1; i <= count; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80)
            return kRawByteBase + lead;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return kRawByteBase + lead;
    }
    length = count + 1;
    return value;
}

bool Match(std::string_view pattern, std::string_view name) {
    constexpr std::size_t kNoStar = std::string_view::npos;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = kNoStar;  // pattern position just after the last '*'
    std::size_t starN = 0;        // name position where that star's run ends so far
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size()) {
            std::size_t pLength = 0;
            std::size_t nLength = 0;
            const char32_t pc = Decode(pattern, p, pLength);
            const char32_t nc = Decode(name, n, nLength);
            if (pc == U'?' || FoldCase(pc) == FoldCase(nc)) {
                p += pLength;
                n += nLength;
                continue;
            }
        }
        if (starP == kNoStar)
            return false;
        std::size_t skipped = 0;
        Decode(name, starN, skipped);
        starN += skipped;
        n = starN;
        p = starP;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool IsAllStars(std::string_view text) {
    return !text.empty() && text.find_first_not_of('*') == std::string_view::npos;
}

}  // namespace

char32_t FoldCase(char32_t c) {
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        return c | 1;  // capitals at even code points, small letters right after them
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return (c & 1) != 0 ? c + 1 : c;  // capitals at odd code points
    }
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

WildcardPattern::WildcardPattern(std::string_view pattern) : pattern_(pattern) {
    if (pattern_.size() >= 2 && pattern_.ends_with(".*")) {
        endsInDotStar_ = true;
        withoutDotStar_ = pattern_.substr(0, pattern_.size() - 2);
        // "*.*" (or "**.*") matches what "*" matches: every name.
        matchesEverything_ = IsAllStars(withoutDotStar_);
    } else if (pattern_.ends_with('.')) {
        endsInDot_ = true;
        const auto last = pattern_.find_last_not_of('.');
        withoutDots_ = last == std::string::npos ? std::string() : pattern_.substr(0, last + 1);
    }
    matchesEverything_ = matchesEverything_ || IsAllStars(pattern_);
}

bool WildcardPattern::Matches(std::string_view name) const {
    if (name.empty())
        return false;
    if (matchesEverything_)
        return true;
    if (Match(pattern_, name))
        return true;
    if (endsInDotStar_)
        return Match(withoutDotStar_, name);
    if (endsInDot_) {
        return name.find('.') == std::string_view::npos && !withoutDots_.empty() &&
               Match(withoutDots_, name);
    }
    return false;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    return WildcardPattern(pattern).Matches(name);
}

ExtensionPattern::ExtensionPattern(std::string_view extension)
    : pattern_("*." + std::string(extension)) {}

bool ExtensionPattern::Matches(std::string_view name) const {
    const std::size_t stem = name.find_first_not_of('.');
    return stem != std::string_view::npos && pattern_.Matches(name.substr(stem));
}

}  // namespace crds
