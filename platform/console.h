#pragma once
// The console the program runs in: its arguments as UTF-8 text, output in UTF-8, and
// whether a person is there (a prompt is only put to a terminal, and a progress line
// only drawn on one).

#include <string>
#include <vector>

namespace crds::platform {

// The arguments after the program name, in order, as UTF-8. On Windows `main` gets them
// in the ANSI code page, where a name outside it has already become '?': they are taken
// from the wide command line instead.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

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

bool StdinIsTerminal();
bool StderrIsTerminal();

}  // namespace crds::platform
