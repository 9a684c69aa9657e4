#pragma once
// Whether `crds-cli delete` ends with its plain summary line in the temporary folder:
// where a destroyed file's old blocks are seen overwritten where they lay, on a disk
// that is no flash storage. Elsewhere (tmpfs, an SSD, a copy-on-write file system)
// the summary rightly adds a note, and tests that expect the plain line skip with
// kNotPlainSummary. Found out once per test program, by destroying a probe file.

#include <string>

#include "common/temp_folder.h"
#include "support/run_program.h"

namespace crds::test {

inline constexpr const char* kNotPlainSummary =
    "the temporary folder is on flash storage or a file system whose placement is not "
    "plain in-place writing: crds-cli adds a note there, and this test expects the plain "
    "summary";

inline bool PlainSummaryHere() {
    static const bool plain = [] {
        const TempFolder folder, scratch;
        const auto probe = folder.file("placement-probe.bin", std::string(64 << 10, 'p'));
        const Result result =
            RunProgram({CliPath(), "delete", "--yes", probe.string()}, scratch.path());
        return result.code == 0 && result.out == "1 of 1 file overwritten and deleted.\n";
    }();
    return plain;
}

}  // namespace crds::test
