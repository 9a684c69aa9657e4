#pragma once
// Reading a child's terminal: the tests that answer crds-cli's question wait for it here.

#include <unistd.h>

#include <string>

// Reads from the terminal's master side until `text` shows or the child closes it.
inline std::string ReadUntil(int master, const std::string& text) {
    std::string seen;
    char buffer[256];
    while (seen.find(text) == std::string::npos) {
        const ssize_t n = ::read(master, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen;
}
