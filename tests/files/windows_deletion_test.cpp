// The per-file deletion sequence on Windows, on real files: read-only, hidden and system
// files reset before their rewrite, the rename that never replaces, files that another
// program holds, names outside the ANSI code page and paths beyond the classic limit.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "common/windows_files.h"
#include "engine/codepage.h"
#include "engine/container_format.h"
#include "engine/engine.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/scrambled_name.h"
#include "platform/file_services.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::ReadWhole;
using test::TempFolder;

const std::string kContent = "Salaries 2026: not to be read by anyone but payroll.\r\n";

fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

fs::path ScrambledPath(const fs::path& listed) {
    const std::wstring name = listed.filename().native();
    const std::u16string text(name.begin(), name.end());
    const std::u16string scrambled = ScrambledName(text);
    return listed.parent_path() / std::wstring(scrambled.begin(), scrambled.end());
}

bool IsContainer(const std::string& content) {
    return content.compare(0, kBannerText.size(), kBannerText) == 0;
}

// The attributes that stop a rewrite or a delete, or hide the file, are gone before the
// content is rewritten: right after the rename, not only before the delete.
TEST(WindowsDeletion, ReadOnlyHiddenAndSystemAreResetBeforeTheRewrite) {
    const DWORD cases[] = {
        FILE_ATTRIBUTE_READONLY,
        FILE_ATTRIBUTE_HIDDEN,
        FILE_ATTRIBUTE_SYSTEM,
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
    };
    constexpr DWORD kStopping =
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const DWORD attributes : cases) {
        SCOPED_TRACE(attributes);
        TempFolder tmp;
        const fs::path listed = tmp.file("payroll.xls", kContent);
        ASSERT_TRUE(test::SetAttributesOf(listed, attributes));
        Engine engine;
        FileDeletion file(engine, listed);

        file.ScrambleName();
        file.Rename();
        const fs::path renamed = file.outcome().scrambled;
        EXPECT_EQ(test::AttributesOf(renamed) & kStopping, 0u);
        EXPECT_EQ(ReadWhole(renamed), kContent);

        file.Rewrite();
        EXPECT_EQ(file.outcome().rewrite, RewriteResult::Overwritten) << file.outcome().message;
        EXPECT_TRUE(IsContainer(ReadWhole(renamed)));
        file.SetArchive();
        file.Delete();
        EXPECT_TRUE(file.outcome().Destroyed());
        EXPECT_TRUE(test::NamesIn(tmp.path()).empty());
    }
}

TEST(WindowsDeletion, AFileThatAlreadyHasTheScrambledNameIsNeverReplaced) {
    TempFolder tmp;
    const fs::path listed = tmp.file("a.txt", kContent);
    const fs::path scrambled = ScrambledPath(listed);
    ASSERT_TRUE(test::WriteWhole(scrambled, "someone else's file"));
    Engine engine;

    const FileOutcome outcome = DeleteListedFile(engine, listed);

    // The listed file takes a fresh name of the same length and goes; the other stays.
    EXPECT_TRUE(outcome.Destroyed()) << outcome.message;
    EXPECT_NE(outcome.scrambled, scrambled);
    EXPECT_EQ(outcome.scrambled.filename().native().size(), scrambled.filename().native().size());
    EXPECT_EQ(ReadWhole(scrambled), "someone else's file");
    EXPECT_EQ(test::NamesIn(tmp.path()), std::vector<std::wstring>{scrambled.filename().wstring()});
}

// A file another program holds without letting it be renamed stays whole under its name.
TEST(WindowsDeletion, AFileHeldWithoutDeleteSharingStaysWholeUnderItsName) {
    TempFolder tmp;
    const fs::path listed = tmp.file("open.docx", kContent);
    Engine engine;
    FileOutcome outcome;
    {
        const test::OtherHandle holder(listed, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(holder.open());
        outcome = DeleteListedFile(engine, listed);
    }

    EXPECT_FALSE(outcome.renamed);
    ASSERT_FALSE(outcome.errors.empty());
    EXPECT_EQ(outcome.errors.front().number, ErrorNumber::PermissionDenied);
    EXPECT_EQ(outcome.errors.front().description, "Permission denied: " + listed.string());
    EXPECT_EQ(test::NamesIn(tmp.path()), std::vector<std::wstring>{L"open.docx"});
    EXPECT_EQ(ReadWhole(listed), kContent);
}

// One that lets it be renamed but not written: renamed, not overwritten, and the outcome
// says so, so that nobody takes it for destroyed.
TEST(WindowsDeletion, AFileHeldWithoutWriteSharingIsNotTakenForDestroyed) {
    TempFolder tmp;
    const fs::path listed = tmp.file("open.docx", kContent);
    Engine engine;
    FileOutcome outcome;
    {
        const test::OtherHandle holder(listed, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
        ASSERT_TRUE(holder.open());
        outcome = DeleteListedFile(engine, listed);
    }

    EXPECT_TRUE(outcome.renamed);
    EXPECT_EQ(outcome.rewrite, RewriteResult::Failed);
    EXPECT_NE(outcome.message.find("in use"), std::string::npos) << outcome.message;
    EXPECT_FALSE(outcome.Destroyed());
    EXPECT_FALSE(test::Exists(listed));
}

TEST(WindowsDeletion, NamesOutsideTheAnsiCodePageAreDestroyed) {
    const std::string names[] = {
        "Отчёт за квартал.docx", "季度报告.xlsx",
        "\xF0\x9F\x94\x91 keys.txt",  // outside the basic plane: a surrogate pair
        "Łódź ż ő ű.txt",             // Central European, outside Windows-1252
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        TempFolder tmp;
        const fs::path listed = tmp.path() / Utf8Path(name);
        ASSERT_TRUE(test::WriteWhole(listed, kContent));
        Engine engine;

        const FileOutcome outcome = DeleteListedFile(engine, listed);

        EXPECT_TRUE(outcome.Destroyed()) << outcome.message;
        EXPECT_EQ(outcome.rewrite, RewriteResult::Overwritten);
        EXPECT_EQ(outcome.scrambled, ScrambledPath(listed));
        EXPECT_TRUE(outcome.errors.empty()) << outcome.errors.front().description;
        EXPECT_TRUE(test::NamesIn(tmp.path()).empty());
    }
}

TEST(WindowsDeletion, PathsBeyondTheClassicLimitAreDestroyed) {
    TempFolder tmp;
    const fs::path deep = test::DeepFolder(tmp.path(), test::kClassicPathLimit);
    const fs::path listed = deep / "deep.txt";
    ASSERT_TRUE(test::WriteWhole(listed, kContent));
    ASSERT_TRUE(test::SetAttributesOf(listed, FILE_ATTRIBUTE_READONLY));
    Engine engine;

    const FileOutcome outcome = DeleteListedFile(engine, listed);

    EXPECT_TRUE(outcome.Destroyed()) << outcome.message;
    EXPECT_TRUE(outcome.errors.empty()) << outcome.errors.front().description;
    EXPECT_TRUE(test::NamesIn(deep).empty());
}

TEST(WindowsDeletion, AListedFolderIsRefusedAndLeftAlone) {
    TempFolder tmp;
    const fs::path folder = tmp.folder("Reports");
    tmp.file("Reports/inside.txt", kContent);
    Engine engine;

    const FileOutcome outcome = DeleteListedFile(engine, folder);

    EXPECT_FALSE(outcome.renamed);
    EXPECT_FALSE(outcome.deleted);
    EXPECT_EQ(test::NamesIn(tmp.path()), std::vector<std::wstring>{L"Reports"});
    EXPECT_EQ(ReadWhole(folder / "inside.txt"), kContent);
}

}  // namespace
}  // namespace crds
