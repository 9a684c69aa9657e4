// Gives every test executable the folders it needs, whether run by ctest or by hand:
// the build's bin/ folder and the source tree (a value already set is kept), and a state
// folder of its own, so that the records runs keep never land in the user's.
#include <cstdlib>
#include <string>

#include "common/temp_folder.h"

namespace {

void SetDefault(const char* name, const char* value) {
#ifdef _WIN32
    if (std::getenv(name) == nullptr)
        _putenv_s(name, value);
#else
    setenv(name, value, 0);
#endif
}

void Set(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

struct TestEnvironment {
    TestEnvironment() {
        SetDefault("CRDS_BIN_DIR", CRDS_TEST_BIN_DIR);
        SetDefault("CRDS_SOURCE_DIR", CRDS_TEST_SOURCE_DIR);
#ifdef _WIN32
        Set("LOCALAPPDATA", state.path().string());
#else
        Set("XDG_STATE_HOME", state.path().string());
#endif
    }
    crds::test::TempFolder state;
};

const TestEnvironment environment;

}  // namespace
