#pragma once
// What a call raised, for tests of calls that report failures by raising RuntimeError.

#include <functional>
#include <string>

#include "platform/runtime_error.h"

namespace crds::test {

// Runs `action` and returns the error number it raised (0 when it raised nothing), with
// its description in `description` when given.
inline int ErrorOf(const std::function<void()>& action, std::string* description = nullptr) {
    try {
        action();
    } catch (const RuntimeError& error) {
        if (description != nullptr)
            *description = error.description();
        return static_cast<int>(error.number());
    }
    return 0;
}

}  // namespace crds::test
