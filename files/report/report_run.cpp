/*
 * Fills a report's head, taking the host and user from the platform and stamping the end with the
 * current time, so it belongs after the run's work is done.
 */
#include "files/report/report_run.h"

#include <utility>

#include "platform/run_place.h"

namespace crds {

ReportRun ThisRun(std::string program, std::string version,
                  std::chrono::system_clock::time_point started, int exitCode) {
    ReportRun run;
    run.program = std::move(program);
    run.version = std::move(version);
    run.host = platform::HostName();
    run.user = platform::UserName();
    run.started = started;
    run.ended = std::chrono::system_clock::now();
    run.exitCode = exitCode;
    return run;
}

}  // namespace crds
