/*
 * Builds the JSON text of a deletion run's report from each file's outcome, the listed paths a
 * stop left unstarted and the run's summary. DeleteReportJson writes the format head and the run
 * head, then one entry per outcome made by FileEntry, which asks small helpers to turn the
 * outcome's fields into names, texts or null. The totals come from the summary and the two lists.
 * Every path and text goes through ShownPath or ShownText, and the helpers only read the outcome
 * and share no state.
 */
#include "files/deletion/delete_report.h"

#include <algorithm>

#include "files/report/report_json.h"
#include "platform/shown_text.h"

namespace crds {

namespace {

using report_json::Json;
using report_json::TextOrNull;

// Raised with the format; a reader refuses what it does not know.
constexpr int kFormatVersion = 1;

// An empty file counts as overwritten by Overwritten(), but its rewrite is Empty, so its method is
// reported as "none" here.
const char* MethodName(const FileOutcome& outcome) {
    if (outcome.rewrite != RewriteResult::Overwritten)
        return "none";
    switch (outcome.method) {
        case OverwriteMethod::Container:
            return "container";
        case OverwriteMethod::Streamed:
            return "streamed";
        case OverwriteMethod::None:
            break;
    }
    return "none";
}

// What the run's closing words call it (see run_summary.h).
const char* OutcomeName(const FileOutcome& outcome) {
    // The order decides the name: a file still present is "not deleted" however it was
    // overwritten, and a deleted empty file ends "destroyed", since OldContentKept needs a rewrite
    // of Overwritten.
    if (!outcome.deleted)
        return "not deleted";
    if (!outcome.Overwritten())
        return "deleted without being overwritten";
    if (outcome.OldContentKept())
        return "kept elsewhere";
    return "destroyed";
}

// Why the content was left as it was, when it was and nothing failed.
Json NotOverwrittenBecause(const FileOutcome& outcome) {
    // For every other result the field is null; a failed rewrite is told under "error" instead.
    switch (outcome.rewrite) {
        case RewriteResult::SymbolicLink:
            return "a symbolic link: the link was removed, its target was left as it was";
        case RewriteResult::OtherLinks:
            return "other hard links still show its content, which was left as it was";
        default:
            return nullptr;
    }
}

// Where the new bytes went: only for content that was written over.
Json Placement(const FileOutcome& outcome) {
    // Empty files and failures get a null placement, as nothing was written where the old bytes
    // lay.
    if (outcome.rewrite != RewriteResult::Overwritten || outcome.method == OverwriteMethod::None)
        return nullptr;
    const PlacementVerdict& verdict = outcome.placement;
    Json placement;
    switch (verdict.oldContent) {
        case OldContent::Overwritten:
            placement["verdict"] = "in place";
            placement["reason"] = nullptr;
            break;
        case OldContent::KeptElsewhere:
            placement["verdict"] = "kept elsewhere";
            // Only the kept-elsewhere verdict carries the verdict's own description as its reason.
            placement["reason"] = ShownText(verdict.Describe());
            break;
        case OldContent::NotVerified:
            placement["verdict"] = "not verified";
            placement["reason"] = "the file system does not tell where it writes";
            break;
    }
    placement["file_system"] = TextOrNull(verdict.fileSystem);
    // An empty keptIn gives null rather than an empty string.
    placement["kept_in"] = verdict.keptIn.empty() ? Json(nullptr) : Json(ShownPath(verdict.keptIn));
    return placement;
}

// The first failure says why; what followed from it adds nothing (as the messages).
Json Error(const FileOutcome& outcome) {
    // A step error outweighs the engine's message, which is reported only when no step failed and
    // the rewrite did.
    if (!outcome.errors.empty())
        return ShownText(outcome.errors.front().description);
    if (outcome.rewrite == RewriteResult::Failed)
        return TextOrNull(outcome.message);
    return nullptr;
}

Json FileEntry(const FileOutcome& outcome) {
    Json file;
    file["path"] = ShownPath(outcome.listed);
    // Null when the renamed file was never opened or its size could not be learned.
    file["size"] = outcome.size ? Json(*outcome.size) : Json(nullptr);
    // The scrambled path only for a file that was renamed but survived, so the user can find it
    // under its new name.
    file["left_as"] =
        outcome.renamed && !outcome.deleted ? Json(ShownPath(outcome.scrambled)) : Json(nullptr);
    // A link's attributes are its target's, which was left alone.
    const bool archived = outcome.renamed && outcome.rewrite != RewriteResult::SymbolicLink &&
                          std::none_of(outcome.errors.begin(), outcome.errors.end(),
                                       [](const StepError& e) { return e.step == Step::Archive; });
    // streamed_because is null unless the method is Streamed, even if the outcome holds a text.
    file["done"] = {
        {"renamed", outcome.renamed},
        {"overwrite", MethodName(outcome)},
        {"streamed_because", outcome.method == OverwriteMethod::Streamed
                                 ? TextOrNull(outcome.streamedBecause)
                                 : Json(nullptr)},
        {"not_overwritten_because", NotOverwrittenBecause(outcome)},
        {"attributes_overwritten", archived},
        {"deleted", outcome.deleted},
    };
    file["placement"] = Placement(outcome);
    file["outcome"] = OutcomeName(outcome);
    file["error"] = Error(outcome);
    return file;
}

}  // namespace

std::string DeleteReportJson(const DeleteReportRun& run, const std::vector<FileOutcome>& outcomes,
                             const std::vector<std::filesystem::path>& notStarted,
                             const RunSummary& summary) {
    Json report;
    report["format"] = "crds-delete-report";
    report["format_version"] = kFormatVersion;
    report_json::AddRunHead(report, run);
    report["result"] = run.stopped ? "stopped" : "finished";
    Json files = Json::array();
    for (const FileOutcome& outcome : outcomes)
        files.push_back(FileEntry(outcome));
    report["files"] = std::move(files);
    Json left = Json::array();
    for (const auto& path : notStarted)
        left.push_back(ShownPath(path));
    report["not_started"] = std::move(left);
    // "files" counts every listed file: 3 outcomes and 2 not started give 5; destroyed,
    // not_verified and on_flash_storage are the summary's counts, the others the sizes of its
    // lists.
    report["totals"] = {
        {"files", outcomes.size() + notStarted.size()},
        {"destroyed", summary.destroyed},
        {"deleted_without_being_overwritten", summary.unwritten.size()},
        {"kept_elsewhere", summary.keptElsewhere.size()},
        {"not_deleted", summary.notDeleted.size()},
        {"not_started", notStarted.size()},
        {"not_verified", summary.notVerified},
        {"on_flash_storage", summary.onFlash},
    };
    report["exit_code"] = run.exitCode;
    // Shown texts are UTF-8 already; a stray byte must not cost the whole report.
    return report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace crds
