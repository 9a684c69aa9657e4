#pragma once
// A stand-in for the scrambled name when that name is taken (by another file, or by
// the file itself, whose name can be its own scrambled form): random characters of
// the scrambled names' alphabet, of the same length, so the file looks like any other.

#include <cstddef>
#include <filesystem>

namespace crds {

// `length` random upper-case hexadecimal digits (at least one).
std::filesystem::path::string_type FreshName(std::size_t length);

}  // namespace crds
