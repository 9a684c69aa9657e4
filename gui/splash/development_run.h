#pragma once
// IsDevelopmentRun: a debug build counts as a development run (it shortens the splash);
// every release build (NDEBUG) does not.

namespace crds {

constexpr bool IsDevelopmentRun() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

}  // namespace crds
