#pragma once
// The question put before a run that cannot be undone. Only a person at a terminal is
// asked: a script must say --yes.

#include <string>

namespace crds::cli {

enum class Answer {
    Yes,         // y or yes, in any of the usual cases
    No,          // anything else, or the end of the input
    NoTerminal,  // stdin is not a terminal: nothing was asked
};

// Asks "QUESTION [y/N] " on stderr and reads the answer, a line, from stdin.
Answer Ask(const std::string& question);

}  // namespace crds::cli
