// crds-cli delete as a user runs it: exit codes, the refusal without --yes, the
// confirmation on a terminal, and the folder flushes around the rename and the delete.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "engine/codepage.h"
#include "files/deletion/scrambled_name.h"
#include "support/plain_summary.h"
#include "support/read_until.h"
#include "support/run_program.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::CliPath;
using test::ReadAll;
using test::Result;
using test::RunProgram;
using test::TempFolder;

// Each case gets a fresh tree holding a.txt and sub/b.md, so one case's deletions never reach the
// next. Code 0 means every named file went, 1 means some named path could not be deleted while the
// rest still were, and 2 is a refused command line that touches nothing. Only the files listed in
// gone or kept are checked for that case.
TEST(CliDelete, ExitCodes) {
    struct Case {
        const char* label;
        std::vector<std::string> args;  // after "delete"; {dir} stands for the tree
        int code;
        // The names in gone also set the count the summary must begin with: two names mean "2 of
        // 2".
        std::vector<std::string> gone, kept;  // relative to the tree
    };
    // The last case reaches a.txt three times, once through "//./", and sub/b.md once by the walk,
    // yet it expects "2 of 2". Repeated names of one path are counted and deleted once.
    const Case cases[] = {
        {"all destroyed", {"--yes", "{dir}/a.txt", "{dir}/sub/b.md"}, 0, {"a.txt", "sub/b.md"}, {}},
        {"one missing", {"--yes", "{dir}/a.txt", "{dir}/none"}, 1, {"a.txt"}, {"sub/b.md"}},
        {"no path", {"--yes"}, 2, {}, {"a.txt"}},
        {"--ext without --recursive", {"--yes", "--ext", "md", "{dir}/a.txt"}, 2, {}, {"a.txt"}},
        {"folder without --recursive", {"--yes", "{dir}/a.txt", "{dir}/sub"}, 2, {}, {"a.txt"}},
        {"recursive with extension",
         {"--yes", "-r", "--ext", "md", "{dir}/"},
         0,
         {"sub/b.md"},
         {"a.txt"}},
        {"no --yes, stdin not a terminal", {"{dir}/a.txt"}, 2, {}, {"a.txt"}},
        {"a file named twice is one file, deleted once",
         {"--yes", "{dir}/a.txt", "{dir}//./a.txt", "-r", "{dir}"},
         0,
         {"a.txt", "sub/b.md"},
         {}},
    };
    // SCOPED_TRACE puts the case label on every failure inside the loop, because the expectations
    // are shared by all cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder tree, scratch;
        tree.file("a.txt", "alpha");
        tree.file("sub/b.md", "beta");
        std::vector<std::string> args{CliPath(), "delete"};
        for (const auto& arg : c.args)
            args.push_back(std::regex_replace(arg, std::regex("\\{dir\\}"), tree.path().string()));
        const Result result = RunProgram(args, scratch.path());
        EXPECT_EQ(result.code, c.code) << result.err;
        for (const auto& name : c.gone)
            EXPECT_FALSE(fs::exists(tree.path() / name)) << name;
        for (const auto& name : c.kept)
            EXPECT_TRUE(fs::exists(tree.path() / name)) << name;
        // Only the "one missing" case exits with 1, and its message must carry the whole path of
        // the name that was not there.
        if (c.code == 1) {
            EXPECT_NE(result.err.find((tree.path() / "none").string()), std::string::npos);
        }
        // A full success writes nothing to stderr. For "recursive with extension", gone holds one
        // name, so the output must start with "1 of 1".
        if (c.code == 0) {
            EXPECT_EQ(result.err, "");
            EXPECT_TRUE(result.out.starts_with(std::to_string(c.gone.size()) + " of " +
                                               std::to_string(c.gone.size())))
                << result.out;
        }
        // Nothing but the listed files ever disappears: no scrambled name is left behind.
        for (const auto& entry : fs::recursive_directory_iterator(tree.path()))
            EXPECT_TRUE(entry.path().filename() == "sub" || entry.path().filename() == "a.txt" ||
                        entry.path().filename() == "b.md")
                << entry.path();
    }
}

// The summary line is compared whole, so the test runs only where test::PlainSummaryHere holds.
TEST(CliDelete, RecursiveTakesEveryFileUnlessTheExtensionNarrowsThem) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    struct Case {
        const char* label;
        std::vector<std::string> args;  // after "delete --yes -r"
        std::vector<std::string> gone, kept;
    };
    // These names cover hidden folders, an upper-case extension, a leading "~", a "?" in a folder
    // name, and "f", which has no extension. Each is made under w/.
    const std::vector<std::string> all = {"f",         ".hid/h.txt", ".cache/c.TXT",
                                          "~lock.txt", "Why?/q.txt", "sub/n.md"};
    // ".cache/c.TXT" is among the files gone for --ext txt. The extension therefore matches
    // regardless of case and with or without its dot, and hidden folders are walked.
    const Case cases[] = {
        {"every file", {"{dir}"}, all, {}},
        {"extension with its dot",
         {"--ext", ".txt", "{dir}"},
         {".hid/h.txt", ".cache/c.TXT", "~lock.txt", "Why?/q.txt"},
         {"f", "sub/n.md"}},
        {"extension without its dot",
         {"--ext", "txt", "{dir}"},
         {".hid/h.txt", ".cache/c.TXT", "~lock.txt", "Why?/q.txt"},
         {"f", "sub/n.md"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder tree, scratch;
        for (const auto& name : all)
            tree.file(fs::path("w") / name, "content of " + name);
        std::vector<std::string> args{CliPath(), "delete", "--yes", "-r"};
        for (const auto& arg : c.args)
            args.push_back(arg == "{dir}" ? (tree.path() / "w").string() : arg);
        const Result result = RunProgram(args, scratch.path());
        EXPECT_EQ(result.code, 0) << result.err;
        const std::string count = std::to_string(c.gone.size());
        // With --ext txt, four names are gone, so the output must be exactly "4 of 4 files
        // overwritten and deleted.\n".
        EXPECT_EQ(result.out, count + " of " + count + " files overwritten and deleted.\n");
        for (const auto& name : c.gone)
            EXPECT_FALSE(fs::exists(tree.path() / "w" / name)) << name;
        for (const auto& name : c.kept)
            EXPECT_EQ(ReadAll(tree.path() / "w" / name), "content of " + name) << name;
    }
}

// Each form names three files: a, b and "-n" after "--". In the third form --yes comes after a
// path, so options are still read there. A success of "3 of 3" with an empty tree shows that "-n"
// was taken as a file in every form.
TEST(CliDelete, DoubleDashMayStandAnywhereBeforeThePathsItProtects) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    const std::vector<std::vector<std::string>> forms = {
        {"--yes", "{a}", "--", "{b}", "-n"},
        {"--yes", "--", "{a}", "{b}", "-n"},
        {"{a}", "--yes", "--", "-n", "{b}"},
    };
    for (const auto& form : forms) {
        const TempFolder tree, scratch;
        const fs::path a = tree.file("a", "alpha"), b = tree.file("b", "beta");
        // A file literally named "-n", which could only be reached as a path because it follows
        // "--".
        tree.file("-n", "dash");
        std::vector<std::string> args{CliPath(), "delete"};
        for (const auto& arg : form)
            args.push_back(arg == "{a}" ? a.string() : arg == "{b}" ? b.string() : arg);
        // "-n" is a name in the run's folder.
        const Result result = RunProgram(args, scratch.path(), "/dev/null", tree.path());
        EXPECT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(result.out, "3 of 3 files overwritten and deleted.\n");
        // All three files, "-n" included, are gone.
        EXPECT_TRUE(fs::is_empty(tree.path()));
    }
}

// The file is never created, so the CLI reports it as not deleted (code 1) and must name it in
// escaped form. For example, the name "a\rb" is shown with a backslash and an "r" in place of the
// raw byte.
TEST(CliDelete, NamesInMessagesCannotForgeLinesOrDriveTheTerminal) {
    struct Case {
        const char* label;
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"line break", "evil\ncrds-cli: x: deleted", "evil\\ncrds-cli: x: deleted"},
        {"carriage return", "a\rb", "a\\rb"},
        {"escape sequence", "a\x1B[2Jb", "a\\x1B[2Jb"},
        {"byte that is no UTF-8", "a\xFF", "a\\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder tree, scratch;
        const fs::path missing = tree.path() / c.name;  // not there: named on stderr
        const Result result =
            RunProgram({CliPath(), "delete", "--yes", missing.string()}, scratch.path());
        EXPECT_EQ(result.code, 1);
        // Appending an empty path element gives the folder with a trailing slash, to which the
        // escaped name is joined.
        const std::string line =
            "crds-cli: " + (tree.path() / "").string() + c.shown + ": not deleted";
        EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
        // One line for the file, nothing raw from its name.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // No carriage return or escape byte may appear anywhere in stderr.
        EXPECT_EQ(result.err.find_first_of("\r\x1B"), std::string::npos);
    }
}

// a and b are two hard links to one file. When both names are given, or the walk meets both, the
// run counts one file and overwrites it. When only a is given, the file is not overwritten,
// because b still shows it: a is removed, the run exits 1, and b keeps the content.
TEST(CliDelete, NamesOfOneFileListedTogetherAreOneFile) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    struct Case {
        const char* label;
        std::vector<std::string> args;  // after "delete --yes"; names in the tree
        int code;
        std::string out;
        std::vector<std::string> kept;  // names that still show the content
    };
    const Case cases[] = {
        {"every name listed", {"a", "b"}, 0, "1 of 1 file overwritten and deleted.\n", {}},
        {"every name, walked", {"-r", "."}, 0, "1 of 1 file overwritten and deleted.\n", {}},
        {"one name of two",
         {"a"},
         1,
         "0 of 1 file overwritten and deleted, 1 deleted without being overwritten.\n",
         {"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder tree, scratch;
        const fs::path a = tree.file("a", "shared content");
        // After this, b shares a's inode, so writing through one name would change what the other
        // reads.
        fs::create_hard_link(a, tree.path() / "b");
        std::vector<std::string> args{CliPath(), "delete", "--yes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The run works in the tree, so "a", "b" and "." resolve inside it.
        const Result result = RunProgram(args, scratch.path(), "/dev/null", tree.path());
        EXPECT_EQ(result.code, c.code) << result.err;
        EXPECT_EQ(result.out, c.out);
        std::vector<std::string> left;
        // directory_iterator has no set order, but at most one name is left, so comparing the list
        // is safe from order.
        for (const auto& entry : fs::directory_iterator(tree.path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, c.kept);
        for (const auto& name : c.kept)
            EXPECT_EQ(ReadAll(tree.path() / name), "shared content");
    }
}

// A folder mounted a second time elsewhere (root only), unmounted when done.
class BindMount {
public:
    // The constructor acts only as root. Otherwise it neither creates the mount point nor mounts,
    // and mounted_ stays false.
    BindMount(const fs::path& from, const fs::path& at) : at_(at) {
        if (::geteuid() != 0)
            return;
        fs::create_directory(at);
        mounted_ = std::system(("mount --bind '" + from.string() + "' '" + at.string() +
                                "' >/dev/null 2>&1")
                                   .c_str()) == 0;
    }
    // The destructor unmounts only what this object mounted, and it ignores whether the unmount
    // succeeds.
    ~BindMount() {
        if (mounted_)
            (void)std::system(("umount '" + at_.string() + "'").c_str());
    }
    // Copying is deleted because two copies would each unmount the same point.
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    // Callers check this before giving a path under the mount point, since without root that point
    // may not exist.
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    // This is set only when mount exits with status 0, and the destructor relies on it.
    bool mounted_ = false;
};

// Each case names one file through two routes: the folder d, the symlink l to d, or the bind mount
// m of d. Optionally, y is added as a second hard link. Both -j 1 and -j 4 must report one file,
// print nothing on stderr, and leave d empty.
TEST(CliDelete, AFileReachedByTwoPathsIsOneFile) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    struct Case {
        const char* label;
        std::vector<std::string> paths;  // {d}: the folder; {l}: a link to it; {m}: it bound
        // When this is set, y is another name of x, so every name in the list still reaches a
        // single file.
        bool secondName;                 // y is a second hard link of x
    };
    const Case cases[] = {
        {"through a linked folder", {"{d}/x", "{l}/x"}, false},
        {"through a bind mount", {"{d}/x", "{m}/x"}, false},
        {"names of one file, one reached twice", {"{d}/x", "{l}/x", "{d}/y"}, true},
        {"names of one file, each reached another way", {"{l}/x", "{d}/y", "{d}/x"}, true},
    };
    for (const Case& c : cases) {
        // Running with four jobs checks that names handled in parallel still merge into one file.
        for (const char* jobs : {"1", "4"}) {
            SCOPED_TRACE(std::string(c.label) + ", -j " + jobs);
            const TempFolder tree, scratch;
            const fs::path d = tree.folder("d");
            const fs::path x = tree.file("d/x", "the content");
            if (c.secondName)
                fs::create_hard_link(x, d / "y");
            fs::create_directory_symlink(d, tree.path() / "l");
            // The mount is attempted for every case. It does nothing without root, and only cases
            // naming {m} need it.
            const BindMount bound(d, tree.path() / "m");
            bool needsMount = false;
            std::vector<std::string> args{CliPath(), "delete", "--yes", "-j", jobs};
            // The path is copied by value, so the replace below edits the copy and not the table.
            for (std::string path : c.paths) {
                needsMount = needsMount || path.starts_with("{m}");
                // The placeholder is always three characters, and its middle letter names the
                // entry in the tree. For example, "{l}/x" becomes "<tree>/l/x".
                path.replace(0, 3, (tree.path() / path.substr(1, 1)).string());
                args.push_back(path);
            }
            // The break also drops the -j 4 run, since it would lack the mount in the same way.
            // The printed line only looks like gtest's skip marker; the test itself is not marked
            // as skipped.
            if (needsMount && !bound.mounted()) {
                std::cout << "[  SKIPPED ] " << c.label << ": needs root and mount --bind\n";
                break;
            }
            const Result result = RunProgram(args, scratch.path());
            EXPECT_EQ(result.code, 0) << result.err;
            EXPECT_EQ(result.out, "1 of 1 file overwritten and deleted.\n");
            EXPECT_EQ(result.err, "");
            // Both x and, when present, y are gone from d.
            EXPECT_TRUE(fs::is_empty(d));
        }
    }
}

// Without --yes, and with a pseudo-terminal as its input, the CLI asks before deleting. Only "y"
// deletes and exits 0. Both "n" and a bare Enter exit 1 and keep the file, so an empty answer
// counts as No.
TEST(CliDelete, AsksOnATerminal) {
    struct Case {
        const char* answer;
        int code;
        bool gone;
    };
    for (const Case& c : {Case{"n\n", 1, false}, Case{"\n", 1, false}, Case{"y\n", 0, true}}) {
        SCOPED_TRACE(c.answer);
        const TempFolder tree;
        const fs::path file = tree.file("a.txt", "alpha");
        std::string cli = CliPath(), command = "delete", path = file.string();
        int master = -1;
        // forkpty returns 0 in the child, whose standard streams are the terminal, and the child's
        // pid in the parent. It returns -1 on failure, which the assert below catches.
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The argument strings are built before the fork, so the child only takes their data()
            // pointers and calls execv.
            char* argv[] = {cli.data(), command.data(), path.data(), nullptr};
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        // Nothing is written until the prompt has appeared, so the answer cannot arrive before the
        // question.
        const std::string prompt = ReadUntil(master, "[y/N]");
        EXPECT_NE(prompt.find("Delete 1 file PERMANENTLY?"), std::string::npos) << prompt;
        // Bytes written to the master side reach the child as typed input.
        ASSERT_EQ(::write(master, c.answer, std::strlen(c.answer)),
                  static_cast<ssize_t>(std::strlen(c.answer)));
        ReadUntil(master, "\x04");  // to the end of output
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(master);
        // The status is -1 when the child did not exit normally, which never equals an expected
        // code.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code);
        EXPECT_EQ(!fs::exists(file), c.gone);
    }
}

// strace records the file-system calls of the run and all its threads. -y shows each descriptor
// with its path, so a call made through the folder's descriptor carries "<folder>".
TEST(CliDelete, FlushesTheFolderAfterRenameAndDelete) {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed or may not trace here";
    const TempFolder tree, scratch;
    // The content is 5000 bytes.
    const fs::path file = tree.file("a.txt", std::string(5000, 'a'));
    const fs::path trace = scratch.path() / "trace";
    // LeakSanitizer cannot run under ptrace: a sanitized build traces without it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The option is appended to any existing ASAN_OPTIONS, joined with ':'. Because it is set in
    // the test process, RunProgram's child inherits it.
    setenv("ASAN_OPTIONS",
           ((asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
    const Result result =
        RunProgram({"strace", "-f", "-y", "-qq", "-e",
                    "trace=renameat2,renameat,rename,link,linkat,"
                    "unlink,unlinkat,fsync,fdatasync",
                    "-o", trace.string(), CliPath(), "delete", "--yes", file.string()},
                   scratch.path());
    ASSERT_EQ(result.code, 0) << result.err;

    // The calls that matter, in order, as single letters: R rename, F folder flush,
    // D data flush, U unlink.
    const std::string folder = tree.path().string();
    // The calls name the file inside its folder ("<folder>" is the folder's descriptor).
    const std::string name = "\"" + Utf16ToUtf8(ScrambledName(u"a.txt")) + "\"";
    const auto names = [&](const std::string& line) {
        return line.find(name) != std::string::npos &&
               line.find("<" + folder + ">") != std::string::npos;
    };
    std::string order;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        // Only the rename and unlink that carry the scrambled name in the folder are counted, and
        // only fsyncs of the folder descriptor count as F. Every fdatasync counts as D, since only
        // one file is deleted. "RFDDUF" matches the expected order, while "RDFUF" does not.
        if (line.find("rename") != std::string::npos && names(line))
            order += 'R';
        else if (line.find("fsync(") != std::string::npos &&
                 line.find("<" + folder + ">") != std::string::npos)
            order += 'F';
        else if (line.find("fdatasync(") != std::string::npos)
            order += 'D';
        else if (line.find("unlink") != std::string::npos && names(line))
            order += 'U';
    }
    // The content flushes belong to the engine; the folder flushes frame them.
    EXPECT_TRUE(std::regex_match(order, std::regex("RFD+UF"))) << order;
}

// A power cut finds the run's record only if it reached the disk before the first file was
// touched, and a record that outlives its run would offer files already gone.
TEST(CliDelete, TheRunsRecordReachesTheDiskBeforeTheFirstRenameAndGoesLast) {
    // This test reuses the strace method to place the run's record, kept under
    // $XDG_STATE_HOME/crds, around the file's own steps.
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed or may not trace here";
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    // Without XDG_STATE_HOME set in the test environment, the record folder could not be
    // recognised in the trace.
    ASSERT_NE(stateHome, nullptr);
    const std::string records = (fs::path(stateHome) / "crds").string();
    const TempFolder tree, scratch;
    const fs::path file = tree.file("a.txt", std::string(5000, 'a'));
    const fs::path trace = scratch.path() / "trace";
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS",
           ((asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
    const Result result =
        RunProgram({"strace", "-f", "-y", "-qq", "-e",
                    "trace=renameat2,renameat,rename,unlinkat,fsync,fdatasync", "-o",
                    trace.string(), CliPath(), "delete", "--yes", file.string()},
                   scratch.path());
    ASSERT_EQ(result.code, 0) << result.err;

    // S the record's flush, N its rename into place, T the records' folder flushed, X the
    // record removed; R F D U as above for the file and its folder.
    const std::string folder = "<" + tree.path().string() + ">";
    const std::string recordFolder = "<" + records + ">";
    std::string order;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const bool inRecords = line.find(recordFolder) != std::string::npos;
        // A path under the records folder starting with "run-" is the record itself. That text
        // never contains "<records>", so a flush of the record is not mistaken for a flush of its
        // folder.
        const bool ofRecord = line.find("<" + records + "/run-") != std::string::npos;
        const bool inTree = line.find(folder) != std::string::npos;
        // An fsync that is neither of the record, its folder nor the tree's folder becomes '?',
        // which no expected order accepts.
        if (line.find("fsync(") != std::string::npos)
            order += ofRecord ? "S" : inRecords ? "T" : inTree ? "F" : "?";
        else if (line.find("fdatasync(") != std::string::npos)
            order += 'D';
        else if (line.find("rename") != std::string::npos)
            order += inRecords ? 'N' : inTree ? 'R' : '?';
        else if (line.find("unlink") != std::string::npos)
            order += inRecords ? 'X' : inTree ? 'U' : '?';
    }
    // The record is flushed, renamed into place, and its folder flushed before the file's rename.
    // It is removed, and its folder flushed again, only after the tree's last folder flush.
    EXPECT_TRUE(std::regex_match(order, std::regex("SNTRFD+UFXT"))) << order;
}

// One call as strace -f shows it: the line it began on and the line it ended on (a call
// another thread interrupts is split into "<unfinished ...>" and "<... resumed>").
struct TracedCall {
    std::string name;
    // For a split call, the text of the "resumed" half is appended to the first half.
    std::string text;  // the whole call, both halves
    // began and ended are zero-based line indexes in the trace file, so they order calls that
    // overlap across threads.
    std::size_t began = 0;
    std::size_t ended = 0;
};

// With -f, each line begins with the thread id. A call marked unfinished is held under its thread
// until that thread's "resumed" line completes it. A resumed line with no held start is skipped,
// and calls still held at the end are dropped. Calls are listed in the order they finished.
std::vector<TracedCall> ReadTrace(const fs::path& trace) {
    std::vector<TracedCall> calls;
    std::map<std::string, TracedCall> open;  // by thread
    std::ifstream in(trace);
    const std::regex start(R"(^(\d+) +([a-z0-9_]+)\((.*)$)");
    const std::regex resumed(R"(^(\d+) +<\.\.\. ([a-z0-9_]+) resumed>(.*)$)");
    std::size_t at = 0;
    for (std::string line; std::getline(in, line); ++at) {
        std::smatch match;
        if (std::regex_match(line, match, resumed)) {
            auto found = open.find(match[1]);
            if (found == open.end())
                continue;
            found->second.text += match[3];
            found->second.ended = at;
            calls.push_back(found->second);
            open.erase(found);
        } else if (std::regex_match(line, match, start)) {
            // For a call that fits on one line, began and ended are the same.
            TracedCall call{match[2], match[3], at, at};
            if (line.find("<unfinished ...>") != std::string::npos)
                open[match[1]] = call;
            else
                calls.push_back(call);
        }
    }
    return calls;
}

// Twelve small files are deleted with the default job count, so several are in progress at once,
// and a folder flush may serve more than one of them. For each file, the test checks three things.
// A successful folder flush started after its rename and finished before its first data flush. Its
// last data flush ended before its unlink began. A successful folder flush began after the unlink.
TEST(CliDelete, FilesUnderWayTogetherShareFolderFlushesAndKeepTheirOwnOrder) {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed or may not trace here";
    const TempFolder tree, scratch;
    constexpr int kFiles = 12;
    std::vector<std::string> args = {"strace",
                                     "-f",
                                     "-y",
                                     "-qq",
                                     "-e",
                                     "trace=renameat2,renameat,rename,unlink,unlinkat,fsync,"
                                     "fdatasync",
                                     "-o",
                                     (scratch.path() / "trace").string(),
                                     CliPath(),
                                     "delete",
                                     "--yes"};
    std::vector<std::string> scrambled;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "s" + std::to_string(i) + ".txt";
        args.push_back(tree.file(name, std::string(4096, 'b')).string());
        // The names are ASCII, so widening each char gives the same text in UTF-16.
        scrambled.push_back(Utf16ToUtf8(ScrambledName(std::u16string(name.begin(), name.end()))));
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS",
           ((asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
    // With the default number of jobs: small files go many at once.
    const Result result = RunProgram(args, scratch.path());
    ASSERT_EQ(result.code, 0) << result.err;

    const std::vector<TracedCall> calls = ReadTrace(scratch.path() / "trace");
    const std::string folder = "<" + tree.path().string() + ">";
    // The bounds are strict line indexes, and only a flush returning " = 0" counts. Passing npos
    // as `to` accepts any later flush.
    const auto folderFlushes = [&](std::size_t from, std::size_t to) {
        // A flush of the folder that began after `from` and was over before `to`.
        return std::any_of(calls.begin(), calls.end(), [&](const TracedCall& call) {
            return call.name == "fsync" && call.text.find(folder) != std::string::npos &&
                   call.began > from && call.ended < to &&
                   call.text.find(" = 0") != std::string::npos;
        });
    };
    for (const std::string& name : scrambled) {
        std::optional<std::size_t> renamed, removed, firstData, lastData;
        for (const TracedCall& call : calls) {
            // rfind with position 0 tests for a prefix, so rename, renameat and renameat2 all
            // match. The quotes make the scrambled name match only as a whole argument.
            if (call.name.rfind("rename", 0) == 0 &&
                call.text.find('"' + name + '"') != std::string::npos)
                renamed = call.ended;
            else if (call.name.rfind("unlink", 0) == 0 &&
                     call.text.find('"' + name + '"') != std::string::npos)
                removed = call.began;
            else if (call.name == "fdatasync" &&
                     call.text.find("/" + name + ">") != std::string::npos) {
                if (!firstData)
                    firstData = call.began;
                // lastData is updated on every match, so it ends as the last data flush in the
                // list.
                lastData = call.ended;
            }
        }
        // lastData is set together with firstData, so checking firstData covers both.
        ASSERT_TRUE(renamed && removed && firstData) << name;
        // The rename is on the disk before the content is written over, the content
        // before the name goes, and the name's removal before the run ends.
        EXPECT_TRUE(folderFlushes(*renamed, *firstData)) << name;
        // The content must be on disk before the name is removed.
        EXPECT_LT(*lastData, *removed) << name;
        EXPECT_TRUE(folderFlushes(*removed, std::string::npos)) << name;
    }
}

}  // namespace
}  // namespace crds
