#pragma once
// "--opt=" is the empty value, as "--opt=VALUE" is VALUE. The parser reads an option
// written with '=' and nothing after it as if no value had been given and takes the
// next argument instead ("--key-b= SRC DST" would make SRC the key and DST the file).
// Spelling such an argument out as "--opt" followed by an empty argument gives every
// option that takes a value the empty string; flags and everything after "--" are left
// as they are.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace crds::cli {

// The arguments (argv[0] included) with each "--opt=" of an option that takes a value,
// in the application or in the subcommand named before it, split in two.
std::vector<std::string> SpellOutEmptyValues(const CLI::App& app, int argc,
                                             const char* const* argv);

}  // namespace crds::cli
