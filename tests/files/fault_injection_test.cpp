// The faults a user's disk brings, put to the engine and to the per-file deletion
// sequence over real files: permission denied on read, on write and on the folder, a
// listed file that vanished or changed into something else before the run (or during
// it), a file locked by another process, a write that fails half way. Every case
// checks that the outcome says what happened, that nothing is lost that the outcome
// does not own up to, and that nothing outside the list is touched (a snapshot of
// everything else before and after).
//
// Permission checks mean nothing to root, and the tests run as root in CI: there the
// action runs in a child process as "nobody" on files handed to that user.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/forwarding_layer.h"
#include "common/temp_folder.h"
#include "common/test_content.h"
#include "engine/codepage.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "engine/recovery_copy.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/run_summary.h"
#include "files/deletion/scrambled_name.h"
#include "files/support/tree_snapshot.h"
#include "files/walk/collect_tree_files.h"
#include "platform/file_io.h"

namespace crds {

// Readable failure messages for the outcome's enums (found by argument lookup).
void PrintTo(RewriteResult result, std::ostream* os) {
    static const char* const kNames[] = {"NotTried", "Overwritten",  "Empty",
                                         "Failed",   "SymbolicLink", "OtherLinks"};
    *os << kNames[static_cast<int>(result)];
}

namespace {

namespace fs = std::filesystem;
using test::Incompressible;
using test::Marker;
using test::ReadAll;
using test::RunningAsRoot;
using test::TempFolder;
using test::TreeSnapshot;

fs::path ScrambledPath(const fs::path& listed) {
    return listed.parent_path() /
           Utf16ToUtf8(ScrambledName(Utf8ToUtf16(listed.filename().string())));
}

// The outcome of one file as lines of text, so that a child process can hand it back.
struct Reported {
    bool renamed = false;
    RewriteResult rewrite = RewriteResult::NotTried;
    OverwriteMethod method = OverwriteMethod::None;
    int status = 0;
    bool deleted = false;
    std::string message;
    std::vector<std::pair<Step, ErrorNumber>> errors;
    std::string errorText;  // every step error's description, one per line
};

std::string Encode(const FileOutcome& o) {
    std::ostringstream out;
    out << o.renamed << '\n'
        << static_cast<int>(o.rewrite) << '\n'
        << static_cast<int>(o.method) << '\n'
        << StatusNumber(o.status) << '\n'
        << o.deleted << '\n'
        << o.errors.size() << '\n';
    for (const auto& e : o.errors)
        out << static_cast<int>(e.step) << ' ' << static_cast<int>(e.number) << ' ' << e.description
            << '\n';
    out << o.message;
    return out.str();
}

Reported Decode(const std::string& text) {
    std::istringstream in(text);
    Reported r;
    int rewrite = 0;
    int method = 0;
    std::size_t errors = 0;
    in >> r.renamed >> rewrite >> method >> r.status >> r.deleted >> errors;
    r.rewrite = static_cast<RewriteResult>(rewrite);
    r.method = static_cast<OverwriteMethod>(method);
    in.ignore(1);
    for (std::size_t i = 0; i < errors; ++i) {
        int step = 0;
        int number = 0;
        in >> step >> number;
        in.ignore(1);
        std::string description;
        std::getline(in, description);
        r.errors.emplace_back(static_cast<Step>(step), static_cast<ErrorNumber>(number));
        r.errorText += description + "\n";
    }
    r.message.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

std::string EngineOutcome(const CryptResult& result) {
    return std::to_string(StatusNumber(result.CryptStatus)) + "|" + result.CryptMessage;
}

// A work folder with the listed files and an unlisted one, beside a tree the run has no
// business with (a file that links may point at, a nested folder).
class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = folder_.folder("work");
        folder_.file("work/keep.txt", "unlisted, beside the listed files");
        target_ = folder_.file("outside/target.txt", Marker(3000, "TARGET"));
        folder_.file("outside/nested/deep.txt", "deep");
        fs::create_symlink("../work/keep.txt", folder_.path() / "outside/link-to-keep");
    }

    fs::path Listed(const std::string& name, const std::string& content) {
        const fs::path path = folder_.file(fs::path("work") / name, content);
        listed_.insert(path);
        return path;
    }

    // Everything but the listed files (under either name) and what now stands there.
    TreeSnapshot Bystanders() const {
        return test::SnapshotTree(folder_.path(), [this](const fs::path& p) {
            for (const fs::path& listed : listed_) {
                if (p == listed || p == ScrambledPath(listed))
                    return true;
            }
            return false;
        });
    }

    // Hands the whole tree to "nobody" (running as root), so that the child below
    // meets the permissions the test sets.
    void HandToNobody() {
        if (!RunningAsRoot())
            return;
        for (const auto& entry : fs::recursive_directory_iterator(folder_.path()))
            ASSERT_EQ(::lchown(entry.path().c_str(), test::kNobody, test::kNobody), 0);
        ASSERT_EQ(::lchown(folder_.path().c_str(), test::kNobody, test::kNobody), 0);
    }

    // Runs the action as a user that permissions apply to.
    std::string AsOrdinaryUser(const std::function<std::string()>& action) {
        if (!RunningAsRoot())
            return action();
        test::ChildLimits limits;
        limits.asNobody = true;
        const auto text = test::RunInChildProcess(limits, action);
        EXPECT_TRUE(text.has_value()) << "the child as nobody failed";
        return text.value_or("");
    }

    TempFolder folder_;
    fs::path work_;
    fs::path target_;
    std::set<fs::path> listed_;
};

TEST_F(FaultTest, ReadDeniedLeavesTheFileWholeToTheEngineAndTheRunGrantsItToTheOwner) {
    const fs::path engineFile = Listed("engine.txt", Marker(5000));
    fs::permissions(engineFile, fs::perms::owner_write);
    struct Case {
        const char* label;
        fs::perms mode;
    };
    const Case cases[] = {{"write only", fs::perms::owner_write}, {"no rights", fs::perms::none}};
    std::vector<fs::path> runFiles;
    for (const Case& c : cases) {
        runFiles.push_back(Listed(std::string("run-") + c.label + ".txt", Marker(5000)));
        fs::permissions(runFiles.back(), c.mode);
    }
    HandToNobody();
    const TreeSnapshot before = Bystanders();

    // The engine alone never changes permissions: the file stays as it was.
    const std::string engineResult = AsOrdinaryUser([&] {
        Engine engine;
        return EngineOutcome(engine.CryptFile(engineFile, engineFile, kKeyA, kKeyB));
    });
    EXPECT_EQ(engineResult,
              "12|File error: Permission denied: " + engineFile.string() + " (Error 12)");
    fs::permissions(engineFile, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(ReadAll(engineFile), Marker(5000));

    // The run gives the owner read and write on the renamed file, so a file its owner
    // could not read is overwritten before it goes, never only deleted.
    for (std::size_t i = 0; i < runFiles.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        const fs::path runFile = runFiles[i];
        const Reported run = Decode(AsOrdinaryUser([&] {
            Engine engine;
            return Encode(DeleteListedFile(engine, runFile));
        }));
        EXPECT_TRUE(run.renamed);
        EXPECT_EQ(run.rewrite, RewriteResult::Overwritten) << run.message;
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.deleted);
        EXPECT_FALSE(fs::exists(fs::symlink_status(runFile)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(ScrambledPath(runFile))));
    }
    EXPECT_EQ(Bystanders(), before);
}

TEST_F(FaultTest, WriteDeniedIsReportedAndNothingIsHalfWritten) {
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs a file owned by another user, which only root can make";
    const fs::path engineFile = Listed("engine.txt", Marker(5000));
    const fs::path runFile = Listed("run.txt", Marker(5000));
    HandToNobody();
    // Readable by everyone, writable by its owner (root) only: "nobody" can neither
    // write it nor change its mode, but may rename and delete it in its own folder.
    for (const fs::path& p : {engineFile, runFile}) {
        ASSERT_EQ(::lchown(p.c_str(), 0, 0), 0);
        fs::permissions(p, static_cast<fs::perms>(0644));
    }
    const TreeSnapshot before = Bystanders();

    const std::string engineResult = AsOrdinaryUser([&] {
        Engine engine;
        return EngineOutcome(engine.CryptFile(engineFile, engineFile, kKeyA, kKeyB));
    });
    EXPECT_EQ(engineResult,
              "12|File error: Permission denied: " + engineFile.string() + " (Error 12)");
    EXPECT_EQ(ReadAll(engineFile), Marker(5000));

    const Reported run = Decode(AsOrdinaryUser([&] {
        Engine engine;
        return Encode(DeleteListedFile(engine, runFile));
    }));
    EXPECT_TRUE(run.renamed);
    EXPECT_EQ(run.rewrite, RewriteResult::Failed);
    EXPECT_EQ(run.status, 12);
    EXPECT_NE(run.message.find("Permission denied"), std::string::npos) << run.message;
    EXPECT_TRUE(run.deleted);

    EXPECT_EQ(Bystanders(), before);
}

TEST_F(FaultTest, FolderWithoutWriteAccessRenamesNothingAndTouchesNothing) {
    const fs::path file = Listed("locked-in.txt", Marker(2000));
    HandToNobody();
    fs::permissions(work_, static_cast<fs::perms>(0555));
    const TreeSnapshot before = Bystanders();

    const Reported run = Decode(AsOrdinaryUser([&] {
        Engine engine;
        return Encode(DeleteListedFile(engine, file));
    }));
    EXPECT_FALSE(run.renamed);
    EXPECT_EQ(run.rewrite, RewriteResult::NotTried);
    EXPECT_FALSE(run.deleted);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors[0], std::make_pair(Step::Rename, ErrorNumber::PermissionDenied))
        << run.errorText;

    EXPECT_EQ(ReadAll(file), Marker(2000));
    EXPECT_FALSE(fs::exists(fs::symlink_status(ScrambledPath(file))));
    EXPECT_EQ(Bystanders(), before);
}

TEST_F(FaultTest, FolderThatCannotBeListedStillHasItsFilesDestroyed) {
    // Write and enter, but not read: the folder cannot be listed or opened for reading,
    // and its files can still be renamed, rewritten and deleted by name.
    const fs::path file = Listed("hidden-away.txt", Marker(2000));
    HandToNobody();
    fs::permissions(work_, static_cast<fs::perms>(0300));
    const TreeSnapshot before = Bystanders();

    const Reported run = Decode(AsOrdinaryUser([&] {
        Engine engine;
        return Encode(DeleteListedFile(engine, file));
    }));
    EXPECT_TRUE(run.renamed) << run.errorText;
    EXPECT_EQ(run.rewrite, RewriteResult::Overwritten) << run.message;
    EXPECT_TRUE(run.deleted);
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(ScrambledPath(file))));
    EXPECT_EQ(Bystanders(), before);
}

TEST_F(FaultTest, OnlyAFreeNameMeansTheFileIsGone) {
    // The folder changes between the rewrite and the delete: it stops being searchable,
    // so that every look at a name in it fails (as every call fails on a disk that went
    // away), or it stops being writable, so that the removal fails. Either way the file
    // is still there under its new name, and the run says why.
    struct Case {
        const char* label;
        fs::perms folderMode;
    };
    const Case cases[] = {
        {"the look fails", static_cast<fs::perms>(0600)},
        {"the removal fails", static_cast<fs::perms>(0500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path file = Listed(std::string("cut-off-") + c.label + ".txt", Marker(3000));
        HandToNobody();
        const fs::perms mode = fs::status(work_).permissions();
        const TreeSnapshot before = Bystanders();

        const Reported run = Decode(AsOrdinaryUser([&] {
            Engine engine;
            FileDeletion deletion(engine, file);
            deletion.ScrambleName();
            deletion.Rename();
            deletion.Rewrite();
            deletion.SetArchive();
            fs::permissions(work_, c.folderMode);
            deletion.Delete();
            return Encode(deletion.outcome());
        }));
        fs::permissions(work_, mode);
        EXPECT_TRUE(run.renamed);
        EXPECT_EQ(run.rewrite, RewriteResult::Overwritten) << run.message;
        EXPECT_FALSE(run.deleted);
        ASSERT_EQ(run.errors.size(), 1u) << run.errorText;
        EXPECT_EQ(run.errors[0], std::make_pair(Step::Delete, ErrorNumber::PermissionDenied));
        EXPECT_EQ(run.errorText, "Permission denied: " + ScrambledPath(file).string() + "\n");
        EXPECT_TRUE(fs::exists(fs::symlink_status(ScrambledPath(file))));
        EXPECT_EQ(Bystanders(), before);
    }
}

TEST_F(FaultTest, ListedFilesThatChangedBeforeTheRunAreTakenAsTheyNowAre) {
    const fs::path gone = Listed("gone.txt", Marker(100));
    const fs::path toLink = Listed("to-link.txt", Marker(100));
    const fs::path toFolder = Listed("to-folder.txt", Marker(100));
    const fs::path toFifo = Listed("to-fifo.txt", Marker(100));
    const fs::path rewritten = Listed("rewritten.txt", Marker(100));
    const fs::path untouched = Listed("plain.txt", Marker(4000));
    listed_.erase(toFolder);  // what stands there now is a folder the run must not touch

    // The list as the folder walk makes it; then the disk changes under it.
    std::vector<fs::path> list = CollectTreeFiles(work_, "*");
    std::erase(list, work_ / "keep.txt");
    ASSERT_EQ(list.size(), 6u);
    fs::remove(gone);
    fs::remove(toLink);
    fs::create_symlink(target_, toLink);
    fs::remove(toFolder);
    folder_.file("work/to-folder.txt/inside.txt", "inside a folder that took the name");
    fs::remove(toFifo);
    ASSERT_EQ(::mkfifo(toFifo.c_str(), 0644), 0);
    folder_.file("work/rewritten.txt", Marker(900, "NEWER"));
    const TreeSnapshot before = Bystanders();

    // In a child with a time limit: a FIFO opened for reading would block for ever.
    test::ChildLimits limits;
    limits.timeout = std::chrono::seconds(30);
    const auto text = test::RunInChildProcess(limits, [&] {
        std::string all;
        Engine engine;
        for (const fs::path& path : list)
            all +=
                path.filename().string() + "\n" + Encode(DeleteListedFile(engine, path)) + "\x1e";
        return all;
    });
    ASSERT_TRUE(text.has_value()) << "the run crashed or hung";
    std::map<std::string, Reported> outcomes;
    std::istringstream records(*text);
    for (std::string record; std::getline(records, record, '\x1e');) {
        const auto newline = record.find('\n');
        outcomes[record.substr(0, newline)] = Decode(record.substr(newline + 1));
    }
    ASSERT_EQ(outcomes.size(), 6u);

    const Reported& vanished = outcomes["gone.txt"];
    EXPECT_FALSE(vanished.renamed);
    ASSERT_FALSE(vanished.errors.empty());
    EXPECT_EQ(vanished.errors[0], std::make_pair(Step::Rename, ErrorNumber::FileNotFound));

    const Reported& link = outcomes["to-link.txt"];
    EXPECT_EQ(link.rewrite, RewriteResult::SymbolicLink);
    EXPECT_TRUE(link.deleted);

    const Reported& folder = outcomes["to-folder.txt"];
    EXPECT_FALSE(folder.renamed);
    EXPECT_FALSE(folder.deleted);

    const Reported& fifo = outcomes["to-fifo.txt"];
    EXPECT_TRUE(fifo.renamed);
    EXPECT_EQ(fifo.rewrite, RewriteResult::Failed);
    EXPECT_EQ(fifo.status, 12);
    EXPECT_NE(fifo.message.find("FIFO"), std::string::npos) << fifo.message;
    EXPECT_TRUE(fifo.deleted);

    for (const char* name : {"rewritten.txt", "plain.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(outcomes[name].rewrite, RewriteResult::Overwritten);
        EXPECT_TRUE(outcomes[name].deleted);
        EXPECT_TRUE(outcomes[name].errors.empty()) << outcomes[name].errorText;
    }

    // Only the listed names went; the link's target, the folder and all else stayed.
    for (const fs::path& path : {gone, toLink, toFifo, rewritten, untouched}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
        EXPECT_FALSE(fs::exists(fs::symlink_status(ScrambledPath(path)))) << path;
    }
    EXPECT_EQ(ReadAll(target_), Marker(3000, "TARGET"));
    EXPECT_EQ(Bystanders(), before);
}

TEST_F(FaultTest, FileLockedByAnotherProcessIsDestroyedWithoutWaiting) {
    // POSIX locks are advisory: a whole-file write lock (fcntl) and an exclusive flock
    // held here, by another process than the run, neither stop nor stall it.
    const fs::path file = Listed("locked.txt", Marker(6000));
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &whole), 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const TreeSnapshot before = Bystanders();

    test::ChildLimits limits;
    limits.timeout = std::chrono::seconds(20);
    const auto text = test::RunInChildProcess(limits, [&] {
        ::close(fd);  // the lock stays with the test's own descriptor
        Engine engine;
        return Encode(DeleteListedFile(engine, file));
    });
    ::close(fd);
    ASSERT_TRUE(text.has_value()) << "the run crashed or waited for the lock";
    const Reported run = Decode(*text);
    EXPECT_EQ(run.rewrite, RewriteResult::Overwritten) << run.message;
    EXPECT_TRUE(run.deleted);
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_EQ(Bystanders(), before);
}

// Passes everything to the real files, and can change the disk or fail at one call.
class FaultyLayer final : public test::ForwardingLayer {
public:
    std::function<void(const fs::path&)> beforeOpenRead;
    std::function<void(const fs::path&)> beforeOpenWrite;
    std::function<void(const fs::path&)> afterOpen;
    std::optional<std::uint64_t> writesFailAfter;  // bytes; then "Disk full"
    bool flushFails = false;
    bool openWriteDenied = false;
    std::uint64_t written = 0;

    std::unique_ptr<OpenFile> OpenRead(const fs::path& path) override {
        if (beforeOpenRead)
            beforeOpenRead(path);
        return ForwardingLayer::OpenRead(path);
    }
    std::unique_ptr<OpenFile> OpenWrite(const fs::path& path) override {
        if (beforeOpenWrite)
            beforeOpenWrite(path);
        if (openWriteDenied)
            throw RuntimeError(ErrorNumber::PermissionDenied,
                               DescribeFileError("Permission denied", path));
        return ForwardingLayer::OpenWrite(path);
    }
    // The deletion sequence opens the renamed file once, to read and to write it: the
    // hooks of both opens run before it.
    std::unique_ptr<OpenFile> OpenUpdate(const FolderHandle& folder,
                                         const fs::path& name) override {
        const fs::path path = folder.PathOf(name);
        if (beforeOpenRead)
            beforeOpenRead(path);
        if (beforeOpenWrite)
            beforeOpenWrite(path);
        if (openWriteDenied)
            throw RuntimeError(ErrorNumber::PermissionDenied,
                               DescribeFileError("Permission denied", path));
        auto file = ForwardingLayer::OpenUpdate(folder, name);
        if (afterOpen)
            afterOpen(path);
        return file;
    }

private:
    class File final : public test::ForwardingFile {
    public:
        File(FaultyLayer& layer, std::unique_ptr<OpenFile> real, fs::path path)
            : ForwardingFile(std::move(real), std::move(path)), layer_(layer) {}
        void Write(std::uint64_t at, const std::uint8_t* data, std::size_t count) override {
            if (layer_.writesFailAfter && layer_.written + count > *layer_.writesFailAfter) {
                const std::uint64_t room = *layer_.writesFailAfter - layer_.written;
                ForwardingFile::Write(at, data, static_cast<std::size_t>(room));
                layer_.written += room;
                throw RuntimeError(ErrorNumber::DiskFull, DescribeFileError("Disk full", path()));
            }
            ForwardingFile::Write(at, data, count);
            layer_.written += count;
        }
        void Flush() override {
            if (layer_.flushFails)
                throw RuntimeError(ErrorNumber::PathFileAccess,
                                   DescribeFileError("Device I/O error", path()));
            ForwardingFile::Flush();
        }

    private:
        FaultyLayer& layer_;
    };

    std::unique_ptr<OpenFile> Wrap(std::unique_ptr<OpenFile> file, const fs::path& path,
                                   Opened how) override {
        if (how == Opened::Read)
            return file;
        return std::make_unique<File>(*this, std::move(file), path);
    }
};

TEST_F(FaultTest, FileSwappedForALinkDuringTheRunIsNeverWrittenThrough) {
    // Between the rename and the open, the file is replaced by a link to a file outside
    // the list.
    struct Case {
        const char* label;
        bool atRead;
    };
    for (const Case c : {Case{"before the read", true}, Case{"before the write", false}}) {
        SCOPED_TRACE(c.label);
        const fs::path file =
            Listed(std::string("swap-") + (c.atRead ? "r" : "w") + ".txt", Marker(4000));
        const TreeSnapshot before = Bystanders();
        auto layer = std::make_shared<FaultyLayer>();
        const auto swap = [&](const fs::path& path) {
            fs::remove(path);
            fs::create_symlink(target_, path);
        };
        (c.atRead ? layer->beforeOpenRead : layer->beforeOpenWrite) = swap;
        Engine engine;
        engine.SetFileLayer(layer);
        const FileOutcome outcome = DeleteListedFile(engine, file);

        EXPECT_EQ(outcome.rewrite, RewriteResult::Failed);
        EXPECT_EQ(StatusNumber(outcome.status), 12);
        EXPECT_NE(outcome.message.find("symbolic link"), std::string::npos) << outcome.message;
        // The link is not what was renamed: it is not ours to remove either.
        EXPECT_FALSE(outcome.deleted);
        EXPECT_TRUE(fs::is_symlink(ScrambledPath(file)));
        EXPECT_EQ(ReadAll(target_), Marker(3000, "TARGET"));
        EXPECT_EQ(Bystanders(), before);
        fs::remove(ScrambledPath(file));
    }
}

TEST_F(FaultTest, AFileSwappedInUnderTheNewNameIsNeverWrittenOrDeleted) {
    // Whoever can write to the folder moves the renamed file away and puts another file
    // under its new name: before the sequence opens it, or right after.
    struct Case {
        const char* label;
        bool afterOpen;
    };
    for (const Case c : {Case{"before the open", false}, Case{"after the open", true}}) {
        SCOPED_TRACE(c.label);
        const fs::path file =
            Listed(std::string("victim-") + (c.afterOpen ? "a" : "b") + ".txt", Marker(4000));
        const fs::path moved = work_ / (std::string("moved-") + (c.afterOpen ? "a" : "b"));
        const std::string victim = Marker(2500, "VICTIM");
        auto layer = std::make_shared<FaultyLayer>();
        const auto swap = [&](const fs::path& path) {
            fs::rename(path, moved);
            std::ofstream(path, std::ios::binary) << victim;
        };
        (c.afterOpen ? layer->afterOpen : layer->beforeOpenRead) = swap;
        Engine engine;
        engine.SetFileLayer(layer);
        const FileOutcome outcome = DeleteListedFile(engine, file);

        // The file under the new name is someone else's: untouched, and still there.
        EXPECT_EQ(ReadAll(ScrambledPath(file)), victim);
        EXPECT_FALSE(outcome.deleted);
        ASSERT_FALSE(outcome.errors.empty());
        EXPECT_NE(outcome.errors.back().description.find("Another file took the new name"),
                  std::string::npos)
            << outcome.errors.back().description;
        if (c.afterOpen) {
            // What was opened is the listed file: it is rewritten wherever it went.
            EXPECT_EQ(outcome.rewrite, RewriteResult::Overwritten) << outcome.message;
            EXPECT_EQ(ReadAll(moved).find("PLAIN-CONTENT"), std::string::npos);
        } else {
            EXPECT_EQ(outcome.rewrite, RewriteResult::Failed);
            EXPECT_EQ(ReadAll(moved), Marker(4000));
        }
        RunSummary summary;
        summary.Add(outcome);
        EXPECT_FALSE(summary.AllDestroyed());
    }
}

TEST_F(FaultTest, InjectedWriteFaultsAreNeverReportedAsOverwritten) {
    struct Case {
        const char* label;
        std::function<void(FaultyLayer&)> fault;
        const char* description;
    };
    const Case cases[] = {
        {"disk full at the start", [](FaultyLayer& l) { l.writesFailAfter = 0; }, "Disk full"},
        {"disk full half way", [](FaultyLayer& l) { l.writesFailAfter = 1000; }, "Disk full"},
        {"flush fails", [](FaultyLayer& l) { l.flushFails = true; }, "Device I/O error"},
        {"write denied", [](FaultyLayer& l) { l.openWriteDenied = true; }, "Permission denied"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool compressible : {true, false}) {
            const std::string content = compressible ? Marker(20000) : Incompressible(20000);
            const fs::path file = Listed("faulty-" + std::to_string(index++) + ".bin", content);
            const TreeSnapshot before = Bystanders();
            auto layer = std::make_shared<FaultyLayer>();
            c.fault(*layer);

            // The engine alone: the status says the file was not rewritten, and the file
            // keeps at least its length (never cut short without a word). A failure once
            // the file is being rewritten keeps the recovery copy beside it, which the
            // next crypt finishes from.
            Engine engine;
            engine.SetFileLayer(layer);
            const CryptResult result = engine.CryptFile(file, file, kKeyA, kKeyB);
            EXPECT_EQ(StatusNumber(result.CryptStatus), 12);
            const fs::path copy = work_ / RecoveryName(file.filename());
            const std::string kept = fs::exists(copy) ? "; its scrambled form is kept whole in " +
                                                            copy.string() +
                                                            ", and the next crypt of the file "
                                                            "finishes the scrambling"
                                                      : "";
            EXPECT_EQ(kept.empty(), std::string(c.label) == "write denied");
            EXPECT_EQ(result.CryptMessage, std::string("File error: ") + c.description + ": " +
                                               file.string() + kept + " (Error 12)");
            EXPECT_GE(fs::file_size(file), content.size());
            Engine::Settled settled;
            EXPECT_TRUE(Engine().SettleInterrupted(file, settled).Succeeded());
            EXPECT_FALSE(fs::exists(copy));

            // The whole sequence: deleted, and said to be deleted without being overwritten.
            layer->written = 0;
            const FileOutcome outcome = DeleteListedFile(engine, file);
            EXPECT_EQ(outcome.rewrite, RewriteResult::Failed);
            EXPECT_FALSE(outcome.Destroyed());
            EXPECT_TRUE(outcome.deleted);
            RunSummary summary;
            summary.Add(outcome);
            EXPECT_EQ(summary.unwritten, std::vector<fs::path>{file});
            EXPECT_EQ(Bystanders(), before);
        }
    }
}

TEST_F(FaultTest, FileSizeLimitStopsTheWriteHalfWayAndTheStatusSaysSo) {
    // RLIMIT_FSIZE makes the kernel refuse a write past the limit (EFBIG), as a full
    // disk or quota does, in the middle of the container. The sequence then streams
    // random bytes over the file's old length, which needs no room beyond it.
    struct Case {
        const char* label;
        std::string content;
        std::uint64_t limit;
        RewriteResult rewrite;  // what the sequence achieves under the same limit
    };
    const Case cases[] = {
        // The container is longer than the content: it fails at the old end of file,
        // and the streamed rewrite within the old length gets through.
        {"incompressible content", Incompressible(200000), 200000, RewriteResult::Overwritten},
        // The container is shorter: it fails well inside the old content, where the
        // streamed rewrite fails too.
        {"compressible content", Marker(300000), 4096, RewriteResult::Failed},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path engineFile = Listed("limited-" + std::to_string(index) + ".bin", c.content);
        const fs::path runFile =
            Listed("run-limited-" + std::to_string(index++) + ".bin", c.content);
        const TreeSnapshot before = Bystanders();
        test::ChildLimits limits;
        limits.maxFileSize = c.limit;

        const auto engineResult = test::RunInChildProcess(limits, [&] {
            Engine engine;
            return EngineOutcome(engine.CryptFile(engineFile, engineFile, kKeyA, kKeyB));
        });
        ASSERT_TRUE(engineResult.has_value()) << "the engine did not survive the limit";
        // The limit stops the recovery copy, written before the file: the file is left
        // as it was, and nothing beside it.
        const fs::path copy = work_ / RecoveryName(engineFile.filename());
        EXPECT_EQ(*engineResult, "12|File error: File too large: " + copy.string() + " (Error 12)");
        EXPECT_EQ(ReadAll(engineFile), c.content);
        EXPECT_FALSE(fs::exists(copy));

        const auto runResult = test::RunInChildProcess(limits, [&] {
            Engine engine;
            return Encode(DeleteListedFile(engine, runFile));
        });
        ASSERT_TRUE(runResult.has_value()) << "the run did not survive the limit";
        const Reported run = Decode(*runResult);
        EXPECT_EQ(run.rewrite, c.rewrite) << run.message;
        EXPECT_EQ(run.method, c.rewrite == RewriteResult::Overwritten ? OverwriteMethod::Streamed
                                                                      : OverwriteMethod::None);
        EXPECT_EQ(run.status, 12);
        EXPECT_NE(run.message.find("File too large"), std::string::npos) << run.message;
        EXPECT_TRUE(run.deleted);
        EXPECT_EQ(Bystanders(), before);
    }
}

}  // namespace
}  // namespace crds
