/*
 * Turns random bytes into a name of upper-case hexadecimal digits, one digit per byte, drawing at
 * least one byte.
 */
#include "files/deletion/fresh_name.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/random_fill.h"

namespace crds {

std::filesystem::path::string_type FreshName(std::size_t length) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(length, 1));
    FillRandom(bytes);
    std::filesystem::path::string_type name;
    name.reserve(bytes.size());
    for (const std::uint8_t b : bytes)
        name.push_back(static_cast<std::filesystem::path::value_type>(kDigits[b & 0x0F]));
    return name;
}

}  // namespace crds
