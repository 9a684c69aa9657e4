#pragma once
// A deletion run's report, as JSON text for a file the user keeps: who ran it, where
// and when, each listed file with what was done to it, where its file system put the
// new bytes (the verdict the run's messages give) and how it ended, then the run's
// totals and exit code. Paths and texts are shown as in the messages (shown_text.h), so
// a report reads back to the names the messages gave. The format is described by
// packaging/crds-delete-report.schema.json; fields are only ever added to it. The window's
// runs are reported as crds-cli's, with the exit code crds-cli would have given.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "files/deletion/file_deletion.h"
#include "files/deletion/run_summary.h"
#include "files/report/report_run.h"
#include "files/report/utc_time.h"

namespace crds {

struct DeleteReportRun : ReportRun {
    bool stopped = false;  // a stop request ended the run before every file was started
};

// `outcomes` as the files are counted (the names of one file together), in list order;
// `notStarted` the listed files a stop left alone; `summary` the run's, from the same
// outcomes.
std::string DeleteReportJson(const DeleteReportRun& run, const std::vector<FileOutcome>& outcomes,
                             const std::vector<std::filesystem::path>& notStarted,
                             const RunSummary& summary);

}  // namespace crds
