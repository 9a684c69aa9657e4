/*
 * Holds helpers for the reports' JSON: every text is escaped through ShownText before it enters a
 * report, and the run head's times are written as ISO UTC strings.
 */
#include "files/report/report_json.h"

#include "files/report/utc_time.h"
#include "platform/shown_text.h"

namespace crds::report_json {

Json TextOrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(ShownText(text));
}

void AddRunHead(Json& report, const ReportRun& run) {
    report["program"] = ShownText(run.program);
    report["version"] = ShownText(run.version);
    report["host"] = ShownText(run.host);
    report["user"] = ShownText(run.user);
    report["started"] = IsoUtcTime(run.started);
    report["ended"] = IsoUtcTime(run.ended);
}

}  // namespace crds::report_json
