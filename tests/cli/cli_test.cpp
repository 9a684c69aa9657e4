// crds-cli as a user runs it: the built executable (from CRDS_BIN_DIR) on files in a
// temporary folder, checking exit codes, stdout and stderr.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/codepage.h"
#include "engine/container_format.h"
#include "engine/keys.h"
#include "engine/name_scrambler.h"
#include "engine/recovery_copy.h"
#include "platform/file_io.h"
#include "platform/folder_entries.h"

// Passed to posix_spawn, so the child runs with this process's environment.
extern char** environ;

namespace crds {
namespace {

namespace fs = std::filesystem;

// A temporary folder named from the process id, a counter and a random number, so parallel test
// processes and several folders in one test get distinct names. On destruction it is removed with
// everything in it.
class Scratch {
public:
    Scratch() {
        // Static and atomic: shared by every Scratch in the process and safe across threads.
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        path_ = fs::temp_directory_path() /
                ("crds-cli-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(random()));
        fs::create_directories(path_);
    }
    ~Scratch() {
        std::error_code error;
        // The error_code overload never throws, so a failed removal cannot escape the destructor.
        fs::remove_all(path_, error);
    }
    fs::path operator/(const fs::path& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Binary, so the bytes are written as given. The stream is closed when the statement ends, before
// any run reads the file.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as the empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seeded with the size, so the same size gives the same bytes on every run. Any byte value can
// appear, zero included.
std::string RandomText(std::size_t size) {
    std::string text(size, '\0');
    std::mt19937_64 generator(size);
    for (auto& c : text)
        c = static_cast<char>(generator());
    return text;
}

// The program is found in CRDS_BIN_DIR, else in a relative "bin".
fs::path CliPath() {
    const char* dir = std::getenv("CRDS_BIN_DIR");
    return fs::path(dir != nullptr ? dir : "bin") / "crds-cli";
}

// The pointers point into `args`' own buffers, so `args` must outlive the returned vector and stay
// unchanged. The final nullptr ends the list, as exec and spawn require.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

struct Result {
    // This value stays -1 when the program could not be started or did not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs crds-cli with stdin from /dev/null and stdout and stderr into files.
Result RunCli(const Scratch& scratch, std::vector<std::string> args) {
    // The program's path becomes argv[0] and is also the path posix_spawn starts.
    args.insert(args.begin(), CliPath().string());
    const auto out = scratch / "stdout.txt";
    const auto err = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // O_TRUNC, so what an earlier run in the same scratch wrote is not read back as this run's
    // output.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    auto argv = Argv(args);
    Result result;
    // When the spawn fails nothing is waited for, and exitCode stays -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // An end by a signal gives -1, which no expected exit code matches.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after waitpid, so the program has written all it will.
    result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
}

// Runs crds-cli with stderr on a pseudo-terminal and returns what reached it.
std::optional<std::string> RunOnTerminal(std::vector<std::string> args) {
    args.insert(args.begin(), CliPath().string());
    // The master side of a new pseudo-terminal. grantpt and unlockpt must succeed before the slave
    // side can be opened.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return std::nullopt;
    // Copied into a string before fork, because ptsname returns static storage.
    const std::string slaveName = ::ptsname(master);
    auto argv = Argv(args);
    const pid_t pid = ::fork();
    // In the child, only stderr is the terminal; stdin and stdout go to /dev/null. A test
    // therefore sees only what the program writes when stderr is a terminal.
    if (pid == 0) {
        const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        const int null = ::open("/dev/null", O_RDWR);
        // `_exit`, not `exit`, so the forked copy runs none of the test process's exit handlers.
        // The code 127 makes the caller return nothing.
        if (slave < 0 || null < 0)
            ::_exit(127);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(slave, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string text;
    char buffer[4096];
    int status = 0;
    // Polls in 50 ms steps and reads whatever has arrived, until waitpid without blocking reports
    // that the child ended. Reading while the child runs keeps the terminal's buffer from filling.
    for (bool running = true; running;) {
        pollfd poller{master, POLLIN, 0};
        if (::poll(&poller, 1, 50) > 0) {
            const ssize_t n = ::read(master, buffer, sizeof(buffer));
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
        }
        running = ::waitpid(pid, &status, WNOHANG) == 0;
    }
    // What the program wrote just before it ended.
    for (pollfd poller{master, POLLIN, 0}; ::poll(&poller, 1, 0) > 0;) {
        const ssize_t n = ::read(master, buffer, sizeof(buffer));
        // Once the slave side is closed, the read can fail instead of returning data, and that
        // ends the draining.
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    // Any exit other than a normal one with 0 gives nothing, so callers know the text came from a
    // successful run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// Only the first "PATH" in the pattern is replaced with the path.
std::string Expected(const fs::path& path, const char* pattern) {
    std::string text = pattern;
    const auto at = text.find("PATH");
    if (at != std::string::npos)
        text.replace(at, 4, path.string());
    return text;
}

// The help checks are loose substrings. The version check only requires something after "crds-cli
// ".
TEST(CliTest, HelpAndVersion) {
    Scratch scratch;
    const Result help = RunCli(scratch, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("crypt"), std::string::npos);
    EXPECT_NE(help.out.find("name"), std::string::npos);
    const Result cryptHelp = RunCli(scratch, {"crypt", "--help"});
    EXPECT_EQ(cryptHelp.exitCode, 0);
    EXPECT_NE(cryptHelp.out.find("--key-a"), std::string::npos);
    const Result version = RunCli(scratch, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("crds-cli ")) << version.out;
    EXPECT_GT(version.out.size(), std::string("crds-cli \n").size());
}

// An argument error says what was wrong in one line, then the usage of the command at
// hand and where its help is: never the help of every command.
TEST(CliTest, ArgumentErrorsGiveOneLineAndTheUsageOfTheCommandAndExitTwo) {
    Scratch scratch;
    struct Case {
        std::vector<std::string> args;
        std::string command;  // whose usage follows
        std::string usage;
    };
    const std::string top = "Usage: crds-cli [OPTIONS] SUBCOMMAND";
    const std::string crypt = "Usage: crds-cli crypt [OPTIONS] SOURCE [DEST]";
    const std::string name = "Usage: crds-cli name [OPTIONS] [TEXT...]";
    const std::string del = "Usage: crds-cli delete [OPTIONS] [PATH...]";
    const std::vector<Case> cases = {
        {{}, "crds-cli", top},
        {{"bogus"}, "crds-cli", top},
        {{"crypt"}, "crds-cli crypt", crypt},
        {{"crypt", "a", "b", "c"}, "crds-cli crypt", crypt},
        {{"crypt", "--no-such-option", "a"}, "crds-cli crypt", crypt},
        {{"crypt", "--key-a"}, "crds-cli crypt", crypt},
        {{"name"}, "crds-cli name", name},
        {{"name", "--factor", "abc", "x"}, "crds-cli name", name},
        {{"delete"}, "crds-cli delete", del},
        {{"delete", "--jobs", "0", "x"}, "crds-cli delete", del},
        {{"delete", "--ext", "txt", "x"}, "crds-cli delete", del},
        {{"check", "--bogus", "x"}, "crds-cli check", "Usage: crds-cli check [OPTIONS] PATH..."},
        {{"wipe-free"}, "crds-cli wipe-free", "Usage: crds-cli wipe-free [OPTIONS] PATH"},
    };
    for (const auto& c : cases) {
        // The case's arguments joined with spaces for the trace, or "(none)" when there are none.
        std::string shown = "(none)";
        for (std::size_t i = 0; i < c.args.size(); ++i)
            shown = (i == 0 ? "" : shown + " ") + c.args[i];
        SCOPED_TRACE(shown);
        const Result result = RunCli(scratch, c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        std::vector<std::string> lines;
        // Splits stderr at each newline. Afterwards `start` is just past the last newline found.
        std::size_t start = 0;
        for (std::size_t end; (end = result.err.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(result.err.substr(start, end - start));
        // Exactly three lines: the error, the command's usage, and where its help is.
        ASSERT_EQ(lines.size(), 3u) << result.err;
        EXPECT_TRUE(lines[0].starts_with("ERROR: ")) << result.err;
        EXPECT_EQ(lines[1], c.usage);
        EXPECT_EQ(lines[2], "Run " + c.command + " --help for more information.");
        // `start` equal to the size means stderr ends with the newline of its third line, with
        // nothing after it.
        EXPECT_EQ(start, result.err.size()) << "ends with its line: " << result.err;
    }
}

TEST(CliTest, CryptRoundTripInPlaceIsSilent) {
    Scratch scratch;
    const auto path = scratch / "doc.txt";
    const std::string original = "Some text that should not survive.\n";
    WriteText(path, original);
    // The same command without a destination works in place both ways: the first run scrambles
    // (the file then starts with the banner), and the second unscrambles it.
    const Result scramble = RunCli(scratch, {"crypt", path.string()});
    EXPECT_EQ(scramble.exitCode, 0);
    EXPECT_EQ(scramble.out, "");
    EXPECT_EQ(scramble.err, "");
    EXPECT_TRUE(ReadText(path).starts_with(kBannerText));
    const Result unscramble = RunCli(scratch, {"crypt", path.string()});
    EXPECT_EQ(unscramble.exitCode, 0);
    EXPECT_EQ(ReadText(path), original);
}

TEST(CliTest, CryptIntoDestinationLeavesSourceAlone) {
    Scratch scratch;
    const auto source = scratch / "a.txt";
    WriteText(source, "plain");
    // Into b and then from b into c: the source keeps its text, and c is the plain text again.
    EXPECT_EQ(RunCli(scratch, {"crypt", source.string(), (scratch / "b").string()}).exitCode, 0);
    EXPECT_EQ(ReadText(source), "plain");
    EXPECT_EQ(
        RunCli(scratch, {"crypt", (scratch / "b").string(), (scratch / "c").string()}).exitCode, 0);
    EXPECT_EQ(ReadText(scratch / "c"), "plain");
}

TEST(CliTest, StatusIsTheExitCodeAndItsMessageGoesToStderr) {
    Scratch scratch;
    WriteText(scratch / "empty", "");
    WriteText(scratch / "x.ZID", "no banner");
    WriteText(scratch / "target", "target");
    fs::create_symlink(scratch / "target", scratch / "link");
    // A file that holds the banner and nothing more gives exit 23, unlike x.ZID, which has no
    // banner at all.
    WriteText(scratch / "banner", std::string(kBannerText));
    struct Case {
        std::vector<std::string> args;
        fs::path path;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"--key-a", "abcd"}, scratch / "target", 3, "Key too small/repeating (Error 3)\n"},
        {{}, scratch / "missing", 4, "Source file not found (Error 4)\n"},
        {{}, scratch / "empty", 6, "Cannot process empty file (Error 6)\n"},
        {{},
         scratch / "link",
         12,
         "File error: Not a regular file (symbolic link): PATH (Error 12)\n"},
        {{}, scratch / "x.ZID", 20, "Crypto file version unknown/contains errors (Error 20)\n"},
        {{}, scratch / "banner", 23, "Failed decoding the file (Error 23)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"crypt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(c.path.string());
        const Result result = RunCli(scratch, args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.path;
        EXPECT_EQ(result.err, Expected(c.path, c.message));
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(ReadText(scratch / "target"), "target");
}

// The recovery copy an interrupted run in place left beside `target`: `bytes` after its
// head, sealed with its trailer when `whole`; `other` names another file in its head.
void LeaveCopy(const fs::path& target, RecoveryDirection direction, const std::string& bytes,
               bool whole, bool other = false) {
    // The copy's head records the target's present identity and size. `other` adds 1 to the object
    // number, so the head names another file.
    const auto state = platform::LookAtPath(target);
    ASSERT_TRUE(state.has_value());
    RecoveryHead head;
    head.direction = direction;
    head.identity = state->identity;
    head.identity.object += other ? 1 : 0;
    head.length = state->size;
    head.name = target.filename().string();
    RecoveryWriter copy(CreateNewFile(target.parent_path() / RecoveryName(target.filename())),
                        head);
    copy.Write(0, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (whole)
        copy.Flush();
    copy.Close();
}

TEST(CliTest, CryptSettlesWhatAnInterruptedRunInPlaceLeft) {
    Scratch scratch;
    const std::string plain = RandomText(3000);
    WriteText(scratch / "plain", plain);
    // `container` is the scrambled form of `plain`, written to c so that both are known byte for
    // byte.
    ASSERT_EQ(
        RunCli(scratch, {"crypt", (scratch / "plain").string(), (scratch / "c").string()}).exitCode,
        0);
    const std::string container = ReadText(scratch / "c");
    const std::size_t half = container.size() / 2;
    // The file half rewritten in place: the new bytes over the old.
    const auto over = [](const std::string& old, const std::string& fresh, std::size_t count) {
        std::string text = old;
        text.replace(0, count, fresh.substr(0, count));
        return text;
    };
    // What the file must be after the run. TheContainer means exactly the scrambled bytes.
    // Scrambled means it starts with the banner and decodes to `plain`. Plain means the plain
    // text. Untouched means the file and copy are as they were left.
    enum class End { TheContainer, Scrambled, Plain, Untouched };
    struct Case {
        const char* what;
        std::string file;  // what the interrupted run left of it
        std::function<void(const fs::path&)> leave;
        int exitCode;
        const char* message;  // PATH the file, COPY its recovery copy
        End end;
    };
    const auto dir = RecoveryDirection::Scrambling;
    const auto back = RecoveryDirection::Unscrambling;
    // As the expected ends show, a finished scrambling stops with the container. After a rollback,
    // the same run goes on to crypt the restored file. So a rolled-back scrambling ends scrambled,
    // and a rolled-back unscrambling ends plain.
    const Case cases[] = {
        {"scrambling, copy whole", over(plain, container, half),
         [&](const fs::path& f) { LeaveCopy(f, dir, container, true); }, 0,
         "crds-cli: finished the interrupted scrambling of PATH\n", End::TheContainer},
        {"scrambling, copy not whole", plain,
         [&](const fs::path& f) { LeaveCopy(f, dir, container.substr(0, half), false); }, 0,
         "crds-cli: rolled back the interrupted scrambling of PATH\n", End::Scrambled},
        {"unscrambling, copy whole", over(container, plain, half),
         [&](const fs::path& f) { LeaveCopy(f, back, container, true); }, 0,
         "crds-cli: rolled back the interrupted unscrambling of PATH\n", End::Plain},
        {"copy whose head was cut short", plain,
         [&](const fs::path& f) {
             // A copy too short to hold a whole head: it is still taken as a copy and rolled back.
             WriteText(f.parent_path() / RecoveryName(f.filename()), "crdsCO");
         },
         0, "crds-cli: rolled back the interrupted crypt of PATH\n", End::Scrambled},
        {"copy of another file", over(plain, container, half),
         [&](const fs::path& f) { LeaveCopy(f, dir, container, true, true); }, 12,
         "File error: Stray file where the recovery copy belongs, left alone: COPY (Error 12)\n",
         End::Untouched},
        {"no copy at all", plain,
         [&](const fs::path& f) {
             // A file at the copy's name that is no copy: it is refused with exit 12 and left
             // alone.
             WriteText(f.parent_path() / RecoveryName(f.filename()), "notes");
         },
         12,
         "File error: Stray file where the recovery copy belongs, left alone: COPY (Error 12)\n",
         End::Untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Scratch place;
        const auto path = place / "doc.txt";
        const auto copy = place / RecoveryName(path.filename());
        WriteText(path, c.file);
        c.leave(path);
        // Read before the run, so the Untouched cases can show the copy was not changed.
        const std::string left = ReadText(copy);

        const Result result = RunCli(place, {"crypt", path.string()});
        EXPECT_EQ(result.exitCode, c.exitCode);
        std::string message = Expected(path, c.message);
        // "COPY" in the expected message stands for the recovery copy's path.
        if (const auto at = message.find("COPY"); at != std::string::npos)
            message.replace(at, 4, copy.string());
        EXPECT_EQ(result.err, message);
        switch (c.end) {
            case End::TheContainer:
                EXPECT_EQ(ReadText(path), container);
                break;
            case End::Scrambled:
                ASSERT_TRUE(ReadText(path).starts_with(kBannerText));
                // The scrambled result is decoded into another file to show it holds `plain`.
                ASSERT_EQ(
                    RunCli(place, {"crypt", path.string(), (place / "out").string()}).exitCode, 0);
                EXPECT_EQ(ReadText(place / "out"), plain);
                break;
            case End::Plain:
                EXPECT_EQ(ReadText(path), plain);
                break;
            case End::Untouched:
                EXPECT_EQ(ReadText(path), c.file);
                EXPECT_EQ(ReadText(copy), left);
                break;
        }
        // The copy is gone after every settled case and stays only where the run refused to touch
        // it.
        EXPECT_EQ(fs::exists(copy), c.end == End::Untouched);
    }
}

TEST(CliTest, KeysCanBeChosen) {
    Scratch scratch;
    const auto path = scratch / "keyed";
    const std::string original = RandomText(20000);
    WriteText(path, original);
    // Key A holds a UTF-8 "é", and key B is given empty.
    const std::vector<std::string> keys = {"--key-a", "caf\xc3\xa9 au lait", "--key-b", ""};
    std::vector<std::string> args = {"crypt", path.string()};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_EQ(RunCli(scratch, args).exitCode, 0);
    const std::string container = ReadText(path);
    // Without the keys, decoding fails with any of 23, 22 or 5, and the file keeps the scrambled
    // bytes.
    const Result wrong = RunCli(scratch, {"crypt", path.string()});
    EXPECT_TRUE(wrong.exitCode == 23 || wrong.exitCode == 22 || wrong.exitCode == 5)
        << wrong.exitCode << " " << wrong.err;
    EXPECT_EQ(ReadText(path), container);
    // The same arguments again unscramble the file back to the original.
    ASSERT_EQ(RunCli(scratch, args).exitCode, 0);
    EXPECT_EQ(ReadText(path), original);
}

TEST(CliTest, ProgressOnlyOnATerminal) {
    Scratch scratch;
    const auto path = scratch / "big.bin";
    // 6 << 20 is 6291456 bytes, large enough for progress to appear.
    WriteText(path, RandomText(6 << 20));
    // With stderr going to a file, nothing is written there at all.
    const Result piped = RunCli(scratch, {"crypt", path.string()});
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.err, "");

    const auto shown = RunOnTerminal({"crypt", path.string()});
    ASSERT_TRUE(shown.has_value());
    // Progress names the file without its folder and shows a percentage.
    EXPECT_NE(shown->find("crds-cli: big.bin"), std::string::npos) << *shown;
    EXPECT_NE(shown->find("%"), std::string::npos);

    // Small files finish too soon to show anything.
    WriteText(scratch / "small", "small");
    const auto quiet = RunOnTerminal({"crypt", (scratch / "small").string()});
    ASSERT_TRUE(quiet.has_value());
    EXPECT_EQ(*quiet, "");
}

TEST(CliTest, NameScramblesEachTextOnItsOwnLine) {
    Scratch scratch;
    const std::vector<std::string> texts = {"hello.txt", "caf\xc3\xa9 \xe2\x82\xac.doc"};
    // The expected lines are computed with the engine's own functions: UTF-8 to UTF-16, scrambled,
    // then back to UTF-8.
    const auto scrambled = [](const std::string& text, std::u16string_view key, double factor) {
        return Utf16ToUtf8(CryptText(TextMode::Scramble, key, Utf8ToUtf16(text), factor));
    };
    const Result result = RunCli(scratch, {"name", texts[0], texts[1]});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, scrambled(texts[0], kKeyA, kNameFactor) + "\n" +
                              scrambled(texts[1], kKeyA, kNameFactor) + "\n");
    EXPECT_EQ(result.err, "");

    const Result keyed =
        RunCli(scratch, {"name", "--key", "other key", "--factor", "0.5", texts[0]});
    EXPECT_EQ(keyed.out, scrambled(texts[0], u"other key", 0.5) + "\n");

    // `--decode` on each scrambled line must give the original text back, the non-ASCII one
    // included.
    for (const auto& text : texts) {
        std::string line = scrambled(text, kKeyA, kNameFactor);
        const Result back = RunCli(scratch, {"name", "--decode", line});
        EXPECT_EQ(back.exitCode, 0);
        EXPECT_EQ(back.out, text + "\n");
    }
}

// "--opt=" gives the option the empty string, in every subcommand: the next argument
// is never taken as its value. "--opt=VALUE" and "--opt VALUE" work as before.
TEST(CliTest, EqualsWithNothingAfterIsTheEmptyValue) {
    Scratch scratch;
    const std::string original = RandomText(5000);
    const auto source = scratch / "src";
    const auto destination = scratch / "dst";
    const auto back = scratch / "back";

    // An empty key B is a key like any other.
    WriteText(source, original);
    const Result emptyB =
        RunCli(scratch, {"crypt", "--key-b=", source.string(), destination.string()});
    EXPECT_EQ(emptyB.exitCode, 0) << emptyB.err;
    EXPECT_EQ(ReadText(source), original);
    EXPECT_TRUE(ReadText(destination).starts_with(kBannerText));
    // The empty key B given as a separate argument decodes what "--key-b=" scrambled.
    EXPECT_EQ(
        RunCli(scratch, {"crypt", "--key-b", "", destination.string(), back.string()}).exitCode, 0);
    EXPECT_EQ(ReadText(back), original);

    // "--key-b=VALUE" as before: the same key given apart unscrambles it.
    fs::remove(destination);
    ASSERT_EQ(
        RunCli(scratch, {"crypt", "--key-b=other", source.string(), destination.string()}).exitCode,
        0);
    EXPECT_EQ(RunCli(scratch, {"crypt", "--key-b", "other", destination.string(), back.string()})
                  .exitCode,
              0);
    EXPECT_EQ(ReadText(back), original);

    // An empty key A is refused by the engine, and nothing is written.
    fs::remove(destination);
    // An empty key A is refused with exit 3, and the destination is never created.
    const Result emptyA =
        RunCli(scratch, {"crypt", "--key-a=", source.string(), destination.string()});
    EXPECT_EQ(emptyA.exitCode, 3);
    EXPECT_EQ(emptyA.err, "Key too small/repeating (Error 3)\n");
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_EQ(ReadText(source), original);

    // name: an empty key cannot scramble (exit 1); the text stays the text.
    const Result emptyKey = RunCli(scratch, {"name", "--key=", "some text"});
    EXPECT_EQ(emptyKey.exitCode, 1) << emptyKey.err;
    EXPECT_EQ(emptyKey.out, "");
    // An empty factor is no number: a usage error about --factor, not about the text.
    const Result emptyFactor = RunCli(scratch, {"name", "--factor=", "some text"});
    EXPECT_EQ(emptyFactor.exitCode, 2);
    EXPECT_NE(emptyFactor.err.find("--factor: "), std::string::npos) << emptyFactor.err;
    EXPECT_EQ(emptyFactor.err.find("some text"), std::string::npos) << emptyFactor.err;

    // delete: an empty extension keeps the names without one ("*.").
    const auto tree = scratch / "tree";
    fs::create_directories(tree);
    WriteText(tree / "noext", "x");
    WriteText(tree / "a.txt", "x");
    // With "--ext=", only names without an extension are deleted: noext goes and a.txt stays.
    const Result emptyExt = RunCli(scratch, {"delete", "--ext=", "-r", "--yes", tree.string()});
    EXPECT_EQ(emptyExt.exitCode, 0) << emptyExt.err;
    EXPECT_FALSE(fs::exists(tree / "noext"));
    EXPECT_TRUE(fs::exists(tree / "a.txt"));
}

TEST(CliTest, NameThatCannotBeScrambledExitsOne) {
    Scratch scratch;
    // Here the empty key is given as a separate argument, unlike the "--key=" case above, and
    // still exits 1.
    const Result result = RunCli(scratch, {"name", "--key", "", "some text"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.starts_with("crds-cli: ")) << result.err;
}

TEST(CliTest, NameRefusesWhatWouldNotRoundTripAndNamesUnknownOptions) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        int exitCode;
        const char* said;  // on stderr
    };
    // Values the command refuses exit 1, and usage errors exit 2. Each time, stderr names the
    // option or text at fault.
    const Case cases[] = {
        {"negative factor", {"name", "--factor", "-3", "abc"}, 1, "--factor"},
        {"factor beyond 32 bits", {"name", "--factor", "300000", "abc"}, 1, "--factor"},
        {"decoding letters that are no hex", {"name", "--decode", "zz"}, 1, "zz"},
        {"decoding a broken group", {"name", "-d", "83B5x662"}, 1, "83B5x662"},
        {"unknown option alone", {"name", "--bogus"}, 2, "--bogus"},
        {"unknown short option alone", {"name", "-x"}, 2, "-x"},
        {"no text", {"name"}, 2, "TEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch scratch;
        const Result result = RunCli(scratch, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
    // The edges of the range still round-trip.
    Scratch scratch;
    // Both ends of the factor's accepted range must scramble and then decode back to "a.txt".
    for (const char* factor : {"0", "214748.3647"}) {
        const Result there = RunCli(scratch, {"name", "--factor", factor, "a.txt"});
        ASSERT_EQ(there.exitCode, 0) << factor << there.err;
        // The trailing newline is stripped, so the line can be passed back to `-d` as given.
        const std::string line = there.out.substr(0, there.out.size() - 1);
        const Result back = RunCli(scratch, {"name", "-d", line});
        EXPECT_EQ(back.out, "a.txt\n") << factor;
    }
}

}  // namespace
}  // namespace crds
