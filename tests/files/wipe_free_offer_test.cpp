// What a deletion run offers when a file system kept old content elsewhere: the file
// systems found from the files' folders, each once, and a command that a shell runs as
// written, in a folder this user may actually write to; and no wipe where none reaches
// the old content (a journal, an overlay's lower layer), but where it stays instead.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/temp_folder.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/run_summary.h"
#include "files/wipe/wipe_free_offer.h"
#include "platform/file_system_place.h"
#include "platform/folder_access.h"
#include "platform/runtime_error.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Each case's expected text shows the rules: no places give an empty text. One place says "its"
// and more than one say "their". A place with an empty type is named by its mount point alone.
// Each command names the place's folder rather than its mount point. A folder of plain characters
// is left bare, one with blanks or shell characters is put in single quotes with a quote written
// as '\'', and one holding a control character is written as $'...' with \n, \' and \x1B escapes
// and a backslash doubled.
TEST(WipeFreeOffer, NamesEachFileSystemAndGivesACommandAShellReadsBack) {
    struct Case {
        const char* label;
        std::vector<WipeFreePlace> places;
        const char* text;
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"one",
         {{"/mnt/data", "btrfs", "/mnt/data"}},
         "The file system btrfs at /mnt/data kept the old content of these files elsewhere on "
         "the drive. Wiping its free space destroys it:\n"
         "crds-cli wipe-free /mnt/data"},
        {"three, one type unknown, folders needing quotes",
         {{"/", "btrfs", "/home/ann/My Files"},
          {"/srv", "", "/srv"},
          {"/media/it's", "zfs", "/media/it's"}},
         "The file systems btrfs at /, /srv and zfs at /media/it's kept the old content of "
         "these files elsewhere on the drive. Wiping their free space destroys it:\n"
         "crds-cli wipe-free '/home/ann/My Files'\n"
         "crds-cli wipe-free /srv\n"
         "crds-cli wipe-free '/media/it'\\''s'"},
        {"a folder with shell characters",
         {{"/x", "ext4", "/x/$HOME;rm *"}},
         "The file system ext4 at /x kept the old content of these files elsewhere on the "
         "drive. Wiping its free space destroys it:\n"
         "crds-cli wipe-free '/x/$HOME;rm *'"},
        {"names with a line break, an escape, a quote and a backslash",
         {{"/mnt/a\nb", "ext4", "/mnt/a\nb/it's\x1B[2J"}, {"/y", "xfs", "/y/a\\nb"}},
         "The file systems ext4 at /mnt/a\\nb and xfs at /y kept the old content of these "
         "files elsewhere on the drive. Wiping their free space destroys it:\n"
         "crds-cli wipe-free $'/mnt/a\\nb/it\\'s\\x1B[2J'\n"
         "crds-cli wipe-free $'/y/a\\\\nb'"},
    };
    // SCOPED_TRACE puts the case's label on any failed expectation inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(WipeFreeOfferText(c.places), c.text);
    }
}

// Two files in different folders of one file system give a single entry. The file under a folder
// that does not exist adds no entry of its own. The /proc file comes second, so entries follow the
// order in which file systems are first met.
TEST(WipeFreeOffer, FindsEachFileSystemOnceFromTheFilesFolders) {
    const TempFolder place;
    const fs::path a = place.path() / "a" / "gone1.txt";
    const fs::path b = place.path() / "b" / "gone2.txt";
    place.folder("a");
    place.folder("b");
    // The expected place is taken from the temporary folder itself, so the test holds on whatever
    // file system that folder lies.
    const platform::FileSystemPlace expected = platform::FileSystemOf(place.path());
    const auto places =
        WipeFreePlaces({a, b, place.path() / "vanished" / "gone3.txt", "/proc/self/gone4"});

    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].mountPoint, expected.mountPoint);
    EXPECT_EQ(places[0].fileSystem, expected.type);
    EXPECT_EQ(places[1].mountPoint, "/proc");
    EXPECT_EQ(places[1].fileSystem, "proc");
    // Root may write at the mount point, and is sent there.
    if (::geteuid() == 0) {
        EXPECT_EQ(places[0].folder, places[0].mountPoint);
    }
}

// The lookup runs in a child process, as the user "nobody" when the test runs as root. Where that
// user cannot create files at the mount point, the offered folder must be the files' own folder
// "mine".
TEST(WipeFreeOffer, AUserWhoCannotWriteAtTheMountPointIsSentToTheFilesFolder) {
    const TempFolder place;
    const fs::path folder = place.folder("mine");
    if (::geteuid() == 0)
        fs::permissions(folder, fs::perms::all);  // "nobody" may write there, as its owner would
    const platform::FileSystemPlace fileSystem = platform::FileSystemOf(folder);
    test::ChildLimits limits;
    limits.asNobody = ::geteuid() == 0;
    const auto text = test::RunInChildProcess(limits, [&] {
        // A writable mount point would make the fallback unobservable, so the child reports that
        // and the parent skips.
        if (platform::MayCreateIn(fileSystem.mountPoint))
            return std::string("writable mount point");
        const auto places = WipeFreePlaces({folder / "gone.txt"});
        // "none" stands for any count of places other than one, so a wrong count shows up as a
        // mismatch rather than a crash.
        return places.size() == 1 ? places[0].folder.string() : std::string("none");
    });
    // An empty result means the child gave back no text, and nothing below can be checked.
    ASSERT_TRUE(text.has_value());
    if (*text == "writable mount point")
        GTEST_SKIP() << "this user may write at " << fileSystem.mountPoint;
    EXPECT_EQ(*text, folder.string());
}

// Builds the outcome of a file that was deleted and streamed over, but whose placement verdict
// says the file system kept the old content elsewhere for the given reason. keptIn, when given, is
// where that content still lies.
FileOutcome KeptOutcome(const fs::path& listed, KeptBecause because, const char* fileSystem,
                        const fs::path& keptIn = {}) {
    FileOutcome outcome;
    outcome.listed = listed;
    outcome.deleted = true;
    outcome.rewrite = RewriteResult::Overwritten;
    outcome.method = OverwriteMethod::Streamed;
    outcome.placement = PlacementVerdict{OldContent::KeptElsewhere, because, fileSystem, keptIn};
    return outcome;
}

// Of the four kept contents, only the copy-on-write one can be reached by wiping free space. The
// overlay and journal files are listed instead, with the lower-layer path where it is known and a
// "may still hold it" line where it is not.
TEST(WipeFreeOffer, OffersNoWipeWhereTheOldContentIsOutOfItsReach) {
    const TempFolder place;
    // The copy-on-write file lies in the temporary folder, so its offered place is that folder's
    // mount point.
    const fs::path cow = place.folder("cow") / "moved.txt";
    RunSummary summary;
    summary.Add(KeptOutcome(cow, KeptBecause::CopyOnWrite, "btrfs"));
    summary.Add(KeptOutcome("/mnt/ovl/docs/plan.txt", KeptBecause::LowerLayer, "overlay",
                            "/media/lower/docs/plan.txt"));
    summary.Add(KeptOutcome("/mnt/ovl/docs/other.txt", KeptBecause::LowerLayer, "overlay"));
    summary.Add(KeptOutcome("/mnt/j/report.txt", KeptBecause::DataJournal, "ext4"));

    // Only the copy-on-write file's file system is offered a wipe.
    const auto places = KeptContentPlaces(summary);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].mountPoint, platform::FileSystemOf(place.path()).mountPoint);
    EXPECT_EQ(OutOfWipeReachText(summary),
              "No wipe of free space reaches the old content of these files:\n"
              "/mnt/ovl/docs/plan.txt: the overlay's lower layer still holds it as "
              "/media/lower/docs/plan.txt\n"
              "/mnt/ovl/docs/other.txt: a lower layer of the overlay may still hold it\n"
              "/mnt/j/report.txt: the journal of ext4 keeps copies until it reuses the space");
    // With a limit of 1, the first out-of-reach line is shown and the other two are counted: 3 - 1
    // gives "and 2 more.".
    EXPECT_EQ(OutOfWipeReachText(summary, 1),
              "No wipe of free space reaches the old content of these files:\n"
              "/mnt/ovl/docs/plan.txt: the overlay's lower layer still holds it as "
              "/media/lower/docs/plan.txt\nand 2 more.");

    // A summary whose only kept content is reachable gives no out-of-reach text at all.
    RunSummary reachable;
    reachable.Add(KeptOutcome(cow, KeptBecause::CopyOnWrite, "btrfs"));
    EXPECT_EQ(OutOfWipeReachText(reachable), "");
}

// The mount point found for a path must be a prefix of its canonical path and must map to itself.
// Its type must be non-empty, and a missing path must raise RuntimeError.
TEST(FileSystemPlace, TheMountPointHoldsThePathAndIsItsOwn) {
    const TempFolder place;
    const fs::path file = place.file("deep/er/file.txt", "x");
    const platform::FileSystemPlace ofFile = platform::FileSystemOf(file);
    const platform::FileSystemPlace ofFolder = platform::FileSystemOf(place.path());
    EXPECT_EQ(ofFile.mountPoint, ofFolder.mountPoint);
    // rfind with start 0 returns 0 only when the mount point text begins the canonical path.
    EXPECT_EQ(fs::canonical(file).string().rfind(ofFile.mountPoint.string(), 0), 0u);
    EXPECT_EQ(platform::FileSystemOf(ofFile.mountPoint).mountPoint, ofFile.mountPoint);
    EXPECT_FALSE(ofFile.type.empty());
    EXPECT_THROW(platform::FileSystemOf(place.path() / "missing"), RuntimeError);
}

}  // namespace
}  // namespace crds
