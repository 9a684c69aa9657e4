#pragma once
// The fuzz checks return what went wrong as text, empty when all held: the fuzz targets
// abort on it (libFuzzer then keeps the input), the regression tests print it.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/checks/oracle.h"

namespace crds::fuzz {

CRDS_FUZZ_ORACLE inline void AbortOnFinding(const std::string& finding) {
    if (finding.empty())
        return;
    std::fprintf(stderr, "finding: %s\n", finding.c_str());
    std::abort();
}

}  // namespace crds::fuzz
