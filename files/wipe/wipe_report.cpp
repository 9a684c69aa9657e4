/*
 * Turns a wipe's result into the text of its JSON report. The output holds the format name and
 * version and the run's head fields, followed by the result's fields under fixed keys. Paths and
 * texts go through their shown forms, and an empty path is written as null.
 */
#include "files/wipe/wipe_report.h"

#include "files/report/report_json.h"
#include "platform/shown_text.h"

namespace crds {

namespace {

using report_json::Json;
using report_json::TextOrNull;

// Raised with the format; a reader refuses what it does not know.
constexpr int kFormatVersion = 1;

Json PathOrNull(const std::filesystem::path& path) {
    return path.empty() ? Json(nullptr) : Json(ShownPath(path));
}

// Failed, and any value outside the listed ones, fall through to "failed".
const char* OutcomeName(WipeStatus status) {
    switch (status) {
        case WipeStatus::Filled:
            return "filled";
        case WipeStatus::Incomplete:
            return "incomplete";
        case WipeStatus::Stopped:
            return "stopped";
        case WipeStatus::Failed:
            break;
    }
    return "failed";
}

// Each line goes through ShownText, and an empty list gives an empty array rather than null.
Json Texts(const std::vector<std::string>& lines) {
    Json texts = Json::array();
    for (const auto& line : lines)
        texts.push_back(ShownText(line));
    return texts;
}

}  // namespace

std::string WipeReportJson(const WipeReportRun& run, const FreeSpaceWipeResult& result) {
    Json report;
    report["format"] = "crds-wipe-report";
    report["format_version"] = kFormatVersion;
    report_json::AddRunHead(report, run);
    report["folder"] = ShownPath(result.folder);
    report["file_system"] = {
        {"type", TextOrNull(result.fileSystem)},
        {"mount_point", PathOrNull(result.mountPoint)},
    };
    report["outcome"] = OutcomeName(result.status);
    report["free_bytes_at_start"] = result.expectedBytes;
    report["bytes_written"] = result.bytesWritten;
    report["fill_files"] = {
        {"made", result.filesMade},
        {"removed", result.filesRemoved},
    };
    // Where the fill still takes up the disk, for the user to delete.
    report["fill_left_in"] = result.cleanUpFailed ? PathOrNull(result.workFolder) : Json(nullptr);
    Json leftovers = Json::array();
    for (const auto& leftover : result.leftoversRemoved)
        leftovers.push_back(ShownPath(leftover));
    report["earlier_fills_removed"] = std::move(leftovers);
    report["not_overwritten"] = Texts(result.unreached);
    // "error" carries only the first error line, or null when there is none, while "errors" lists
    // every line.
    report["error"] =
        result.errors.empty() ? Json(nullptr) : Json(ShownText(result.errors.front()));
    report["errors"] = Texts(result.errors);
    report["exit_code"] = run.exitCode;
    // Shown texts are UTF-8 already; a stray byte must not cost the whole report.
    return report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace crds
