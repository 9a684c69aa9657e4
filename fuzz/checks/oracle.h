#pragma once
// Marks the checking code of the fuzz targets: the engine is what is fuzzed, so the
// checks' own branches give libFuzzer no coverage feedback (and cost no tracing).

#if defined(__clang__)
#define CRDS_FUZZ_ORACLE __attribute__((no_sanitize("coverage")))
#else
#define CRDS_FUZZ_ORACLE
#endif
