// Signals during a run, as a closed terminal, `timeout` or an impatient user sends
// them: `delete` finishes the file at hand and counts what was left; a third signal
// ends it at once and names what it leaves behind; `crypt` in place never leaves a
// half-written file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "engine/codepage.h"
#include "engine/container_format.h"
#include "files/deletion/scrambled_name.h"
#include "support/plain_summary.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempFolder;

std::string CliPath() {
    const char* dir = std::getenv("CRDS_BIN_DIR");
    return (fs::path(dir != nullptr ? dir : "bin") / "crds-cli").string();
}

struct Ended {
    int code = -1;   // exit code, or -1
    int signal = 0;  // the signal that ended it, or 0
    std::string out, err;
    bool met = true;  // every signal was sent while `atHand` held (see RunAndSignal)
};

// Starts crds-cli with the arguments, waits until `ready` holds (or crds-cli ended),
// sends the signals one after another, and waits for the end.
//
// With `atHand`, each signal is sent while crds-cli is stopped (SIGSTOP) and only when
// `atHand` holds then; crds-cli takes it as it goes on (SIGCONT), before it takes another
// step of the file at hand, so the signal meets what `atHand` saw however busy the
// machine is. When `atHand` no longer holds (the file went its whole way before crds-cli
// could be stopped), the rest of the signals are not sent and `met` is false.
Ended RunAndSignal(const std::vector<std::string>& arguments, const fs::path& scratch,
                   const std::function<bool()>& ready, const std::vector<int>& signals,
                   const std::function<bool()>& atHand = {}) {
    const std::string out = (scratch / "stdout").string(), err = (scratch / "stderr").string();
    std::vector<std::string> args{CliPath()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Ended ended;
    if (pid < 0)
        return ended;
    int status = 0;
    bool done = false;
    while (!ready()) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            done = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Stops crds-cli; false when it ended instead.
    const auto stop = [&] {
        ::kill(pid, SIGSTOP);
        if (::waitpid(pid, &status, WUNTRACED) != pid || WIFSTOPPED(status))
            return true;
        done = true;
        return false;
    };
    for (const int signal : signals) {
        if (done || (atHand && !stop())) {
            ended.met = false;
            break;
        }
        if (atHand && !atHand()) {
            ended.met = false;
            ::kill(pid, SIGCONT);
            break;
        }
        // The next signal only once crds-cli has said it took this one (with a file at
        // hand it always does; a command that says nothing gets a second): two signals
        // of one kind that arrive while the first is still pending merge into one.
        std::error_code error;
        const auto said = fs::file_size(err, error);
        ::kill(pid, signal);
        if (atHand)
            ::kill(pid, SIGCONT);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!done && fs::file_size(err, error) == said &&
               (atHand || std::chrono::steady_clock::now() < until)) {
            done = ::waitpid(pid, &status, WNOHANG) == pid;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    if (!done)
        ::waitpid(pid, &status, 0);
    ended.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ended.out = ReadAll(out);
    ended.err = ReadAll(err);
    return ended;
}

// Large enough that its sequence runs well past the signals.
std::string BigContent() {
    std::string text;
    text.reserve(32u << 20);
    for (std::size_t i = 0; text.size() < (32u << 20); ++i)
        text += "BIG-CONTENT-" + std::to_string(i * 7919 % 100003) + ";";
    return text;
}

struct Tree {
    TempFolder folder;
    fs::path big, scrambled;
    std::vector<fs::path> small;
    std::vector<std::string> options;  // after "delete --yes -j 1"
    Tree() { Lay(); }
    // The files as they were before any run.
    void Lay() {
        for (const auto& entry : fs::directory_iterator(folder.path()))
            fs::remove_all(entry.path());
        small.clear();
        big = folder.file("big.txt", BigContent());
        scrambled = folder.path() / Utf16ToUtf8(ScrambledName(u"big.txt"));
        for (const char* name : {"s1.txt", "s2.txt", "s3.txt"})
            small.push_back(folder.file(name, std::string("small ") + name));
    }
    // One file at a time, so that the file at hand is the big one alone.
    std::vector<std::string> Arguments() const {
        std::vector<std::string> args{"delete", "--yes", "-j", "1"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(big.string());
        for (const auto& path : small)
            args.push_back(path.string());
        return args;
    }
    // The run has renamed the big file: its sequence has begun.
    std::function<bool()> Started() const {
        return [this] { return !fs::exists(big); };
    }
    // The big file is renamed and not yet deleted: still at hand.
    std::function<bool()> AtHand() const {
        return [this] { return fs::exists(scrambled); };
    }
};

// Runs the tree's deletion and sends the signals while the big file is at hand. A run
// where the file went its whole way before they could all be sent (the machine was that
// busy) proves nothing: the tree is laid anew and run again.
Ended RunAndSignalAtHand(Tree& tree, const fs::path& scratch, const std::vector<int>& signals) {
    for (int attempt = 1;; ++attempt) {
        Ended ended =
            RunAndSignal(tree.Arguments(), scratch, tree.Started(), signals, tree.AtHand());
        if (ended.met || attempt == 10)
            return ended;
        tree.Lay();
    }
}

TEST(StopSignals, DeleteFinishesTheFileAtHandAndCountsTheRest) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    struct Case {
        const char* label;
        std::vector<int> signals;
        const char* said;
    };
    const Case cases[] = {
        {"Ctrl-C", {SIGINT}, "finishing "},
        {"kill", {SIGTERM}, "finishing "},
        {"terminal closed", {SIGHUP}, "finishing "},
        {"two signals", {SIGINT, SIGTERM}, "a third signal ends crds-cli at once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Tree tree;
        const TempFolder scratch;
        const Ended ended = RunAndSignalAtHand(tree, scratch.path(), c.signals);
        ASSERT_TRUE(ended.met) << "the big file was never at hand when a signal was sent";
        EXPECT_EQ(ended.code, 1) << ended.err;
        EXPECT_EQ(ended.out,
                  "1 of 4 files overwritten and deleted, 3 not started (interrupted).\n");
        EXPECT_NE(ended.err.find("finishing " + tree.big.string()), std::string::npos) << ended.err;
        EXPECT_NE(ended.err.find(c.said), std::string::npos) << ended.err;
        // The file at hand went its whole way; the others were not touched.
        EXPECT_FALSE(fs::exists(tree.scrambled));
        for (const auto& path : tree.small)
            EXPECT_EQ(ReadAll(path), "small " + path.filename().string());
    }
}

// The report is written when a stop ends the run, and says so.
TEST(StopSignals, AStoppedRunWritesItsReport) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    Tree tree;
    // In the tree's folder, so that a run laid anew starts without it.
    const fs::path report = tree.folder.path() / "report.json";
    tree.options = {"--report", report.string()};
    const TempFolder scratch;
    const Ended ended = RunAndSignalAtHand(tree, scratch.path(), {SIGINT});
    ASSERT_TRUE(ended.met) << "the big file was never at hand when a signal was sent";
    EXPECT_EQ(ended.code, 1) << ended.err;
    const std::string text = ReadAll(report);
    EXPECT_NE(text.find("\"result\": \"stopped\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"path\": \"" + tree.big.string() + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"outcome\": \"destroyed\""), std::string::npos) << text;
    std::string notStarted = "\"not_started\": [";
    for (std::size_t i = 0; i < tree.small.size(); ++i)
        notStarted += std::string(i == 0 ? "" : ",") + "\n    \"" + tree.small[i].string() + "\"";
    EXPECT_NE(text.find(notStarted + "\n  ]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"not_started\": 3"), std::string::npos) << text;
    EXPECT_NE(text.find("\"exit_code\": 1"), std::string::npos) << text;
}

TEST(StopSignals, AThirdSignalEndsAtOnceAndNamesWhatIsLeft) {
    Tree tree;
    const TempFolder scratch;
    const Ended ended = RunAndSignalAtHand(tree, scratch.path(), {SIGTERM, SIGTERM, SIGTERM});
    ASSERT_TRUE(ended.met) << "the big file was never at hand when a signal was sent";
    EXPECT_EQ(ended.code, 128 + SIGTERM);
    EXPECT_NE(
        ended.err.find(tree.big.string() + " is left under the name " + tree.scrambled.string()),
        std::string::npos)
        << ended.err;
    EXPECT_TRUE(fs::exists(tree.scrambled));
}

TEST(StopSignals, AStopAmongTheNamesOfOneFileCountsThemAsWhatTheyCameTo) {
    if (!test::PlainSummaryHere())
        GTEST_SKIP() << test::kNotPlainSummary;
    // x and y name one file, with the big file between them: the stop comes while the
    // big file runs, after x and before y.
    const TempFolder folder, scratch;
    const fs::path x = folder.file("x", "shared content");
    const fs::path y = folder.path() / "y";
    fs::create_hard_link(x, y);
    const fs::path big = folder.file("big.txt", BigContent());
    const Ended ended =
        RunAndSignal({"delete", "--yes", "-j", "1", x.string(), big.string(), y.string()},
                     scratch.path(), [&] { return !fs::exists(big); }, {SIGINT});
    EXPECT_FALSE(fs::exists(x));
    if (!fs::exists(y)) {
        // The signal came only once y had started: every name went, as one file.
        EXPECT_EQ(ended.out, "2 of 2 files overwritten and deleted.\n");
        return;
    }
    // y was never started and still shows the whole content; x went as one name of two.
    EXPECT_EQ(ReadAll(y), "shared content");
    EXPECT_EQ(ended.code, 1) << ended.err;
    EXPECT_EQ(ended.out,
              "1 of 3 files overwritten and deleted, 1 deleted without being overwritten, 1 not "
              "started (interrupted).\n");
    EXPECT_NE(ended.err.find(x.string() + ": deleted without being overwritten (other hard links"),
              std::string::npos)
        << ended.err;
}

TEST(StopSignals, AThirdSignalSaysWhichFilesArePartlyOverwritten) {
    // Four big files under way at once; the signals come once one of them has begun to
    // change. Whenever the third one lands, no file that has changed is called "not
    // yet overwritten".
    const TempFolder folder, scratch;
    const std::string content = BigContent();
    const std::string head = content.substr(0, 64);
    std::vector<fs::path> big, scrambled;
    std::vector<std::string> args{"delete", "--yes", "-j", "4"};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "big" + std::to_string(i) + ".txt";
        big.push_back(folder.file(name, content));
        scrambled.push_back(folder.path() / Utf16ToUtf8(ScrambledName(Utf8ToUtf16(name))));
        args.push_back(big.back().string());
    }
    for (int i = 0; i < 4; ++i)
        args.push_back(folder.file("s" + std::to_string(i), "small").string());
    const auto changed = [&](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::string start(head.size(), '\0');
        in.read(start.data(), static_cast<std::streamsize>(start.size()));
        return in.gcount() > 0 && start != head;
    };
    const auto anyChanged = [&] {
        for (const auto& path : scrambled) {
            if (changed(path))
                return true;
        }
        return false;
    };
    const Ended ended = RunAndSignal(args, scratch.path(), anyChanged, {SIGTERM, SIGTERM, SIGTERM});
    if (ended.code != 128 + SIGTERM)
        return;  // the files under way had all ended before the third signal
    const std::size_t at = ended.err.find("crds-cli: ended at once; ");
    ASSERT_NE(at, std::string::npos) << ended.err;
    const std::string said = ended.err.substr(at);
    for (std::size_t i = 0; i < big.size(); ++i) {
        const std::string named =
            big[i].string() + " is left under the name " + scrambled[i].string() + ", ";
        const std::size_t from = said.find(named);
        if (from == std::string::npos || !changed(scrambled[i]))
            continue;
        const std::size_t state = from + named.size();
        const std::string left = said.substr(state, said.find_first_of(";\n", state) - state);
        EXPECT_TRUE(left == "partly overwritten" || left == "overwritten") << said;
    }
}

TEST(StopSignals, CryptInPlaceIsNeverLeftHalfWritten) {
    struct Case {
        const char* label;
        std::vector<int> signals;
    };
    // Sent as soon as the container starts to cover the file.
    const Case cases[] = {
        {"kill during the write", {SIGTERM}},
        {"terminal closed during the write", {SIGHUP}},
        {"two Ctrl-C during the write", {SIGINT, SIGINT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder folder, scratch;
        const std::string content = BigContent();
        const fs::path file = folder.file("doc.txt", content);
        const auto writing = [&] {
            std::ifstream in(file, std::ios::binary);
            std::string head(kBannerSize, '\0');
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            return head == kBannerText;
        };
        RunAndSignal({"crypt", file.string()}, scratch.path(), writing, c.signals);
        // Whatever ended it, the file is whole: the content as it was (a file this big is
        // written while the cipher runs, and the cancel puts the content back), or the
        // whole container, which gives the content back.
        if (ReadAll(file) == content)
            continue;
        ASSERT_TRUE(writing());
        const TempFolder back;
        const Ended restored =
            RunAndSignal({"crypt", file.string()}, back.path(), [] { return false; }, {});
        EXPECT_EQ(restored.code, 0) << restored.err;
        EXPECT_TRUE(ReadAll(file) == content);
    }
}

}  // namespace
}  // namespace crds
