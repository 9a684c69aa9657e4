// Gives every test executable the folders it needs, whether run by ctest or by hand:
// the build's bin/ folder and the source tree. A value already set is kept.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("CRDS_BIN_DIR", CRDS_TEST_BIN_DIR, 0);
        setenv("CRDS_SOURCE_DIR", CRDS_TEST_SOURCE_DIR, 0);
    }
};

const TestEnvironment environment;

}  // namespace
