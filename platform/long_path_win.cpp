#ifdef _WIN32

#include <windows.h>

#include "platform/long_path.h"

#include <algorithm>

namespace crds {

namespace {

// CreateDirectoryW leaves room for an 8.3 name below the folder: its limit is lower.
constexpr std::size_t kShortPathLimit = MAX_PATH - 12;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

}  // namespace

std::wstring LongPathForm(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (text.empty() || StartsWith(text, L"\\\\?\\") || StartsWith(text, L"\\\\.\\") ||
        StartsWith(text, L"\\??\\"))
        return text;
    // A short relative path can still be long once the current folder is put before it.
    if (text.size() < kShortPathLimit && path.is_absolute())
        return text;
    std::wstring full(std::max<std::size_t>(text.size() + 1, MAX_PATH), L'\0');
    for (;;) {
        const DWORD n =
            ::GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0)
            return text;  // the call that uses it reports what is wrong
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);  // n is the size needed, its terminator included
    }
    if (full.size() < kShortPathLimit)
        return text;
    if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1]))
        return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    if (full.size() >= 3 && full[1] == L':' && IsSeparator(full[2]))
        return L"\\\\?\\" + full;
    return full;
}

}  // namespace crds

#endif  // _WIN32
