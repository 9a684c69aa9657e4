// The record a deletion run keeps of its files: made anew, private and flushed before
// anything is touched, gone when the run ends with every file gone, passed over while
// its run lives, and read back by the next run, which finds each file by its identity
// alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "engine/engine.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/run_record.h"
#include "platform/state_folder.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempFolder;

// Each test gets a state folder of its own.
class RunRecordTest : public ::testing::Test {
protected:
    // Points XDG_STATE_HOME into this test's own temporary folder, replacing any value already
    // set, so the records the code under test writes land under temp/state/crds, where Records
    // looks.
    void SetUp() override { ::setenv("XDG_STATE_HOME", (temp / "state").c_str(), 1); }

    // Lists every entry of temp/state/crds in directory order, which is unspecified. It gives an
    // empty list when the folder was never made, so tests can check for zero records before any
    // run.
    std::vector<fs::path> Records() const {
        std::vector<fs::path> found;
        if (fs::exists(temp / "state" / "crds")) {
            for (const auto& entry : fs::directory_iterator(temp / "state" / "crds"))
                found.push_back(entry.path());
        }
        return found;
    }

    // Wraps each path as a FileInFolder with a null first member, its file name and its full path,
    // in the order given. The tests rely on that order coming back by index after parsing.
    std::vector<FileInFolder> Listed(const std::vector<fs::path>& paths) const {
        std::vector<FileInFolder> files;
        for (const auto& path : paths)
            files.push_back(FileInFolder{nullptr, path.filename(), path});
        return files;
    }

    TempFolder temp;
    // Taken once when the fixture is built and passed as the run's start to Begin and RecordText,
    // so every record in a test carries the same start.
    const std::chrono::system_clock::time_point started = std::chrono::system_clock::now();
};

TEST_F(RunRecordTest, RecordIsPrivateAndGoesWhenEveryFileIsGone) {
    const fs::path a = temp.file("data/a.txt", "alpha");
    const fs::path b = temp.file("data/b.txt", "beta");
    // The record must exist as soon as Begin returns, before any file is touched: the very next
    // line expects exactly one.
    auto record = RunRecord::Begin(LookUpFiles(Listed({a, b})), started);
    const std::vector<fs::path> records = Records();
    ASSERT_EQ(records.size(), 1u);
    struct stat folder {};
    struct stat file {};
    ASSERT_EQ(::lstat((temp / "state" / "crds").c_str(), &folder), 0);
    ASSERT_EQ(::lstat(records[0].c_str(), &file), 0);
    // Only the permission bits are compared: the folder must be 0700 and the record 0600.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISREG(file.st_mode));
    const auto parsed = ParseRecord(ReadAll(records[0]));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->second.size(), 2u);
    // Index 1 being b shows the record keeps the files in the order they were listed.
    EXPECT_EQ(parsed->second[1].Path(), b);
    // An empty list of left files means every file is gone: End reports no error ("") and removes
    // the record.
    EXPECT_EQ(record->End({}), "");
    EXPECT_TRUE(Records().empty());
}

TEST_F(RunRecordTest, UnfinishedFilesOutliveTheRunInARecordOfTheirOwn) {
    const fs::path a = temp.file("data/a.txt", "alpha");
    const fs::path b = temp.file("data/b.txt", "beta");
    const std::vector<RecordedFile> files = LookUpFiles(Listed({a, b}));
    auto record = RunRecord::Begin(files, started);
    const fs::path first = record->Path();
    // b could not be deleted after its rename.
    fs::rename(b, temp / "data" / "B0B0B0");
    // End still returns "" when a file is left over. The leftover goes into a new record, since
    // the first one is gone once the RunRecord is destroyed.
    EXPECT_EQ(record->End({LeftUnder(files[1], "B0B0B0")}), "");
    record.reset();
    EXPECT_FALSE(fs::exists(first));
    std::vector<LeftRun> runs = FindLeftRuns();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].files.size(), 1u);
    EXPECT_EQ(runs[0].files[0].state, LeftState::Interrupted);
    // The next run finds b under the name it was renamed to, marked Interrupted rather than
    // NotStarted.
    EXPECT_EQ(runs[0].files[0].now, temp / "data" / "B0B0B0");
}

// Where each file of a killed run is found, by its identity alone.
TEST_F(RunRecordTest, FilesAreFoundByIdentity) {
    // One way a file can have changed between a killed run and the next one, and where
    // FindLeftRuns should then report it.
    struct Case {
        const char* what;
        void (*after)(const fs::path& file, const fs::path& scrambled, const TempFolder& temp);
        LeftState state;
        const char* now;  // name found under, "" for none; "*" the scrambled one
    };
    const Case cases[] = {
        {"untouched", [](const fs::path&, const fs::path&, const TempFolder&) {},
         LeftState::NotStarted, "f.txt"},
        {"renamed to its scrambled name",
         [](const fs::path& file, const fs::path& scrambled, const TempFolder&) {
             // The one case where the file sits under exactly the name the record scrambled it to.
             fs::rename(file, file.parent_path() / scrambled);
         },
         LeftState::Interrupted, "*"},
        {"renamed to a fresh name of the same length",
         [](const fs::path& file, const fs::path& scrambled, const TempFolder&) {
             // Same length as the scrambled name but not that name. Finding the file here shows
             // the lookup goes by identity, not by the recorded name.
             fs::rename(file, file.parent_path() / std::string(scrambled.string().size(), 'A'));
         },
         LeftState::Interrupted, "A"},
        {"gone", [](const fs::path& file, const fs::path&, const TempFolder&) { fs::remove(file); },
         LeftState::Gone, ""},
        {"another file under the scrambled name",
         [](const fs::path& file, const fs::path& scrambled, const TempFolder& temp) {
             // A different file under the scrambled name must not be taken for the recorded one,
             // so the state is Gone.
             fs::remove(file);
             temp.file(file.parent_path().filename() / scrambled, "someone else's");
         },
         LeftState::Gone, ""},
        {"another file under the old name",
         [](const fs::path& file, const fs::path&, const TempFolder& temp) {
             // The original moves out of folder d and a new file takes its old name. That new
             // file's identity differs, so nothing is reported found.
             fs::rename(file, temp / "elsewhere");
             temp.file(file.parent_path().filename() / file.filename(), "new");
         },
         LeftState::Gone, ""},
        {"its folder gone",
         [](const fs::path& file, const fs::path&, const TempFolder&) {
             fs::remove_all(file.parent_path());
         },
         LeftState::Gone, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the state folder and d, so each case starts with no record and a fresh f.txt.
        fs::remove_all(temp / "state");
        fs::remove_all(temp / "d");
        const fs::path file = temp.file("d/f.txt", "content");
        const RecordedFile recorded = LookUpFile(file);
        // Both must hold for a record entry to be useful: a known identity and a scrambled name to
        // look under.
        ASSERT_TRUE(recorded.known);
        ASSERT_FALSE(recorded.scrambled.empty());
        {
            // The inner scope ends without End, so the record stays behind as if the run had been
            // killed.
            auto record = RunRecord::Begin({recorded}, started);
            c.after(file, recorded.scrambled, temp);
        }  // killed: the record stays
        std::vector<LeftRun> runs = FindLeftRuns();
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].files.size(), 1u);
        const LeftFile& left = runs[0].files[0];
        EXPECT_EQ(left.state, c.state);
        const std::string now = c.now;
        if (now.empty())
            EXPECT_TRUE(left.now.empty());
        else if (now == "*")
            EXPECT_EQ(left.now, temp / "d" / recorded.scrambled);
        else if (now == "A")
            EXPECT_EQ(left.now, temp / "d" / std::string(recorded.scrambled.string().size(), 'A'));
        else
            EXPECT_EQ(left.now, temp / "d" / now);
        // Remove returns "" and deletes the left record; Records then confirms the folder is
        // empty.
        EXPECT_EQ(runs[0].Remove(), "");
        EXPECT_TRUE(Records().empty());
    }
}

TEST_F(RunRecordTest, NamesOfAnyBytesComeBackWhole) {
    // Names with a line break, raw high bytes, a trailing space, a lone dash and a tab, each of
    // which a line-based text record could mangle. The dash matters because the parser rejects "-"
    // in a field.
    const std::vector<std::string> names = {"line\nbreak", "\xFF\xFEraw", "space at end ", "-",
                                            "tab\there"};
    std::vector<fs::path> paths;
    for (const auto& name : names)
        paths.push_back(temp.file("odd/" + name, "x"));
    const std::vector<RecordedFile> files = LookUpFiles(Listed(paths));
    // Round-trips through RecordText and ParseRecord with no file on disk, comparing path,
    // identity and scrambled name at each index.
    const auto parsed = ParseRecord(RecordText(files, started));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->second.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(parsed->second[i].Path(), paths[i]);
        EXPECT_EQ(parsed->second[i].identity, files[i].identity);
        EXPECT_EQ(parsed->second[i].scrambled, files[i].scrambled);
    }
}

TEST_F(RunRecordTest, DamagedRecordsAreRefused) {
    const std::string good = "crds run record 1\nstarted 100\nfile 1 2 3 0 2f 61 62\n";
    ASSERT_TRUE(ParseRecord(good));
    // Each bad text breaks the good one in one way: empty, another header number, no started line,
    // a non-numeric start, a cut-short file line, a non-hex digit, a dash in place of a field, or
    // an unknown line.
    for (const std::string bad :
         {"", "crds run record 2\nstarted 100\n", "crds run record 1\n",
          "crds run record 1\nstarted x\n", "crds run record 1\nstarted 100\nfile 1 2 3 0 2f\n",
          "crds run record 1\nstarted 100\nfile 1 2 3 0 2g 61 62\n",
          "crds run record 1\nstarted 100\nfile 1 2 3 0 2f - 62\n",
          "crds run record 1\nstarted 100\nother\n"}) {
        EXPECT_FALSE(ParseRecord(bad)) << bad;
    }
}

// A run killed while writing its record had touched nothing: what it wrote goes. A
// damaged record is left as it is.
TEST_F(RunRecordTest, ARecordCutShortIsRemovedAndADamagedOneLeft) {
    // The .partial file is removed, but the .record file with the same truncated content is kept.
    const fs::path partial = temp.file("state/crds/run-1-2-0.partial", "crds run rec");
    const fs::path damaged = temp.file("state/crds/run-1-3-0.record", "crds run rec");
    // FindLeftRuns throws on a folder open to others (see OnlyTheUsersOwnRecordsAreRead), so the
    // folder that temp.file made is narrowed to 0700 first.
    ASSERT_EQ(::chmod((temp / "state" / "crds").c_str(), 0700), 0);
    EXPECT_TRUE(FindLeftRuns().empty());
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_TRUE(fs::exists(damaged));
}

// The record of a run that still lives is locked: another process passes over it until
// the run is killed.
TEST_F(RunRecordTest, RecordOfALivingRunIsPassedOver) {
    const fs::path file = temp.file("d/f.txt", "content");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child holds the record open until killed. The pipe tells the parent when Begin has
    // finished.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto record = RunRecord::Begin({LookUpFile(file)}, started);
        const char byte = 'r';
        // _exit leaves without running the test framework's exit handlers in the forked copy.
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // The record exists (next line) yet is not reported while its run lives.
    EXPECT_TRUE(FindLeftRuns().empty());
    EXPECT_EQ(Records().size(), 1u);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::vector<LeftRun> runs = FindLeftRuns();
    ASSERT_EQ(runs.size(), 1u);
    // The child never touched the file, so it is reported NotStarted.
    EXPECT_EQ(runs[0].files.at(0).state, LeftState::NotStarted);
}

// Another user's record, or a state folder that is not the user's own, is never read.
TEST_F(RunRecordTest, OnlyTheUsersOwnRecordsAreRead) {
    const fs::path file = temp.file("d/f.txt", "content");
    { auto record = RunRecord::Begin({LookUpFile(file)}, started); }
    const fs::path folder = temp / "state" / "crds";
    ASSERT_EQ(FindLeftRuns().size(), 1u);
    // A folder writable by others makes both reading records and beginning a run throw.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_THROW(FindLeftRuns(), std::exception);
    EXPECT_THROW(RunRecord::Begin({LookUpFile(file)}, started), std::exception);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    // chown to another user needs root; everything above runs for any user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing files to another user needs root";
    const fs::path record = Records().at(0);
    ASSERT_EQ(::chown(record.c_str(), 65534, 65534), 0);
    // A record owned by another user id is passed over, and it is not deleted either.
    EXPECT_TRUE(FindLeftRuns().empty());
    EXPECT_TRUE(fs::exists(record));
    ASSERT_EQ(::chown(record.c_str(), 0, 0), 0);
    // The record is back with root but the folder is not; reading throws.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_THROW(FindLeftRuns(), std::exception);
    ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    ASSERT_EQ(::rename(folder.c_str(), (temp / "state" / "real").c_str()), 0);
    // A symlink in place of the folder throws, even though it points to a folder that passed
    // before.
    ASSERT_EQ(::symlink("real", folder.c_str()), 0);
    EXPECT_THROW(FindLeftRuns(), std::exception);
}

// A run that finishes another's files takes only the file with the recorded identity.
TEST_F(RunRecordTest, DeletionTakesOnlyTheExpectedFile) {
    const fs::path file = temp.file("d/f.txt", "content");
    const RecordedFile recorded = LookUpFile(file);
    // Moved away, so that the new file cannot take its inode number.
    fs::rename(file, temp / "moved");
    temp.file("d/f.txt", "someone else's");
    Engine engine;
    FileDeletion deletion(engine, file);
    deletion.ExpectIdentity(recorded.identity);
    // The callback takes every step, so only the identity check can stop the deletion.
    RunDeletionSteps(deletion, [](Step, const StepTake& take) { take(); });
    EXPECT_FALSE(deletion.outcome().renamed);
    EXPECT_FALSE(deletion.outcome().deleted);
    // The stranger's file is left unrenamed, undeleted and with its content intact.
    EXPECT_EQ(ReadAll(file), "someone else's");
}

}  // namespace
}  // namespace crds
