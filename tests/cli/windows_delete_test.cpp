// crds-cli.exe delete as a Windows user runs it: the built executable, started with a
// wide command line, on files in a temporary folder; exit codes, what it prints, what is
// left on disk, and what an open handle still sees of a destroyed file's content.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "common/windows_files.h"
#include "common/wine.h"
#include "engine/container_format.h"
#include "files/deletion/scrambled_name.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::ReadWhole;
using test::TempFolder;

const std::string kSecret = "MARKER-7f3a the board minutes, strictly confidential\r\n";

fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

fs::path CliPath() {
    const char* dir = std::getenv("CRDS_BIN_DIR");
    fs::path bin = dir != nullptr ? fs::path(dir) : fs::path("bin");
    return fs::absolute(bin.make_preferred()) / "crds-cli.exe";
}

// One argument as the system's command-line rules read it back: in quotes, with
// backslashes before a quote (and at the end) doubled.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// Text written to a file in text mode ends its lines in CR LF.
std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

struct Result {
    DWORD code = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

class InheritedFile {
public:
    explicit InheritedFile(const fs::path& path) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        handle_ = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~InheritedFile() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    InheritedFile(const InheritedFile&) = delete;
    InheritedFile& operator=(const InheritedFile&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Runs crds-cli with `arguments` in the folder `current`; stdin is an empty pipe (not a
// terminal), stdout and stderr go to files in `scratch`.
Result RunCli(const std::vector<std::wstring>& arguments, const fs::path& current,
              const fs::path& scratch) {
    std::wstring line = Quoted(CliPath().wstring());
    for (const auto& argument : arguments)
        line += L" " + Quoted(argument);
    Result result;
    {
        const InheritedFile out(scratch / "out.txt");
        const InheritedFile err(scratch / "err.txt");
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE readEnd = INVALID_HANDLE_VALUE;
        HANDLE writeEnd = INVALID_HANDLE_VALUE;
        if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
            result.err = "no pipe for stdin";
            return result;
        }
        ::CloseHandle(writeEnd);  // nothing will ever be typed
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = readEnd;
        startup.hStdOutput = out.get();
        startup.hStdError = err.get();
        PROCESS_INFORMATION process{};
        const BOOL started =
            ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                             nullptr, current.c_str(), &startup, &process);
        ::CloseHandle(readEnd);
        if (!started) {
            result.err = "could not start " + CliPath().string();
            return result;
        }
        ::WaitForSingleObject(process.hProcess, 60000);
        ::GetExitCodeProcess(process.hProcess, &result.code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    result.out = WithoutCarriageReturns(ReadWhole(scratch / "out.txt"));
    result.err = WithoutCarriageReturns(ReadWhole(scratch / "err.txt"));
    return result;
}

// Every file below `root`, relative, as UTF-8 with '/'.
std::vector<std::string> FilesBelow(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).generic_string());
    }
    return files;
}

// The files that the command names, by name and by walking a folder, are destroyed:
// names outside the ANSI code page, read-only and hidden files, '/' as the separator.
// Nothing else is touched, and nothing appears in the folder the command runs in.
TEST(WindowsCliDelete, DestroysTheFilesItNamesAndNothingElse) {
    const std::string russian = "Протокол заседания.docx";
    struct Case {
        const char* label;
        std::vector<std::wstring> arguments;  // after "delete --yes"; {dir} is the tree
        DWORD code;
        std::vector<std::string> left;  // files left in the tree
        const char* summary;
    };
    const Case cases[] = {
        {"files by name",
         {L"{dir}\\" + Utf8Path(russian).wstring(), L"{dir}\\locked.txt"},
         0,
         {"keep.txt", "sub/deeper.txt"},
         "2 of 2 files overwritten and deleted.\n"},
        {"'/' as the separator",
         {L"{dir}/sub/deeper.txt"},
         0,
         {"keep.txt", "locked.txt", russian},
         "1 of 1 file overwritten and deleted.\n"},
        {"a folder tree",
         {L"--recursive", L"{dir}"},
         0,
         {},
         "4 of 4 files overwritten and deleted.\n"},
        {"a missing file among others",
         {L"{dir}\\keep.txt", L"{dir}\\none.txt"},
         1,
         {"locked.txt", "sub/deeper.txt", russian},
         "1 of 2 files overwritten and deleted, 1 not deleted.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder tree, current, scratch;
        tree.file("keep.txt", kSecret);
        tree.file("sub/deeper.txt", kSecret);
        ASSERT_TRUE(test::WriteWhole(tree.path() / Utf8Path(russian), kSecret));
        const fs::path locked = tree.file("locked.txt", kSecret);
        ASSERT_TRUE(test::SetAttributesOf(locked, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        std::vector<std::wstring> arguments{L"delete", L"--yes"};
        for (auto argument : c.arguments) {
            const auto at = argument.find(L"{dir}");
            if (at != std::wstring::npos)
                argument.replace(at, 5, tree.path().wstring());
            arguments.push_back(argument);
        }

        const Result result = RunCli(arguments, current.path(), scratch.path());

        EXPECT_EQ(result.code, c.code) << result.err;
        EXPECT_EQ(result.out, c.summary);
        std::vector<std::string> left = c.left;
        std::sort(left.begin(), left.end());
        std::vector<std::string> found = FilesBelow(tree.path());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, left);
        for (const auto& name : found)
            EXPECT_EQ(ReadWhole(tree.path() / Utf8Path(name)), kSecret) << name;
        EXPECT_TRUE(test::NamesIn(current.path()).empty());
        if (c.code == 1) {
            const std::string missing = (tree.path() / "none.txt").string();
            EXPECT_NE(result.err.find("crds-cli: " + missing + ": not deleted"), std::string::npos)
                << result.err;
        }
    }
}

// The rename happens in the file's own folder whichever separator the argument uses: a
// file that already has the scrambled name there is never replaced, and the listed file
// takes a fresh name beside it instead.
TEST(WindowsCliDelete, RenamesInTheFilesOwnFolderWhicheverTheSeparator) {
    for (const wchar_t separator : {L'\\', L'/'}) {
        SCOPED_TRACE(separator == L'/' ? "/" : "\\");
        const TempFolder tree, scratch;
        const fs::path file = tree.file("sub/deeper.txt", kSecret);
        const std::u16string scrambled = ScrambledName(u"deeper.txt");
        const fs::path taken =
            tree.path() / "sub" / std::wstring(scrambled.begin(), scrambled.end());
        ASSERT_TRUE(test::WriteWhole(taken, "already here"));
        const std::wstring argument =
            tree.path().wstring() + separator + L"sub" + separator + L"deeper.txt";

        const Result result = RunCli({L"delete", L"--yes", argument}, tree.path(), scratch.path());

        EXPECT_EQ(result.code, 0u) << result.err;
        EXPECT_EQ(result.out, "1 of 1 file overwritten and deleted.\n");
        EXPECT_EQ(ReadWhole(file), "<missing>");
        EXPECT_EQ(ReadWhole(taken), "already here");
        EXPECT_EQ(FilesBelow(tree.path()).size(), 1u);
    }
}

// The content is rewritten in the file itself, not in a copy: a handle that another
// program holds on the file (sharing everything) still sees the same file after the
// rename and the delete, and what it reads there is the scrambled container.
TEST(WindowsCliDelete, TheContentIsGoneFromTheFileItself) {
    const TempFolder tree, scratch;
    const fs::path file = tree.file("minutes.txt", kSecret);
    const HANDLE holder = ::CreateFileW(file.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    const Result result =
        RunCli({L"delete", L"--yes", file.wstring()}, tree.path(), scratch.path());

    std::string seen;
    char buffer[4096];
    DWORD got = 0;
    ::SetFilePointer(holder, 0, nullptr, FILE_BEGIN);
    while (::ReadFile(holder, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        seen.append(buffer, got);
    ::CloseHandle(holder);
    // Windows takes the name away at once; Wine keeps it until the last handle is closed,
    // and crds-cli says so there, the content overwritten all the same.
    if (test::RunningUnderWine()) {
        EXPECT_EQ(result.code, 1u) << result.err;
        EXPECT_NE(result.err.find("its content was overwritten"), std::string::npos) << result.err;
    } else {
        EXPECT_EQ(result.code, 0u) << result.err;
    }
    EXPECT_EQ(seen.compare(0, kBannerText.size(), kBannerText), 0) << seen;
    EXPECT_EQ(seen.find("MARKER-7f3a"), std::string::npos);
    EXPECT_TRUE(test::NamesIn(tree.path()).empty());
}

TEST(WindowsCliDelete, RefusesWithoutYesWhenStdinIsNoTerminal) {
    const TempFolder tree, scratch;
    const fs::path file = tree.file("a.txt", kSecret);

    const Result result = RunCli({L"delete", file.wstring()}, tree.path(), scratch.path());

    EXPECT_EQ(result.code, 2u);
    EXPECT_NE(result.err.find("refusing to delete without --yes"), std::string::npos) << result.err;
    EXPECT_EQ(ReadWhole(file), kSecret);
}

}  // namespace
}  // namespace crds
