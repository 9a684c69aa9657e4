/*
 * Asks Windows for the computer and user names in UTF-16 and turns them into UTF-8 through a
 * filesystem path; a failed call gives an empty string.
 */
#ifdef _WIN32

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/path_text.h"
#include "platform/run_place.h"

namespace crds::platform {

namespace {

std::string Utf8(const wchar_t* text) {
    return PathUtf8(std::filesystem::path(text));
}

}  // namespace

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // size goes in as the buffer's capacity in wide characters.
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &size))
        return {};
    return Utf8(name);
}

std::string UserName() {
    wchar_t name[257] = {};  // UNLEN + 1
    DWORD size = 257;
    if (!::GetUserNameW(name, &size))
        return {};
    return Utf8(name);
}

}  // namespace crds::platform

#endif  // _WIN32
