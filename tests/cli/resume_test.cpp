// What a killed delete run leaves, found by the next command: crds-cli resume finishes
// it (after asking, or with --yes), delete and check offer it on a terminal and say so
// without one, and nothing but the files the record names, as they were, is touched.
// The killed run is made here as it would stand: its record written, one file renamed
// to its scrambled name and partly overwritten, one never reached, one gone. Real kills
// at every write are tried by tests/acceptance/crash_points_delete.sh.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/killed_run.h"
#include "common/temp_folder.h"
#include "support/read_until.h"
#include "support/run_program.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::CliPath;
using test::KilledRun;
using test::ReadAll;
using test::Result;
using test::RunProgram;
using test::TempFolder;

std::string Content() {
    return test::KilledRunContent();
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CliResume, FinishesWhatTheKilledRunLeftAndNothingElse) {
    const TempFolder temp, scratch;
    const KilledRun run(temp);
    const Result result = RunProgram({CliPath(), "resume", "--yes", "-j", "1"}, scratch.path());
    EXPECT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_FALSE(fs::exists(run.left));
    EXPECT_EQ(ReadAll(run.notStarted), Content());
    EXPECT_EQ(ReadAll(run.bystander), Content());
    EXPECT_TRUE(Has(result.out, "1 file from a run that was interrupted on ")) << result.out;
    EXPECT_TRUE(
        Has(result.out, "was not started and is left as it was: " + run.notStarted.string()))
        << result.out;
    EXPECT_TRUE(Has(result.out, " is gone.")) << result.out;
    EXPECT_TRUE(Has(result.out, "1 of 1 file overwritten and deleted.")) << result.out;
    // Every file left in the folder is whole or without its content.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(temp / "d")) {
        ++files;
        EXPECT_EQ(ReadAll(entry.path()), Content()) << entry.path();
    }
    EXPECT_EQ(files, 2u);
    EXPECT_TRUE(run.Records().empty());
    // Nothing is left for the next one.
    const Result again = RunProgram({CliPath(), "resume", "--yes"}, scratch.path());
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out, "No run was left unfinished.\n");
}

// Without a terminal: resume refuses without --yes; delete and check say what is left
// and go on with their own work; nothing of the killed run is touched.
TEST(CliResume, WithoutATerminalNothingOfTheKilledRunIsTouched) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::vector<Case> cases = {
        {{"resume"}, 2},
        {{"check", "BYSTANDER"}, 0},
        {{"delete", "--yes", "OTHER"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const TempFolder run_temp, scratch;
        const KilledRun run(run_temp);
        const fs::path other = run_temp.file("d/other.txt", "other");
        std::vector<std::string> args = {CliPath()};
        for (const auto& arg : c.args) {
            args.push_back(arg == "BYSTANDER" ? run.bystander.string()
                           : arg == "OTHER"   ? other.string()
                                              : arg);
        }
        const std::string before = ReadAll(run.left);
        const Result result = RunProgram(args, scratch.path());
        EXPECT_EQ(result.code, c.code) << result.err;
        EXPECT_TRUE(
            Has(result.err, "is still on the disk, partly overwritten, as " + run.left.string()))
            << result.err;
        EXPECT_EQ(ReadAll(run.left), before);
        EXPECT_EQ(ReadAll(run.notStarted), Content());
        EXPECT_EQ(run.Records().size(), 1u);
        EXPECT_EQ(fs::exists(other), c.args.front() != "delete");
    }
}

// On a terminal the offer is asked, No by default.
TEST(CliResume, OnATerminalTheOfferIsAsked) {
    struct Case {
        const char* command;
        const char* answer;
        bool finished;
    };
    for (const Case& c :
         {Case{"resume", "\n", false}, Case{"resume", "y\n", true}, Case{"check", "n\n", false},
          Case{"check", "y\n", true}, Case{"delete", "yes\n", true}}) {
        SCOPED_TRACE(std::string(c.command) + " " + c.answer);
        const TempFolder temp;
        const KilledRun run(temp);
        const fs::path other = temp.file("d/other.txt", "other");
        std::string cli = CliPath(), command = c.command, yes = "--yes", path = other.string();
        int master = -1;
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::vector<char*> argv = {cli.data(), command.data()};
            if (command != "resume") {
                if (command == "delete")
                    argv.push_back(yes.data());
                argv.push_back(path.data());
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const std::string prompt = ReadUntil(master, "[y/N]");
        EXPECT_TRUE(Has(prompt, "1 file from a run that was interrupted on ")) << prompt;
        EXPECT_TRUE(Has(prompt, "is still on the disk, partly overwritten, as " +
                                    run.left.string() + ": finish destroying it?"))
            << prompt;
        ASSERT_EQ(::write(master, c.answer, std::strlen(c.answer)),
                  static_cast<ssize_t>(std::strlen(c.answer)));
        ReadUntil(master, "\x04");  // to the end of output
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(master);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(!fs::exists(run.left), c.finished);
        EXPECT_EQ(run.Records().empty(), c.finished);
        EXPECT_EQ(ReadAll(run.notStarted), Content());
        EXPECT_EQ(ReadAll(run.bystander), Content());
    }
}

// A file that is no longer the one the run left (another file under its name, the
// original moved away) is never acted on, and counts as gone.
TEST(CliResume, AFileWhoseIdentityChangedIsLeftAlone) {
    const TempFolder temp, scratch;
    const KilledRun run(temp);
    fs::rename(run.left, temp / "moved");
    temp.file(fs::path("d") / run.left.filename(), "someone else's");
    const Result result = RunProgram({CliPath(), "resume", "--yes"}, scratch.path());
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(ReadAll(run.left), "someone else's");
    EXPECT_TRUE(Has(result.out, "2 files from a run that was interrupted on ")) << result.out;
    EXPECT_TRUE(run.Records().empty());
}

// A run that ends with every file gone leaves no record; its record was on the disk
// before the first file was touched.
TEST(CliResume, ARunThatEndsLeavesNoRecord) {
    const TempFolder temp, scratch;
    ::setenv("XDG_STATE_HOME", (temp / "state").c_str(), 1);
    const fs::path a = temp.file("d/a.txt", Content());
    const fs::path b = temp.file("d/b.txt", Content());
    const Result result = RunProgram(
        {CliPath(), "delete", "--yes", "-j", "2", a.string(), b.string()}, scratch.path());
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::is_empty(temp / "state" / "crds"));
}

}  // namespace
}  // namespace crds
