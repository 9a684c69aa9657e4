#pragma once
// Who made a report, on which host, as which user, and when: the head every report of a
// run starts with, filled in one place for every front end.

#include <chrono>
#include <string>

namespace crds {

struct ReportRun {
    std::string program;  // e.g. "crds-cli"
    std::string version;
    std::string host;
    std::string user;
    std::chrono::system_clock::time_point started;
    std::chrono::system_clock::time_point ended;
    int exitCode = 0;
};

// `program` at `version`, run on this host by this user since `started`, ending now.
ReportRun ThisRun(std::string program, std::string version,
                  std::chrono::system_clock::time_point started, int exitCode);

}  // namespace crds
