#pragma once
// The command line as UTF-8 text, and paths made from it. On Windows `main` gets its
// arguments in the ANSI code page, where a name outside it has already become '?'; the
// wide command line has them whole. Paths are built from UTF-8 on every platform, with
// Windows' '/' taken as the separator it also is.

#include <filesystem>
#include <string>
#include <vector>

namespace crds::cli {

// The arguments after the program name, in order.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The path a UTF-8 argument names.
std::filesystem::path ArgumentPath(const std::string& text);

// Text written to the console is UTF-8 while this lives (Windows); nothing elsewhere,
// where the terminal takes the bytes as they are.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    [[maybe_unused]] unsigned previous_ = 0;  // the code page to restore
};

}  // namespace crds::cli
