// Gives every test executable the folders it needs, whether run by ctest or by hand:
// the build's bin/ folder and the source tree. A value already set is kept.
#include <cstdlib>

namespace {

void SetDefault(const char* name, const char* value) {
#ifdef _WIN32
    if (std::getenv(name) == nullptr)
        _putenv_s(name, value);
#else
    setenv(name, value, 0);
#endif
}

struct TestEnvironment {
    TestEnvironment() {
        SetDefault("CRDS_BIN_DIR", CRDS_TEST_BIN_DIR);
        SetDefault("CRDS_SOURCE_DIR", CRDS_TEST_SOURCE_DIR);
    }
};

const TestEnvironment environment;

}  // namespace
