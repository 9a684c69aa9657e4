/*
 * On Windows the arguments are read again from the wide command line and converted to UTF-8. The
 * output code page is UTF-8 for the lifetime of a Utf8Console. A standard handle counts as a
 * terminal only when it is a console.
 */
#ifdef _WIN32

#include <windows.h>

#include <shellapi.h>

#include "platform/console.h"

namespace crds::platform {

namespace {

std::string ToUtf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // A size of 1 is the terminator alone, which means an empty argument. A size of 0 means the
    // conversion failed, and it is also treated as empty.
    if (size <= 1)
        return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back();  // the terminator
    return result;
}

class LocalMemory {
public:
    explicit LocalMemory(wchar_t** memory) : memory_(memory) {}
    // Frees the array that CommandLineToArgvW allocated, on every return of Utf8Arguments.
    ~LocalMemory() {
        if (memory_ != nullptr)
            ::LocalFree(memory_);
    }
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    wchar_t** get() const { return memory_; }

private:
    wchar_t** memory_;
};

// A console, not a character device: NUL is one too, and nobody answers from there.
bool IsConsole(DWORD which) {
    DWORD consoleMode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &consoleMode) != 0;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    const LocalMemory wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    if (wide.get() == nullptr) {  // out of memory: the ANSI arguments are better than none
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        return arguments;
    }
    // Index 0 is the program name and is skipped, as on POSIX.
    for (int i = 1; i < count; ++i)
        arguments.push_back(ToUtf8(wide.get()[i]));
    return arguments;
}

Utf8Console::Utf8Console() : previous_(::GetConsoleOutputCP()) {
    ::SetConsoleOutputCP(CP_UTF8);
}

Utf8Console::~Utf8Console() {
    // GetConsoleOutputCP gives 0 when it fails, and then there is no code page to restore.
    if (previous_ != 0)
        ::SetConsoleOutputCP(previous_);
}

bool StdinIsTerminal() {
    return IsConsole(STD_INPUT_HANDLE);
}

bool StderrIsTerminal() {
    return IsConsole(STD_ERROR_HANDLE);
}

}  // namespace crds::platform

#endif  // _WIN32
