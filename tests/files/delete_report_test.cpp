// The deletion report from a run's outcomes: each kind of outcome in the words and with
// the verdict the run's messages give, names escaped as the messages escape them (the
// text stays valid JSON whatever bytes a name holds), a stopped run's files left alone,
// and the totals of the run summary.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "files/deletion/delete_report.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/run_summary.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Builds the outcome of a file that went through every step: renamed to its path plus
// ".scrambled", overwritten with `method` and deleted, with a fixed size of 100 and the file
// system "btrfs", which the kept-elsewhere reason later shows as its prefix. `because` stays None
// unless the caller gives one.
FileOutcome Destroyed(const char* path, OverwriteMethod method, OldContent old,
                      KeptBecause because = KeptBecause::None) {
    FileOutcome outcome;
    outcome.listed = path;
    outcome.scrambled = std::string(path) + ".scrambled";
    outcome.renamed = true;
    outcome.size = 100;
    outcome.rewrite = RewriteResult::Overwritten;
    outcome.method = method;
    outcome.placement.oldContent = old;
    outcome.placement.because = because;
    outcome.placement.fileSystem = "btrfs";
    outcome.deleted = true;
    return outcome;
}

// Runs the outcomes through a RunSummary and the report writer, then parses the text back so tests
// compare fields rather than formatting. Host, user and times are fixed so the time fields are
// predictable, the end lying 61 seconds after the start, and exitCode is 1 in every report this
// helper builds.
Json Report(const std::vector<FileOutcome>& outcomes, const std::vector<fs::path>& notStarted = {},
            bool stopped = false) {
    RunSummary summary;
    // Each outcome is added to the summary once, in the order given, before the report is written,
    // so the totals describe the same files as the list.
    for (const auto& outcome : outcomes)
        summary.Add(outcome);
    DeleteReportRun run;
    run.program = "crds-cli";
    run.version = "1.2.3";
    run.host = "host";
    run.user = "user";
    run.started = std::chrono::system_clock::time_point(std::chrono::seconds(1714564800));
    run.ended = run.started + std::chrono::seconds(61);
    run.stopped = stopped;
    run.exitCode = 1;
    return Json::parse(DeleteReportJson(run, outcomes, notStarted, summary));
}

// Each case is reported alone in a one-file report, so files[0] is always that case's entry.
TEST(DeleteReport, EachOutcomeInTheRunsWords) {
    FileOutcome kept = Destroyed("kept.txt", OverwriteMethod::Container, OldContent::KeptElsewhere,
                                 KeptBecause::CopyOnWrite);
    // A streamed file whose placement cannot be checked: the verdict is "not verified" with a
    // fixed reason about the file system, while the cause of streaming appears separately under
    // done.
    FileOutcome streamed = Destroyed("big.bin", OverwriteMethod::Streamed, OldContent::NotVerified);
    streamed.streamedBecause = "Disk full";
    // Built by hand rather than with Destroyed: no scrambled name, no method, and rewrite
    // OtherLinks, so the report calls it deleted without being overwritten and shows overwrite
    // "none".
    FileOutcome linked;
    linked.listed = "linked.txt";
    linked.renamed = true;
    linked.rewrite = RewriteResult::OtherLinks;
    linked.deleted = true;
    // A failed rewrite holding two errors: only the first error's description reaches the report's
    // "error" field, the scrambled name it was left under appears as "left_as", and its attributes
    // count as not overwritten.
    FileOutcome failed;
    failed.listed = "stuck.txt";
    failed.scrambled = "stuck.scrambled";
    failed.renamed = true;
    failed.rewrite = RewriteResult::Failed;
    failed.message = "File error";
    failed.errors.push_back({Step::Delete, ErrorNumber::PermissionDenied, "Permission denied: x"});
    failed.errors.push_back({Step::Archive, ErrorNumber::PermissionDenied, "later"});

    // verdict, reason, error and leftAs are Json so that null can stand for a field that is absent
    // or null in the report.
    struct Case {
        FileOutcome outcome;
        const char* said;  // outcome
        const char* overwrite;
        Json verdict;  // placement.verdict
        Json reason;   // placement.reason
        Json error;
        Json leftAs;
        bool attributes;
    };
    // The kept case expects its reason to be whatever the placement's Describe returns, so report
    // and messages share one wording; the last check of this test then pins that wording.
    const Case cases[] = {
        {Destroyed("a.txt", OverwriteMethod::Container, OldContent::Overwritten), "destroyed",
         "container", "in place", nullptr, nullptr, nullptr, true},
        {kept, "kept elsewhere", "container", "kept elsewhere", kept.placement.Describe(), nullptr,
         nullptr, true},
        {streamed, "destroyed", "streamed", "not verified",
         "the file system does not tell where it writes", nullptr, nullptr, true},
        {linked, "deleted without being overwritten", "none", nullptr, nullptr, nullptr, nullptr,
         true},
        {failed, "not deleted", "none", nullptr, nullptr, "Permission denied: x", "stuck.scrambled",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome.listed.string());
        const Json file = Report({c.outcome})["files"][0];
        EXPECT_EQ(file["path"], c.outcome.listed.string());
        EXPECT_EQ(file["outcome"], c.said);
        EXPECT_EQ(file["done"]["overwrite"], c.overwrite);
        EXPECT_EQ(file["done"]["deleted"], c.outcome.deleted);
        EXPECT_EQ(file["done"]["attributes_overwritten"], c.attributes);
        // With no placement object in the report, verdict and reason compare as null, which is
        // what the linked and failed cases expect.
        EXPECT_EQ(file["placement"].is_null() ? Json(nullptr) : file["placement"]["verdict"],
                  c.verdict);
        EXPECT_EQ(file["placement"].is_null() ? Json(nullptr) : file["placement"]["reason"],
                  c.reason);
        EXPECT_EQ(file["error"], c.error);
        EXPECT_EQ(file["left_as"], c.leftAs);
    }
    // Checked outside the table, as only the streamed case carries a cause for streaming.
    EXPECT_EQ(Report({streamed})["files"][0]["done"]["streamed_because"], "Disk full");
    EXPECT_EQ(std::string(Report({kept})["files"][0]["placement"]["reason"]),
              "btrfs: copy-on-write");
}

// Each platform has its own raw and shown forms; only the non-Windows name also holds a 0xFF byte,
// never valid in UTF-8, and a backslash, both of which must come out escaped along with the
// newline and the escape character.
TEST(DeleteReport, NamesAreEscapedAsInTheMessages) {
#ifdef _WIN32
    const char* raw = "line\nbreak\x1B[2J.txt";
    const char* shown = "line\\nbreak\\x1B[2J.txt";
#else
    const char* raw = "line\nbreak\x1B[2J\xFF\\.txt";
    const char* shown = "line\\nbreak\\x1B[2J\\xFF\\\\.txt";
#endif
    // A default run is enough here, since only the files and not_started sections are read; the
    // same raw name goes in both as a listed path and as a path not started, so both places must
    // escape it alike.
    const std::string text = [&] {
        RunSummary summary;
        const FileOutcome outcome =
            Destroyed(raw, OverwriteMethod::Container, OldContent::Overwritten);
        summary.Add(outcome);
        return DeleteReportJson({}, {outcome}, {fs::path(raw)}, summary);
    }();
    // One line per value: no name breaks the text, no control character reaches it raw.
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    // Parsing only succeeds if every escaped name still forms valid JSON, and the two fields must
    // then hold the escaped text rather than the raw bytes.
    const Json report = Json::parse(text);
    EXPECT_EQ(report["files"][0]["path"], shown);
    EXPECT_EQ(report["not_started"][0], shown);
}

// One destroyed file and two not started in a stopped run: the not-started paths are listed in the
// order given, and the result reads "stopped".
TEST(DeleteReport, AStoppedRunCountsWhatItLeft) {
    const Json report =
        Report({Destroyed("a.txt", OverwriteMethod::Container, OldContent::Overwritten)},
               {"b.txt", "c.txt"}, true);
    EXPECT_EQ(report["result"], "stopped");
    EXPECT_EQ(report["not_started"], Json({"b.txt", "c.txt"}));
    // Times come out as UTC text to the second, the end 61 seconds after the start set in Report.
    EXPECT_EQ(report["started"], "2024-05-01T12:00:00Z");
    EXPECT_EQ(report["ended"], "2024-05-01T12:01:01Z");
    // The files total includes the paths never started: 1 outcome plus 2 not started gives 3, of
    // which only 1 counts as destroyed.
    EXPECT_EQ(report["totals"]["files"], 3);
    EXPECT_EQ(report["totals"]["destroyed"], 1);
    EXPECT_EQ(report["totals"]["not_started"], 2);
    EXPECT_EQ(report["exit_code"], 1);
}

}  // namespace
}  // namespace crds
