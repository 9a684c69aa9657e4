/*
 * On POSIX the arguments are main's bytes as they stand, and the console guard does nothing.
 */
#ifndef _WIN32

#include <unistd.h>

#include "platform/console.h"

namespace crds::platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    // With argc 0 the list is empty instead of a reversed range.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

bool StdinIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool StderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace crds::platform

#endif  // _WIN32
