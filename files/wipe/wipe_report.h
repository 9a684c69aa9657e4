#pragma once
// A free-space wipe's report, as JSON text for a file the user keeps: who ran it, where
// and when, the folder and its file system, how much was overwritten, the fill files
// made and removed, what was not reached, how it ended and the exit code. Paths and
// texts are shown as in the messages (shown_text.h). The format is described by
// packaging/crds-wipe-report.schema.json; fields are only ever added to it.

#include <chrono>
#include <string>

#include "files/report/report_run.h"
#include "files/wipe/free_space_wipe.h"

namespace crds {

using WipeReportRun = ReportRun;

std::string WipeReportJson(const WipeReportRun& run, const FreeSpaceWipeResult& result);

}  // namespace crds
