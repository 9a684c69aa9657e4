// Where the new bytes went, judged from fixed extent maps as the platform reads them
// before a rewrite and after its flush; what a rewrite would do, foreseen from one map;
// and the words the confirmation and the run summary use for files whose old content
// stays on the drive.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/deletion/file_deletion.h"
#include "files/deletion/kept_content_warning.h"
#include "files/deletion/placement_verdict.h"
#include "files/deletion/run_summary.h"

namespace crds {
namespace {

using platform::Extent;
using platform::FilePlacement;
using platform::WriteHabit;

// The tables below place a file's first block at kDisk and any moved or added block at a multiple
// of it, so a moved block never lands inside a range the file held before.
constexpr std::uint64_t kDisk = 1u << 20;  // where the test files' blocks begin

// Builds a readable placement; the unreadable case is the default FilePlacement{}. An empty extent
// vector means the file system gave a map with no data extents, while std::nullopt means it gave
// no map at all. The cases judge these two differently.
FilePlacement Placement(const std::string& fileSystem, WriteHabit habit, std::uint64_t size,
                        std::optional<std::vector<Extent>> extents, bool noCow = false) {
    FilePlacement p;
    p.readable = true;
    p.fileSystem = fileSystem;
    p.habit = habit;
    p.size = size;
    p.extents = std::move(extents);
    p.noCopyOnWrite = noCow;
    return p;
}

// Only the lower-layer path is set, and the habit is left alone. The verdict carries that path
// back as keptIn.
FilePlacement Layers(FilePlacement p) {
    p.lowerEntry = "/lower/docs/plan.txt";
    return p;
}

// Mount and File are the two journal sources the tables cover, and each gets its own wording in
// the verdict.
FilePlacement Journal(FilePlacement p, platform::DataJournal journal) {
    p.dataJournal = journal;
    return p;
}

// Sets the ranges that actually hold data in a sparse file. An empty list means holes throughout,
// which is judged "overwritten" even with no extents. Leaving this unset with empty extents gives
// "not verified" instead.
FilePlacement Ranges(FilePlacement p, std::vector<platform::ByteRange> ranges) {
    p.dataRanges = std::move(ranges);
    return p;
}

// Turns a verdict into one short string so each case can be compared as text. The file system name
// is added to "not verified" only when it is non-empty, so an unreadable placement shows the bare
// words.
std::string Show(const PlacementVerdict& v) {
    switch (v.oldContent) {
        case OldContent::NotVerified:
            return "not verified" + (v.fileSystem.empty() ? "" : " (" + v.fileSystem + ")");
        case OldContent::Overwritten:
            return "overwritten";
        case OldContent::KeptElsewhere:
            return "kept: " + v.Describe();
    }
    // Reached only if oldContent holds a value outside the three cases the switch names.
    return "?";
}

// Extents are read as logical offset, disk position, length and flags, as the split-block case
// shows (logical 4096 at kDisk + 4096). The cases show the rule. Every old written range must sit
// at the same disk position after the flush, however it is split. Blocks added for growth do not
// matter. Old extents marked unwritten hold nothing and are skipped. On a file system that writes
// in place, a shortened tail still counts as overwritten.
TEST(PlacementVerdict, JudgesTheRewriteByTheOldExtents) {
    const auto ext4 = [](std::uint64_t size, std::vector<Extent> extents) {
        return Placement("ext4", WriteHabit::InPlace, size, std::move(extents));
    };
    const auto btrfs = [](std::uint64_t size, std::vector<Extent> extents, bool noCow = false) {
        return Placement("btrfs", WriteHabit::CopyOnWrite, size, std::move(extents), noCow);
    };
    // Flag aliases. On an old extent, shared, encoded, inline and unknown each give their own
    // "kept" reason whatever the new map shows. An unwritten flag on the new map where old data
    // sat counts as new blocks.
    const std::uint32_t shared = platform::kExtentShared;
    const std::uint32_t encoded = platform::kExtentEncoded;
    const std::uint32_t inlined = platform::kExtentInline;
    const std::uint32_t unknown = platform::kExtentUnknown;
    const std::uint32_t unwritten = platform::kExtentUnwritten;
    // A case pairs the placement read before the rewrite with the one read after its flush, plus
    // the expected Show text.
    struct Case {
        const char* label;
        FilePlacement before, after;
        std::string verdict;
    };
    // Example, "one block moved": before, bytes 4096 to 8192 lie at kDisk + 4096. After, they lie
    // at 5 * kDisk, so old bytes may survive and the verdict is "kept". A copy-on-write habit is
    // named ahead of any extent flag unless noCopyOnWrite is set. Without extents, the remote,
    // user-space and layered habits still give a reason, while the others are not verified.
    const Case cases[] = {
        {"same blocks", ext4(8000, {{0, kDisk, 8192, 0}}), ext4(8100, {{0, kDisk, 8192, 0}}),
         "overwritten"},
        {"same blocks, split otherwise", ext4(16384, {{0, kDisk, 16384, 0}}),
         ext4(16384, {{0, kDisk, 4096, 0}, {4096, kDisk + 4096, 12288, 0}}), "overwritten"},
        {"grown into new blocks", ext4(4096, {{0, kDisk, 4096, 0}}),
         ext4(4500, {{0, kDisk, 4096, 0}, {4096, 9 * kDisk, 4096, 0}}), "overwritten"},
        {"one block moved", ext4(12288, {{0, kDisk, 12288, 0}}),
         ext4(12288,
              {{0, kDisk, 4096, 0}, {4096, 5 * kDisk, 4096, 0}, {8192, kDisk + 8192, 4096, 0}}),
         "kept: ext4: written to new blocks"},
        {"a hole where old bytes were", ext4(8192, {{0, kDisk, 8192, 0}}),
         ext4(8192, {{0, kDisk, 4096, 0}}), "kept: ext4: written to new blocks"},
        {"old bytes now in an unwritten extent", ext4(8192, {{0, kDisk, 8192, 0}}),
         ext4(8192, {{0, kDisk, 8192, unwritten}}), "kept: ext4: written to new blocks"},
        {"unwritten old extents hold nothing",
         ext4(8192, {{0, kDisk, 4096, 0}, {4096, 7 * kDisk, 4096, unwritten}}),
         ext4(8192, {{0, kDisk, 4096, 0}, {4096, 8 * kDisk, 4096, 0}}), "overwritten"},
        {"tail cut off on a file system that writes in place", ext4(16384, {{0, kDisk, 16384, 0}}),
         ext4(4000, {{0, kDisk, 4096, 0}}), "overwritten"},
        {"shared blocks (a reflinked copy)",
         Placement("xfs", WriteHabit::InPlace, 4096, {{{0, kDisk, 4096, shared}}}),
         Placement("xfs", WriteHabit::InPlace, 4096, {{{0, 2 * kDisk, 4096, 0}}}),
         "kept: xfs: shared with another file or a snapshot"},
        {"compressed blocks", ext4(4096, {{0, kDisk, 4096, encoded}}),
         ext4(4096, {{0, kDisk, 4096, encoded}}), "kept: ext4: compressed or encoded"},
        {"inline content", ext4(60, {{0, kDisk, 60, inlined}}),
         ext4(200, {{0, kDisk, 200, inlined}}), "kept: ext4: stored inline with the metadata"},
        {"location unknown after the flush", ext4(4096, {{0, 0, 4096, unknown}}),
         ext4(4096, {{0, kDisk, 4096, 0}}), "kept: ext4: location unknown"},
        {"copy-on-write moves every block", btrfs(4096, {{0, kDisk, 4096, 0}}),
         btrfs(4200, {{0, 3 * kDisk, 8192, 0}}), "kept: btrfs: copy-on-write"},
        {"copy-on-write names its habit over the blocks' flags",
         btrfs(4096, {{0, kDisk, 4096, encoded}}), btrfs(4200, {{0, 3 * kDisk, 8192, 0}}),
         "kept: btrfs: copy-on-write"},
        {"nodatacow file rewritten in place", btrfs(8192, {{0, kDisk, 8192, 0}}, true),
         btrfs(8192, {{0, kDisk, 8192, 0}}, true), "overwritten"},
        {"nodatacow file with a snapshot's shared blocks",
         btrfs(8192, {{0, kDisk, 8192, shared}}, true),
         btrfs(8192, {{0, 4 * kDisk, 8192, 0}}, true),
         "kept: btrfs: shared with another file or a snapshot"},
        {"tail cut off on a log-structured file system",
         Placement("f2fs", WriteHabit::LogStructured, 16384, {{{0, kDisk, 16384, 0}}}),
         Placement("f2fs", WriteHabit::LogStructured, 4000, {{{0, kDisk, 4096, 0}}}),
         "kept: f2fs: log-structured"},
        {"overlay copied the file up",
         Placement("overlay", WriteHabit::Layered, 4096, {{{0, kDisk, 4096, 0}}}),
         Placement("overlay", WriteHabit::Layered, 4200, {{{0, 6 * kDisk, 8192, 0}}}),
         "kept: overlay: the lower layer keeps the old content"},
        {"overlay file only ever in the upper layer (its file system's habit)",
         Placement("overlay", WriteHabit::InPlace, 4096, {{{0, kDisk, 4096, 0}}}),
         Placement("overlay", WriteHabit::InPlace, 4200, {{{0, kDisk, 8192, 0}}}), "overwritten"},
        {"overlay file a lower layer holds, its copy overwritten in place",
         Layers(Placement("overlay", WriteHabit::Layered, 4096, {{{0, kDisk, 4096, 0}}})),
         Placement("overlay", WriteHabit::Layered, 4200, {{{0, kDisk, 8192, 0}}}),
         "kept: overlay: the lower layer keeps the old content"},
        {"data=journal: the same blocks, but the journal has copies",
         Journal(ext4(8192, {{0, kDisk, 8192, 0}}), platform::DataJournal::Mount),
         ext4(8192, {{0, kDisk, 8192, 0}}),
         "kept: ext4: data=journal: the journal keeps copies of the content"},
        {"a file that journals its data",
         Journal(ext4(8192, {{0, kDisk, 8192, 0}}), platform::DataJournal::File),
         ext4(8192, {{0, kDisk, 8192, 0}}),
         "kept: ext4: journalled data (chattr +j): the journal keeps copies of the content"},
        {"sparse file: its data overwritten in place, its holes left",
         Ranges(ext4(64 * kDisk, {{8 * kDisk, kDisk, 8192, 0}}), {{8 * kDisk, 8192}}),
         ext4(64 * kDisk, {{8 * kDisk, kDisk, 8192, 0}}), "overwritten"},
        {"holes throughout: nothing to overwrite", Ranges(ext4(64 * kDisk, {}), {}),
         ext4(64 * kDisk, {}), "overwritten"},
        {"no extents from the file system",
         Placement("tmpfs", WriteHabit::Unknown, 100, std::nullopt),
         Placement("tmpfs", WriteHabit::Unknown, 200, std::nullopt), "not verified (tmpfs)"},
        {"no extents after the rewrite", ext4(4096, {{0, kDisk, 4096, 0}}),
         Placement("ext4", WriteHabit::InPlace, 4096, std::nullopt), "not verified (ext4)"},
        {"network file system without extents",
         Placement("nfs4", WriteHabit::Remote, 100, std::nullopt),
         Placement("nfs4", WriteHabit::Remote, 200, std::nullopt),
         "kept: nfs4: network file system"},
        {"FUSE without extents", Placement("fuse.sshfs", WriteHabit::UserSpace, 100, std::nullopt),
         Placement("fuse.sshfs", WriteHabit::UserSpace, 200, std::nullopt),
         "kept: fuse.sshfs: FUSE file system"},
        {"overlay without extents", Placement("overlay", WriteHabit::Layered, 100, std::nullopt),
         Placement("overlay", WriteHabit::Layered, 200, std::nullopt),
         "kept: overlay: the lower layer keeps the old content"},
        {"content but no data extents", ext4(8192, {}), ext4(8192, {{0, kDisk, 8192, 0}}),
         "not verified (ext4)"},
        {"unreadable before", FilePlacement{}, ext4(4096, {{0, kDisk, 4096, 0}}),
         "not verified (ext4)"},
    };
    // SCOPED_TRACE names the failing case's label, since all cases share one assertion.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Show(JudgeRewrite(c.before, c.after)), c.verdict);
    }
}

// Judges from the current map alone. An extent of unknown location (writes not yet placed) counts
// as overwritten here, whereas in JudgeRewrite an unknown old location is "kept". A copy-on-write
// file system with no map is still named as copy-on-write.
TEST(PlacementVerdict, ForeseesWhatARewriteWouldDo) {
    struct Case {
        const char* label;
        FilePlacement now;
        std::string verdict;
    };
    // Each case holds one placement and the expected verdict. An unreadable placement has no file
    // system name, so it shows the bare "not verified".
    const Case cases[] = {
        {"plain blocks", Placement("xfs", WriteHabit::InPlace, 4096, {{{0, kDisk, 4096, 0}}}),
         "overwritten"},
        {"blocks not placed yet (pending writes)",
         Placement("ext4", WriteHabit::InPlace, 4096, {{{0, 0, 4096, platform::kExtentUnknown}}}),
         "overwritten"},
        {"shared blocks",
         Placement("xfs", WriteHabit::InPlace, 4096, {{{0, kDisk, 4096, platform::kExtentShared}}}),
         "kept: xfs: shared with another file or a snapshot"},
        {"copy-on-write, whatever the extents say",
         Placement("btrfs", WriteHabit::CopyOnWrite, 4096, {{{0, kDisk, 4096, 0}}}),
         "kept: btrfs: copy-on-write"},
        {"nodatacow",
         Placement("btrfs", WriteHabit::CopyOnWrite, 4096, {{{0, kDisk, 4096, 0}}}, true),
         "overwritten"},
        {"zfs without extents", Placement("zfs", WriteHabit::CopyOnWrite, 4096, std::nullopt),
         "kept: zfs: copy-on-write"},
        {"overlay", Placement("overlay", WriteHabit::Layered, 4096, {{{0, kDisk, 4096, 0}}}),
         "kept: overlay: the lower layer keeps the old content"},
        {"overlay file only in the upper layer",
         Placement("overlay", WriteHabit::InPlace, 4096, {{{0, kDisk, 4096, 0}}}), "overwritten"},
        {"data=journal",
         Journal(Placement("ext4", WriteHabit::InPlace, 4096, {{{0, kDisk, 4096, 0}}}),
                 platform::DataJournal::Mount),
         "kept: ext4: data=journal: the journal keeps copies of the content"},
        {"holes throughout",
         Ranges(Placement("ext4", WriteHabit::InPlace, 4096, std::vector<Extent>{}), {}),
         "overwritten"},
        {"no extents", Placement("tmpfs", WriteHabit::Unknown, 4096, std::nullopt),
         "not verified (tmpfs)"},
        {"unreadable", FilePlacement{}, "not verified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Show(ForeseeRewrite(c.now)), c.verdict);
    }
}

// The verdict carries the lower layer's path as keptIn, and WipeReaches tells whether wiping the
// file's blocks could reach the old content.
TEST(PlacementVerdict, NamesWhereTheLowerLayerKeepsTheFileAndWhatAWipeReaches) {
    const FilePlacement lower =
        Layers(Placement("overlay", WriteHabit::Layered, 4096, {{{0, kDisk, 4096, 0}}}));
    // The same placement serves as before and after. The layered habit alone decides, so identical
    // blocks still give "kept".
    const PlacementVerdict judged = JudgeRewrite(lower, lower);
    EXPECT_EQ(judged.keptIn, std::filesystem::path("/lower/docs/plan.txt"));
    EXPECT_FALSE(judged.WipeReaches());
    EXPECT_EQ(ForeseeRewrite(lower).keptIn, std::filesystem::path("/lower/docs/plan.txt"));

    const FilePlacement journal =
        Journal(Placement("ext4", WriteHabit::InPlace, 4096, {{{0, kDisk, 4096, 0}}}),
                platform::DataJournal::Mount);
    // The journal's copies lie outside the file's blocks, so a wipe does not reach them even when
    // the blocks stayed in place.
    EXPECT_FALSE(JudgeRewrite(journal, journal).WipeReaches());
    const FilePlacement cow =
        Placement("btrfs", WriteHabit::CopyOnWrite, 4096, {{{0, kDisk, 4096, 0}}});
    // The copy-on-write move leaves old blocks that a wipe can still reach. No other entry holds
    // the file, so keptIn stays empty.
    const PlacementVerdict moved = JudgeRewrite(
        cow, Placement("btrfs", WriteHabit::CopyOnWrite, 4096, {{{0, 2 * kDisk, 4096, 0}}}));
    EXPECT_TRUE(moved.WipeReaches());
    EXPECT_TRUE(moved.keptIn.empty());
}

// Builds a "kept" verdict directly, with its last member left empty, for the warning and summary
// tests.
PlacementVerdict Kept(const std::string& fileSystem, KeptBecause because) {
    return PlacementVerdict{OldContent::KeptElsewhere, because, fileSystem, {}};
}

// The rules as the cases show them. No kept files give an empty line. A total of 1 says "The
// file", and a count of 1 takes the singular. One reason of the copy-on-write, journal or remote
// kind takes the "is on a … file system (name)" form. Shared blocks, or mixed reasons, take the
// "cannot be overwritten in place" form. That form lists each distinct "fs: reason" once, joined
// by "; ", and cuts off with "..." after three.
TEST(KeptContentWarning, SaysHowManyAndWhy) {
    const PlacementVerdict cow = Kept("btrfs", KeptBecause::CopyOnWrite);
    const PlacementVerdict shared = Kept("xfs", KeptBecause::Shared);
    struct Case {
        std::vector<PlacementVerdict> kept;
        std::size_t total;
        std::string line;
    };
    // Example: {cow, shared, cow} over 5 files counts 3 files but lists two reasons, since the
    // second copy-on-write entry repeats the first.
    const Case cases[] = {
        {{}, 12, ""},
        {{cow, cow, cow},
         12,
         "3 of the 12 files are on a copy-on-write file system (btrfs): their old content will "
         "stay on the drive."},
        {{cow},
         12,
         "1 of the 12 files is on a copy-on-write file system (btrfs): its old content will stay "
         "on the drive."},
        {{cow},
         1,
         "The file is on a copy-on-write file system (btrfs): its old content will stay on the "
         "drive."},
        {{Kept("ext4", KeptBecause::DataJournal)},
         1,
         "The file is on a file system that keeps copies of file content in its journal (ext4): "
         "its old content will stay on the drive."},
        {{Kept("nfs4", KeptBecause::Remote)},
         2,
         "1 of the 2 files is on a network file system (nfs4): its old content will stay on the "
         "drive."},
        {{shared, shared},
         5,
         "2 of the 5 files cannot be overwritten in place (xfs: shared with another file or a "
         "snapshot): their old content will stay on the drive."},
        {{cow, shared, cow},
         5,
         "3 of the 5 files cannot be overwritten in place (btrfs: copy-on-write; xfs: shared "
         "with another file or a snapshot): their old content will stay on the drive."},
        {{cow, shared, Kept("f2fs", KeptBecause::LogStructured),
          Kept("zfs", KeptBecause::CopyOnWrite)},
         4,
         "4 of the 4 files cannot be overwritten in place (btrfs: copy-on-write; xfs: shared "
         "with another file or a snapshot; f2fs: log-structured; ...): their old content will "
         "stay on the drive."},
    };
    // The two-argument call uses the built-in English sentences.
    for (const Case& c : cases)
        EXPECT_EQ(KeptContentWarning(c.kept, c.total), c.line);
}

// A front end in another language gives the line its own sentences and kinds of file
// system; the reasons stay as PlacementVerdict describes them.
TEST(KeptContentWarning, TakesItsSentencesFromTheTexts) {
    // The cases show the placeholders: in the sentences, %1 is the count, %2 the total and %3 the
    // kind or reason list. In kindNamed, %1 is the kind text and %2 the file system name. An empty
    // name gives the kind text alone, and a "%1" inside a name is left as written, not substituted
    // again.
    KeptContentTexts texts;
    texts.theFileIsOn = "[the file on %1]";
    texts.oneOfIsOn = "[%1 of %2 on %3]";
    texts.manyOfAreOn = "[%1 of %2 all on %3]";
    texts.theFileCannot = "[the file cannot: %1]";
    texts.oneOfCannot = "[%1 of %2 cannot: %3]";
    texts.manyOfCannot = "[%1 of %2 all cannot: %3]";
    texts.copyOnWrite = "<cow>";
    texts.logStructured = "<log>";
    texts.dataJournal = "<journal>";
    texts.remote = "<remote>";
    texts.userSpace = "<fuse>";
    texts.kindNamed = "%2/%1";
    // Shared blocks have no text of their own, so their reason keeps PlacementVerdict's English
    // wording, as the expected lines show.
    const PlacementVerdict shared = Kept("xfs", KeptBecause::Shared);
    struct Case {
        std::vector<PlacementVerdict> kept;
        std::size_t total;
        std::string line;
    };
    const Case cases[] = {
        {{Kept("btrfs", KeptBecause::CopyOnWrite)}, 1, "[the file on btrfs/<cow>]"},
        {{Kept("f2fs", KeptBecause::LogStructured)}, 3, "[1 of 3 on f2fs/<log>]"},
        {{Kept("ext4", KeptBecause::DataJournal), Kept("ext4", KeptBecause::DataJournal)},
         3,
         "[2 of 3 all on ext4/<journal>]"},
        {{Kept("", KeptBecause::Remote)}, 1, "[the file on <remote>]"},
        {{Kept("%1fs", KeptBecause::UserSpace)}, 1, "[the file on %1fs/<fuse>]"},
        {{shared}, 1, "[the file cannot: xfs: shared with another file or a snapshot]"},
        {{shared}, 4, "[1 of 4 cannot: xfs: shared with another file or a snapshot]"},
        {{shared, Kept("btrfs", KeptBecause::CopyOnWrite)},
         4,
         "[2 of 4 all cannot: xfs: shared with another file or a snapshot; btrfs: "
         "copy-on-write]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeptContentWarning(c.kept, c.total, texts), c.line);
}

// Every outcome built here is marked deleted, so only rewrite, method, placement and the flash
// flag vary between entries.
FileOutcome Outcome(const std::string& path, RewriteResult rewrite, OverwriteMethod method,
                    PlacementVerdict placement, bool onFlash = false) {
    FileOutcome o;
    o.listed = path;
    o.deleted = true;
    o.rewrite = rewrite;
    o.method = method;
    o.placement = std::move(placement);
    o.onFlash = onFlash;
    return o;
}

// Of the six files, a, big, c and d count as destroyed. b was overwritten but its content was kept
// by copy-on-write, and the failed file was deleted without a rewrite.
TEST(RunSummary, NamesFilesWhoseOldContentStayedAndNotesTheRest) {
    // inPlace and unknown are built directly, without placement maps, since the summary reads only
    // the verdict.
    const PlacementVerdict inPlace{OldContent::Overwritten, KeptBecause::None, "ext4", {}};
    const PlacementVerdict unknown{OldContent::NotVerified, KeptBecause::None, "tmpfs", {}};
    RunSummary summary;
    summary.Add(
        Outcome("/ext4/a", RewriteResult::Overwritten, OverwriteMethod::Container, inPlace));
    summary.Add(
        Outcome("/ext4/big", RewriteResult::Overwritten, OverwriteMethod::Streamed, inPlace, true));
    summary.Add(Outcome("/btrfs/b", RewriteResult::Overwritten, OverwriteMethod::Container,
                        Kept("btrfs", KeptBecause::CopyOnWrite)));
    summary.Add(Outcome("/tmp/c", RewriteResult::Overwritten, OverwriteMethod::Container, unknown));
    summary.Add(
        Outcome("/tmp/d", RewriteResult::Overwritten, OverwriteMethod::Streamed, unknown, true));
    // A failed rewrite with a default verdict lands in the "deleted without being overwritten"
    // section.
    summary.Add(Outcome("/x/failed", RewriteResult::Failed, OverwriteMethod::None, {}));

    EXPECT_FALSE(summary.AllDestroyed());
    EXPECT_EQ(summary.destroyed, 4u);  // not verified counts as overwritten
    EXPECT_EQ(summary.notVerified, 2u);
    // Sections come in a fixed order: files not overwritten, then files kept elsewhere with their
    // reason, then the not-verified count naming tmpfs once for its two files, then the flash
    // note. The note appears because big and d were on flash.
    EXPECT_EQ(DoneMessage(summary),
              "Done.\n\n1 file was deleted without being overwritten:\n/x/failed"
              "\n\n1 file was overwritten, but the file system kept its old content elsewhere:"
              "\n/btrfs/b (btrfs: copy-on-write)"
              "\n\nNot verified for 2 files: their file system (tmpfs) does not tell where it "
              "writes.\n\n" +
                  std::string(kFlashNote));

    // The flash note alone changes no count and makes no failure.
    RunSummary flash;
    // Only the flash flag sets these apart from the plain in-place outcome.
    flash.Add(
        Outcome("/ssd/a", RewriteResult::Overwritten, OverwriteMethod::Container, inPlace, true));
    flash.Add(
        Outcome("/ssd/b", RewriteResult::Overwritten, OverwriteMethod::Container, inPlace, true));
    EXPECT_TRUE(flash.AllDestroyed());
    // With every file destroyed, the message is "Done." followed by the note, with no count
    // sections.
    EXPECT_EQ(DoneMessage(flash), "Done.\n\n" + std::string(kFlashNote));
}

}  // namespace
}  // namespace crds
