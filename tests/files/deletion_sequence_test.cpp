// The per-file deletion sequence on real files in a temporary folder: what is left on
// disk, what the outcome says, and what was written (through a recording file layer).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/forwarding_layer.h"
#include "common/temp_folder.h"
#include "common/test_content.h"
#include "engine/codepage.h"
#include "engine/container_format.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "engine/name_scrambler.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/listed_path.h"
#include "files/deletion/run_summary.h"
#include "files/deletion/scrambled_name.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::Marker;
using test::ReadAll;
using test::TempFolder;

using test::RecordingLayer;

using test::FailingFolderLayer;

// Goes through UTF-16 because ScrambledName works on UTF-16 names; the result is the on-disk name
// a test expects after the rename step.
std::string Scrambled(const std::string& name) {
    return Utf16ToUtf8(ScrambledName(Utf8ToUtf16(name)));
}

// Lists only file names, in directory-iteration order; the tests compare against an empty list or
// a single name, so that order never matters.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The folder part keeps its trailing separator, a path ending in a separator has an empty name,
// and a path without any separator has an empty folder.
TEST(ListedPath, SplitsAtEverySeparator) {
    struct Case {
        std::string path, folder, name;
    };
    const Case cases[] = {
        {"/a/b.txt", "/a/", "b.txt"},
        {"b.txt", "", "b.txt"},
        {"//srv/s/f.txt", "//srv/s/", "f.txt"},
        {"/a/dir/", "/a/dir/", ""},
        {"/", "/", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const ListedPath split = SplitListedPath(c.path);
        EXPECT_EQ(split.folder, c.folder) << c.path;
        EXPECT_EQ(split.name, c.name) << c.path;
    }
    // SplitAtSeparator splits at every separator, so the leading pair of "//srv/s/f.txt" yields
    // empty pieces: four separators give five pieces.
    EXPECT_EQ(SplitAtSeparator("//srv/s/f.txt").size(), 5u);
}

// Traced: 126 characters scramble to 254 and fit, 127 would give 256 and are cut to the cap of
// 255, and 400 are cut to the same 255.
TEST(ScrambledName, IsTheNameScramblerCutToTheFileSystemLimit) {
    // Short names are the scrambler's result unchanged: 2 x length + 2 characters.
    EXPECT_EQ(ScrambledName(u"b.txt"), CryptText(TextMode::Scramble, kKeyA, u"b.txt", kNameFactor));
    EXPECT_EQ(ScrambledName(std::u16string(126, u'a')).size(), 254u);
    EXPECT_EQ(ScrambledName(std::u16string(127, u'a')).size(), 255u);
    EXPECT_EQ(ScrambledName(std::u16string(400, u'a')).size(), 255u);

    // A name within the limit is left as it is; a longer one loses its trailing space-separated
    // group, so 254 'A' plus " 5" (256 characters) comes back as the 254 'A' alone, without the
    // space or the digit.
    EXPECT_EQ(CutToNameLimit(u"AB C"), u"AB C");
    EXPECT_EQ(CutToNameLimit(std::u16string(254, u'A') + u" 5"), std::u16string(254, u'A'));

    // A real name whose cut would end in the padding space of a single-digit group.
    bool found = false;
    // Tries each printable ASCII last character after 126 'a' until the full scrambled form has a
    // space at index 254, where a plain cut to 255 would end; ScrambledName must then return only
    // the first 254 characters, so no name ends in that space.
    for (char16_t last = u'!'; last <= u'~' && !found; ++last) {
        const std::u16string name = std::u16string(126, u'a') + last;
        const std::u16string full = CryptText(TextMode::Scramble, kKeyA, name, kNameFactor);
        if (full[254] != u' ')
            continue;
        found = true;
        EXPECT_EQ(ScrambledName(name), full.substr(0, 254));
    }
    // If no character in the printable range gives such a space, the test fails instead of passing
    // without having checked anything.
    EXPECT_TRUE(found) << "no name tried ends its cut in a space";
}

// mode is applied with fs::permissions, so the octal values are read as permission bits, 0444
// being read-only for everyone.
struct FileCase {
    const char* label;
    std::string name;
    std::string content;
    mode_t mode;
    RewriteResult rewrite;
};

// Each case runs in a fresh folder with a fresh engine, and the folder must be empty afterwards.
// An empty file reports Empty rather than Overwritten but still counts as destroyed.
TEST(DeletionSequence, DestroysEveryKindOfPlainFile) {
    const FileCase cases[] = {
        {"text", "b.txt", Marker(10000), 0644, RewriteResult::Overwritten},
        {"hidden", ".hidden", Marker(100), 0644, RewriteResult::Overwritten},
        {"read-only", "ro.txt", Marker(100), 0444, RewriteResult::Overwritten},
        {"empty", "empty.dat", "", 0644, RewriteResult::Empty},
        {"long name", std::string(200, 'n') + ".txt", Marker(50), 0644, RewriteResult::Overwritten},
        {"already scrambled name", Scrambled("b.txt"), Marker(50), 0644,
         RewriteResult::Overwritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder folder;
        const fs::path path = folder.file(c.name, c.content);
        fs::permissions(path, static_cast<fs::perms>(c.mode));
        Engine engine;
        const FileOutcome outcome = DeleteListedFile(engine, path);

        // The expected scrambled name lies in the same folder and depends only on the listed name,
        // even when that name is already a scrambled one.
        EXPECT_EQ(outcome.scrambled, folder.path() / Scrambled(c.name));
        EXPECT_TRUE(outcome.renamed);
        EXPECT_EQ(outcome.rewrite, c.rewrite) << outcome.message;
        EXPECT_TRUE(outcome.deleted);
        EXPECT_TRUE(outcome.Destroyed());
        EXPECT_TRUE(outcome.errors.empty());
        EXPECT_TRUE(Names(folder.path()).empty());
    }
}

TEST(DeletionSequence, ReadOnlyFileIsWritableBeforeTheRewrite) {
    // Root writes read-only files anyway; the rule only shows for an ordinary user.
    const TempFolder folder;
    const fs::path path = folder.file("ro.txt", Marker(1000));
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    // The child sends back rewrite number, deleted flag and message as one string, compared whole;
    // the empty text after the last comma means the outcome carried no message.
    const auto result = test::RunUnprivileged(folder.path(), [&] {
        Engine engine;
        const FileOutcome outcome = DeleteListedFile(engine, path);
        return std::to_string(static_cast<int>(outcome.rewrite)) + "," +
               std::to_string(outcome.deleted) + "," + outcome.message;
    });
    // The optional must hold a value before it is read, so an empty result stops the test here.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::to_string(static_cast<int>(RewriteResult::Overwritten)) + ",1,");
}

// The file is first made a container with both keys; deleting it must then write the container
// banner first and never the text PLAIN-CONTENT, so the engine scrambles it again rather than
// unscrambling it and writing plain text.
TEST(DeletionSequence, ContainerIsScrambledAgainNeverUnscrambled) {
    const TempFolder folder;
    const std::string plain = Marker(5000);
    const fs::path path = folder.file("doc.txt", plain);
    Engine maker;
    ASSERT_EQ(StatusNumber(maker.ScrambleFile(path, path, kKeyA, kKeyB).CryptStatus), 0);

    auto layer = std::make_shared<RecordingLayer>();
    Engine engine;
    engine.SetFileLayer(layer);
    const FileOutcome outcome = DeleteListedFile(engine, path);

    EXPECT_TRUE(outcome.Destroyed());
    EXPECT_EQ(outcome.rewrite, RewriteResult::Overwritten);
    // Asserted first so the substring comparison below reads a full banner's worth of recorded
    // bytes.
    ASSERT_GE(layer->written.size(), kBannerSize);
    EXPECT_EQ(layer->written.substr(0, kBannerSize), kBannerText);
    EXPECT_EQ(layer->written.find("PLAIN-CONTENT"), std::string::npos);
}

// A symbolic link and a hard link to one target are each deleted as listed, with their own result,
// and neither counts as destroyed; the target keeps its content and stays the only name in the
// folder.
TEST(DeletionSequence, LinksAreRemovedWithoutTouchingSharedContent) {
    const TempFolder folder;
    const fs::path target = folder.file("target.txt", "target content");
    const fs::path link = folder.path() / "link.txt";
    fs::create_symlink(target, link);
    const fs::path hard = folder.path() / "hard.txt";
    fs::create_hard_link(target, hard);

    Engine engine;
    const FileOutcome viaLink = DeleteListedFile(engine, link);
    EXPECT_EQ(viaLink.rewrite, RewriteResult::SymbolicLink);
    EXPECT_TRUE(viaLink.deleted);
    EXPECT_FALSE(viaLink.Destroyed());
    // symlink_status looks at the link itself; exists on the link would follow it to the target,
    // which still exists.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));

    const FileOutcome viaHard = DeleteListedFile(engine, hard);
    EXPECT_EQ(viaHard.rewrite, RewriteResult::OtherLinks);
    EXPECT_TRUE(viaHard.deleted);
    EXPECT_FALSE(fs::exists(hard));

    EXPECT_EQ(ReadAll(target), "target content");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"target.txt"});
}

// A folder and a missing path both fail at the rename, so no rewrite is tried; each outcome then
// holds exactly two errors, the rename failure and an Archive step that finds no file.
TEST(DeletionSequence, WhatCannotBeRenamedIsLeftAlone) {
    const TempFolder folder;
    const fs::path dir = folder.folder("sub");
    folder.file("sub/inner.txt", "inner");

    struct Case {
        const char* label;
        fs::path path;
        ErrorNumber renameError;
    };
    const Case cases[] = {
        {"folder", dir, ErrorNumber::PathFileAccess},
        {"vanished", folder.path() / "gone.txt", ErrorNumber::FileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Engine engine;
        const FileOutcome outcome = DeleteListedFile(engine, c.path);
        EXPECT_FALSE(outcome.renamed);
        EXPECT_EQ(outcome.rewrite, RewriteResult::NotTried);
        EXPECT_FALSE(outcome.deleted);
        ASSERT_EQ(outcome.errors.size(), 2u);
        EXPECT_EQ(outcome.errors[0].step, Step::Rename);
        EXPECT_EQ(outcome.errors[0].number, c.renameError) << outcome.errors[0].description;
        EXPECT_EQ(outcome.errors[1].step, Step::Archive);
        EXPECT_EQ(outcome.errors[1].number, ErrorNumber::FileNotFound);
    }
    // The failed rename leaves the folder and its file untouched.
    EXPECT_EQ(ReadAll(dir / "inner.txt"), "inner");
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST(DeletionSequence, AFolderChangeTheDiskDidNotTakeIsReportedAndNotCountedDestroyed) {
    // Neither the old name nor the file may outlive a crash: a rename or a removal that
    // did not reach the disk may be undone by the next mount.
    struct Case {
        const char* label;
        int failingFlush;
        int failingRemoval;
        Step step;
        bool leftUnderNewName;
    };
    // Folder flushes are counted from 1, the first belonging to the rename and the second to the
    // delete, and a removal count of 1 fails the first removal, which leaves the file under its
    // scrambled name.
    const Case cases[] = {
        {"the rename's flush", 1, 0, Step::Rename, false},
        {"the removal", 0, 1, Step::Delete, true},
        {"the delete's flush", 2, 0, Step::Delete, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder folder;
        const fs::path path = folder.file("doc.txt", Marker(3000));
        auto layer = std::make_shared<FailingFolderLayer>();
        layer->failingFlush = c.failingFlush;
        layer->failingRemoval = c.failingRemoval;
        Engine engine;
        engine.SetFileLayer(layer);
        const FileOutcome outcome = DeleteListedFile(engine, path);

        // In every case the rename and overwrite succeed, so only the folder step fails: the file
        // is not deleted, and the single error's description is exactly the text the layer raised.
        EXPECT_TRUE(outcome.renamed);
        EXPECT_EQ(outcome.rewrite, RewriteResult::Overwritten) << outcome.message;
        EXPECT_FALSE(outcome.deleted);
        EXPECT_FALSE(outcome.Destroyed());
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_EQ(outcome.errors[0].step, c.step);
        EXPECT_EQ(outcome.errors[0].number, ErrorNumber::PathFileAccess);
        EXPECT_EQ(outcome.errors[0].description, layer->raised);
        // The listed name is gone in every case; whether the scrambled name still exists tells the
        // failed removal from the failed flushes.
        EXPECT_EQ(fs::exists(outcome.scrambled), c.leftUnderNewName);
        EXPECT_FALSE(fs::exists(path));

        // A summary built from this outcome counts nothing destroyed and lists the path under not
        // deleted, with the singular heading in the done message.
        RunSummary summary;
        summary.Add(outcome);
        EXPECT_EQ(summary.destroyed, 0u);
        EXPECT_EQ(summary.notDeleted, std::vector<fs::path>{path});
        EXPECT_NE(DoneMessage(summary).find("1 file could not be deleted:"), std::string::npos);
    }
}

// A name that is its own scrambled form: scrambling "a" again and again settles on one.
std::string NameThatScramblesToItself() {
    // At most 100 rounds; an empty result means no fixed point was reached, and the test that uses
    // it stops at its assertion.
    std::string name = "a";
    for (int i = 0; i < 100; ++i) {
        const std::string next = Scrambled(name);
        if (next == name)
            return name;
        name = next;
    }
    return {};
}

// Two ways the scrambled name can be taken: by an unlisted read-only file, which must keep its
// content, mode and name, and by the listed file itself, where a rename would change nothing.
// Either way another name is used and the file is still destroyed.
TEST(DeletionSequence, TakenScrambledNameGivesAFreshNameAndReplacesNothing) {
    const std::string itself = NameThatScramblesToItself();
    ASSERT_FALSE(itself.empty());
    struct Case {
        const char* label;
        std::string name;
        bool bystander;  // an unlisted file already has the scrambled name
    };
    const Case cases[] = {
        {"taken by another file", "b.txt", true},
        {"taken by the file itself", itself, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder folder;
        const fs::path listed = folder.file(c.name, Marker(3000));
        fs::path taken;
        if (c.bystander) {
            taken = folder.file(Scrambled(c.name), "bystander");
            fs::permissions(taken, fs::perms::owner_read);
        }
        Engine engine;
        const FileOutcome outcome = DeleteListedFile(engine, listed);

        EXPECT_TRUE(outcome.Destroyed()) << outcome.message;
        EXPECT_TRUE(outcome.errors.empty());
        // The stand-in name looks like a scrambled one: as long, of the same alphabet.
        const std::string used = outcome.scrambled.filename().string();
        EXPECT_NE(used, Scrambled(c.name));
        EXPECT_EQ(used.size(), Scrambled(c.name).size());
        // Only the characters 0-9 and A-F may appear in the name used instead.
        EXPECT_EQ(used.find_first_not_of("0123456789ABCDEF"), std::string::npos) << used;
        // symlink_status, so any entry left under the listed name counts, whatever kind it is.
        EXPECT_FALSE(fs::exists(fs::symlink_status(listed)));
        if (c.bystander) {
            EXPECT_EQ(ReadAll(taken), "bystander");
            EXPECT_EQ(fs::status(taken).permissions() & fs::perms::all, fs::perms::owner_read);
            EXPECT_EQ(Names(folder.path()), std::vector<std::string>{Scrambled(c.name)});
        } else {
            EXPECT_TRUE(Names(folder.path()).empty());
        }
    }
}

// Two destroyed files give "Done." alone; a symbolic link counts as deleted without being
// overwritten, and files never tried as not deleted. With a limit of 3 names, seven not-deleted
// files show the first three and "and 4 more." (7 - 3).
TEST(RunSummary, DoneMessageNamesWhatWasNotDestroyed) {
    const auto outcome = [](const std::string& path, bool deleted, RewriteResult rewrite) {
        FileOutcome o;
        o.listed = path;
        o.deleted = deleted;
        o.rewrite = rewrite;
        return o;
    };
    RunSummary clean;
    clean.Add(outcome("/a", true, RewriteResult::Overwritten));
    clean.Add(outcome("/e", true, RewriteResult::Empty));
    EXPECT_TRUE(clean.AllDestroyed());
    EXPECT_EQ(DoneMessage(clean), "Done.");

    RunSummary mixed = clean;
    mixed.Add(outcome("/link", true, RewriteResult::SymbolicLink));
    for (int i = 1; i <= 7; ++i)
        mixed.Add(outcome("/missing" + std::to_string(i), false, RewriteResult::NotTried));
    EXPECT_FALSE(mixed.AllDestroyed());
    EXPECT_EQ(mixed.destroyed, 2u);
    EXPECT_EQ(DoneMessage(mixed, 3),
              "Done.\n\n1 file was deleted without being overwritten:\n/link"
              "\n\n7 files could not be deleted:\n/missing1\n/missing2\n/missing3\nand 4 more.");
}

// A path listed twice is one file: the first pass destroys it, the second can only fail
// to find it, and the closing message must not name it as left behind.
TEST(RunSummary, CountsEachPathOnceWithTheBestOfItsPasses) {
    // Each path counts once, with its best pass whatever the order, and paths are compared after
    // resolving "//", "." and "..", so "/d//./a" and "/d/x/../a" are "/d/a"; files still counts
    // every pass, giving 3 for three passes.
    const auto outcome = [](const std::string& path, bool deleted, RewriteResult rewrite) {
        FileOutcome o;
        o.listed = path;
        o.deleted = deleted;
        o.rewrite = rewrite;
        return o;
    };
    const FileOutcome destroyed = outcome("/d/a", true, RewriteResult::Overwritten);
    const FileOutcome missing = outcome("/d/a", false, RewriteResult::NotTried);
    const FileOutcome unwritten = outcome("/d/a", true, RewriteResult::SymbolicLink);
    struct Case {
        const char* name;
        std::vector<FileOutcome> passes;
        std::size_t destroyed;
        std::vector<fs::path> unwritten;
        std::vector<fs::path> notDeleted;
    };
    const Case cases[] = {
        {"destroyed, then not found", {destroyed, missing}, 1, {}, {}},
        {"not found, then destroyed", {missing, destroyed}, 1, {}, {}},
        {"deleted unwritten, then not found", {unwritten, missing}, 0, {"/d/a"}, {}},
        {"not found, then deleted unwritten", {missing, unwritten}, 0, {"/d/a"}, {}},
        {"not found twice", {missing, missing}, 0, {}, {"/d/a"}},
        {"spelt differently: the same path",
         {destroyed, outcome("/d//./a", false, RewriteResult::NotTried),
          outcome("/d/x/../a", false, RewriteResult::NotTried)},
         1,
         {},
         {}},
        {"two paths stay two",
         {destroyed, outcome("/d/b", false, RewriteResult::NotTried), missing},
         1,
         {},
         {"/d/b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSummary summary;
        for (const FileOutcome& pass : c.passes)
            summary.Add(pass);
        EXPECT_EQ(summary.files, c.passes.size());
        EXPECT_EQ(summary.destroyed, c.destroyed);
        EXPECT_EQ(summary.unwritten, c.unwritten);
        EXPECT_EQ(summary.notDeleted, c.notDeleted);
        // deleted() is destroyed plus unwritten, so a not-deleted path adds nothing to it.
        EXPECT_EQ(summary.deleted(), c.destroyed + c.unwritten.size());
    }
}

// The stopped count takes destroyed and unwritten files alike: after one overwritten file and one
// link it says 2, while the locked outcome, which never set deleted, is listed as could not be
// deleted.
TEST(RunSummary, StoppedMessageCountsTheDeletedFiles) {
    RunSummary summary;
    EXPECT_EQ(StoppedMessage(summary), "Stopped. 0 files were deleted.");
    FileOutcome one;
    one.listed = "/a";
    one.deleted = true;
    one.rewrite = RewriteResult::Overwritten;
    summary.Add(one);
    EXPECT_EQ(StoppedMessage(summary), "Stopped. 1 file was deleted.");
    FileOutcome link = one;
    link.listed = "/link";
    link.rewrite = RewriteResult::SymbolicLink;
    summary.Add(link);
    FileOutcome locked;
    locked.listed = "/locked";
    summary.Add(locked);
    EXPECT_EQ(StoppedMessage(summary),
              "Stopped. 2 files were deleted.\n\n1 file was deleted without being overwritten:"
              "\n/link\n\n1 file could not be deleted:\n/locked");
}

// A front end in another language gives the closing message its own sentences: each
// takes its count (and names) once, and a name holding "%1" stays as it is.
TEST(RunSummary, ClosingMessageTakesItsSentencesFromTheTexts) {
    // Each sentence is a bracketed marker, so the expected text shows which one was chosen; %1
    // takes a count and %2 the file system names.
    ClosingTexts texts;
    texts.done = "[done]";
    texts.stoppedOne = "[stopped one %1]";
    texts.stoppedMany = "[stopped %1]";
    texts.unwrittenOne = "[unwritten one %1]";
    texts.unwrittenMany = "[unwritten %1]";
    texts.keptOne = "[kept one %1]";
    texts.keptMany = "[kept %1]";
    texts.notDeletedOne = "[not deleted one %1]";
    texts.notDeletedMany = "[not deleted %1]";
    texts.andMore = "[%1 more]";
    texts.notVerifiedOne = "[unverified one %1]";
    texts.notVerifiedMany = "[unverified %1]";
    texts.notVerifiedOneNamed = "[unverified one %1 on %2]";
    texts.notVerifiedManyNamed = "[unverified %1 on %2, %1]";
    texts.flashNote = "[flash]";

    // Counts chosen to pick singular or plural per group: one unwritten, two kept, three not
    // deleted, where a limit of 2 gives "[1 more]" (3 - 2). The stopped count is 6 = 3 destroyed +
    // 1 unwritten + 2 kept, and kept files show their reason in parentheses.
    RunSummary summary;
    summary.destroyed = 3;
    summary.unwritten = {"/u"};
    summary.keptElsewhere = {KeptFile{"/k1", "btrfs: copy-on-write", {}},
                             KeptFile{"/k2", "btrfs: copy-on-write", {}}};
    summary.notDeleted = {"/n1", "/n2", "/n3"};
    summary.notVerified = 2;
    summary.unverifiedFileSystems = {"tmpfs", "odd%1fs"};
    summary.onFlash = true;
    // notVerifiedManyNamed uses %1 twice and both places get the count 2, while the name "odd%1fs"
    // is inserted as it is, not read as a placeholder.
    const std::string groups =
        "\n\n[unwritten one 1]\n/u"
        "\n\n[kept 2]\n/k1 (btrfs: copy-on-write)\n/k2 (btrfs: copy-on-write)"
        "\n\n[not deleted 3]\n/n1\n/n2\n[1 more]"
        "\n\n[unverified 2 on tmpfs, odd%1fs, 2]"
        "\n\n[flash]";
    EXPECT_EQ(DoneMessage(summary, texts, 2), "[done]" + groups);
    EXPECT_EQ(StoppedMessage(summary, texts, 2), "[stopped 6]" + groups);

    // With single counts each group takes its One sentence; no file system names give the unnamed
    // form, and with onFlash unset there is no flash note.
    RunSummary one;
    one.unwritten = {"/u"};
    one.notDeleted = {"/n"};
    one.notVerified = 1;
    EXPECT_EQ(StoppedMessage(one, texts),
              "[stopped one 1]\n\n[unwritten one 1]\n/u\n\n[not deleted one 1]\n/n"
              "\n\n[unverified one 1]");
    // NotVerifiedNote takes the named form only when names are given.
    EXPECT_EQ(NotVerifiedNote(1, {"tmpfs"}, texts), "[unverified one 1 on tmpfs]");
    EXPECT_EQ(NotVerifiedNote(3, {}, texts), "[unverified 3]");
}

}  // namespace
}  // namespace crds
