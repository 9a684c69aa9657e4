// libFuzzer entry: CheckContainerUnscramble on every input; a finding aborts, so the input is kept.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks/check_report.h"
#include "fuzz/checks/container_unscramble_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    crds::fuzz::AbortOnFinding(crds::fuzz::CheckContainerUnscramble({data, size}));
    return 0;
}
