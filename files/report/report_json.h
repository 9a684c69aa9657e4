#pragma once
// What the reports' JSON shares: texts shown as the messages show them, and the run's
// head. For files/ alone (nlohmann-json is a private dependency of crds_files).

#include <nlohmann/json.hpp>
#include <string>

#include "files/report/report_run.h"

namespace crds::report_json {

using Json = nlohmann::ordered_json;

// null for an empty text.
Json TextOrNull(const std::string& text);

// program, version, host, user, started, ended, in that order.
void AddRunHead(Json& report, const ReportRun& run);

}  // namespace crds::report_json
