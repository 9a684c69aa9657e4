#pragma once
// Whether a Windows test runs under Wine rather than Windows, for the few places where
// Wine behaves differently in a way that matters; such a test is skipped there and says
// why. Wine's ntdll exports wine_get_version, Windows' does not.
#ifdef _WIN32

#include <windows.h>

namespace crds::test {

inline bool RunningUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace crds::test

// Skips the rest of a test under Wine; `why` says what Wine does differently.
#define CRDS_SKIP_UNDER_WINE(why)                                        \
    do {                                                                 \
        if (::crds::test::RunningUnderWine())                            \
            GTEST_SKIP() << "Wine differs from Windows here: " << (why); \
    } while (false)

#endif  // _WIN32
