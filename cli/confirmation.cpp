/*
 * Puts the question on stderr only when stdin is a terminal, and reads one line as the answer.
 */
#include "cli/confirmation.h"

#include <iostream>

#include "platform/console.h"

namespace crds::cli {

Answer Ask(const std::string& question) {
    if (!platform::StdinIsTerminal())
        return Answer::NoTerminal;
    std::cerr << question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return Answer::No;
    // Only these exact spellings count: " yes" with a leading space, or "yEs", is No.
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES"
               ? Answer::Yes
               : Answer::No;
}

}  // namespace crds::cli
