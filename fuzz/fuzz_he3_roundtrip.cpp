// libFuzzer entry: CheckHe3RoundTrip on the content each input stands for; a finding
// aborts, so the input is kept.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks/check_report.h"
#include "fuzz/checks/he3_roundtrip_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    crds::fuzz::AbortOnFinding(
        crds::fuzz::CheckHe3RoundTrip(crds::fuzz::He3RoundTripContent({data, size})));
    return 0;
}
