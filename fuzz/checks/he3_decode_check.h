#pragma once
// HuffmanDecode on any block: it raises a runtime error and leaves the array as it was,
// or it returns bytes; either way it does exactly what the plain bit-by-bit decoder
// does, down to the status and the progress stored at each checkpoint.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "engine/he3.h"
#include "fuzz/checks/he3_reference_decoder.h"
#include "fuzz/checks/oracle.h"

namespace crds::fuzz {

CRDS_FUZZ_ORACLE inline He3Outcome RunHuffmanDecode(std::span<const std::uint8_t> block) {
    He3Outcome o;
    CryptControl control;
    control.progress = -1;
    // The pump runs just before a checkpoint stores its value, so it sees the one
    // stored by the checkpoint before.
    int pumps = 0;
    control.pumpEvents = [&] {
        if (pumps++ > 0)
            o.progress.push_back(control.progress);
    };
    o.bytes.assign(block.begin(), block.end());
    o.status = 0;
    try {
        o.status = StatusNumber(
            HuffmanDecode(o.bytes, static_cast<std::int32_t>(o.bytes.size()), control));
    } catch (const RuntimeError& e) {
        o.error = e.number();
    }
    if (pumps > 0)
        o.progress.push_back(control.progress);
    return o;
}

CRDS_FUZZ_ORACLE inline std::string DescribeOutcome(const He3Outcome& o) {
    std::string s = o.error ? "error " + std::to_string(static_cast<std::int32_t>(*o.error))
                            : "status " + std::to_string(o.status);
    return s + ", " + std::to_string(o.bytes.size()) + " bytes, " +
           std::to_string(o.progress.size()) + " checkpoints";
}

CRDS_FUZZ_ORACLE inline std::string CheckHe3Decode(std::span<const std::uint8_t> block) {
    // The length is a signed 32-bit count; nothing longer reaches the decoder.
    if (block.size() > 0x7fffffffu)
        return {};
    const He3Outcome actual = RunHuffmanDecode(block);
    if (actual.error &&
        !std::equal(actual.bytes.begin(), actual.bytes.end(), block.begin(), block.end())) {
        return "the decoder raised but changed the array";
    }
    const He3Outcome expected = He3ReferenceDecoder().Run(block);
    if (!(actual == expected)) {
        return "decoder: " + DescribeOutcome(actual) +
               "; bit-by-bit decoder: " + DescribeOutcome(expected);
    }
    return {};
}

}  // namespace crds::fuzz
