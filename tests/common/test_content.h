#pragma once
// File contents the tests write: a marker text whose every piece names its offset, so
// that any copy left behind can be found and placed, and bytes that do not compress, so
// that a container is no smaller than the file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace crds::test {

// "TAG-CONTENT-0;TAG-CONTENT-14;..." cut to `size` bytes.
inline std::string Marker(std::size_t size, const std::string& tag = "PLAIN") {
    std::string text;
    while (text.size() < size)
        text += tag + "-CONTENT-" + std::to_string(text.size()) + ";";
    return text.substr(0, size);
}

// The same `size` bytes on every run, from a xorshift generator.
inline std::string Incompressible(std::size_t size) {
    std::string text(size, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15u;
    for (auto& c : text) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 24);
    }
    return text;
}

}  // namespace crds::test
