// What the platform tells about a file before anything is written: the mount that holds
// it, whether its device is flash storage, its extents, whether the user may delete it,
// and the forecast that the command line's check and the window's question are built
// on. Nothing here may change a file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/temp_folder.h"
#include "files/deletion/deletion_forecast.h"
#include "files/support/tree_snapshot.h"
#include "platform/permission_check.h"
#include "platform/placement_check.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

TEST(MountTable, FindsTheMountThatHoldsAFolder) {
    // Each line has the shape of /proc/self/mountinfo: mount id, parent id, major:minor, mounted
    // root, mount point, mount options, optional tags, a lone "-", and then type, source and the
    // file system's own options. Spaces inside paths are written as \040. The last line has none
    // of these fields, and every case below must still be found.
    const std::string mountinfo =
        "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "30 22 0:41 / /home rw,relatime shared:2 - btrfs /dev/sda2 rw,subvol=/home\n"
        "31 30 0:52 / /home/me/my\\040disk rw - fuse.sshfs me@host:/srv rw\n"
        "40 22 7:0 / /mnt rw - ext4 /dev/loop0 rw\n"
        "41 40 7:1 / /mnt rw - xfs /dev/loop1 rw\n"
        "50 22 0:60 / /var/lib/x rw master:3 master:4 - overlay overlay rw,lowerdir=/a\n"
        "garbage line\n";
    struct Case {
        const char* folder;
        const char* mountPoint;
        const char* type;
        const char* source;
    };
    // The deepest mount point that contains the folder wins, matched by whole path components.
    // When two lines share a mount point, the one read later wins.
    const Case cases[] = {
        {"/", "/", "ext4", "/dev/vda"},
        {"/usr/lib", "/", "ext4", "/dev/vda"},
        {"/home", "/home", "btrfs", "/dev/sda2"},
        {"/home/me", "/home", "btrfs", "/dev/sda2"},
        {"/homework", "/", "ext4", "/dev/vda"},  // a name that merely begins alike
        {"/home/me/my disk/sub", "/home/me/my disk", "fuse.sshfs", "me@host:/srv"},
        {"/mnt/a", "/mnt", "xfs", "/dev/loop1"},  // the later mount is on top
        {"/var/lib/x/y", "/var/lib/x", "overlay", "overlay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto mount = platform::detail::FindMount(mountinfo, c.folder);
        ASSERT_TRUE(mount.has_value());
        EXPECT_EQ(mount->mountPoint, c.mountPoint);
        EXPECT_EQ(mount->type, c.type);
        EXPECT_EQ(mount->source, c.source);
    }
    // An empty table yields no mount, even for a path under "/".
    EXPECT_FALSE(platform::detail::FindMount("", "/a").has_value());

    // The folder mounted and the file system's own options come along as they stand.
    const auto home = platform::detail::FindMount(mountinfo, "/home/me");
    ASSERT_TRUE(home.has_value());
    EXPECT_EQ(home->root, "/");
    EXPECT_EQ(home->options, "rw,subvol=/home");
    // A bind mount: its root field has the \040 turned back into a space, and its options come
    // through unchanged.
    const auto bound = platform::detail::FindMount(
        "60 22 0:61 /sub\\040dir /b rw - ext4 /dev/vdb rw,data=journal\n", "/b/c");
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(bound->root, "/sub dir");
    EXPECT_EQ(bound->options, "rw,data=journal");
}

TEST(MountTable, ReadsOptionValuesAndAnOverlaysLayers) {
    using platform::detail::OptionValues;
    using List = std::vector<std::string>;
    struct Case {
        const char* options;
        const char* name;
        List values;
    };
    // Only whole option names match, so "metadata" is not "data". Values split on ':', and each
    // "lowerdir+=" appends one more value, while "datadir+=" belongs to another name. Escapes are
    // undone: \054 gives a comma, "\:" a literal colon, and \040 a space. The empty element
    // between "::" adds no value.
    const Case cases[] = {
        {"rw,nodelalloc,data=journal", "data", {"journal"}},
        {"rw,data=ordered", "data", {"ordered"}},
        {"rw,relatime", "data", {}},
        {"rw,metadata=x,data=writeback", "data", {"writeback"}},  // a longer name is another
        {"rw,lowerdir=/l1:/l2,upperdir=/u/up,workdir=/u/work", "lowerdir", {"/l1", "/l2"}},
        {"rw,lowerdir=/l1:/l2,upperdir=/u/up,workdir=/u/work", "upperdir", {"/u/up"}},
        {"rw,lowerdir+=/l1,lowerdir+=/l\\0542,datadir+=/d", "lowerdir", {"/l1", "/l,2"}},
        {"rw,lowerdir=/a\\:b:/my\\040layer::/data", "lowerdir", {"/a:b", "/my layer", "/data"}},
        {"rw,redirect_dir=on", "redirect_dir", {"on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + c.name);
        EXPECT_EQ(OptionValues(c.options, c.name), c.values);
    }
}

TEST(FlashStorage, IsReadFromTheDiskThatHoldsThePartition) {
    // A sysfs tree as the kernel lays it out: partitions are folders inside their disk's
    // folder, and /sys/dev/block names both by major:minor.
    const TempFolder sys;
    const auto write = [&](const fs::path& relative, const std::string& text) {
        fs::create_directories((sys.path() / relative).parent_path());
        std::ofstream(sys.path() / relative) << text;
    };
    // A disk's queue folder holds rotational, where 0 marks flash storage and 1 a spinning disk.
    write("devices/virtual/block/nvme0n1/queue/rotational", "0\n");
    write("devices/virtual/block/nvme0n1/nvme0n1p2/partition", "2\n");
    write("devices/virtual/block/sda/queue/rotational", "1\n");
    write("devices/virtual/block/sda/sda1/partition", "1\n");
    // A value that is neither 0 nor 1, so it cannot be read as an answer.
    write("devices/virtual/block/odd/queue/rotational", "yes\n");
    fs::create_directories(sys.path() / "dev/block");
    const auto link = [&](const char* name, const char* target) {
        // The links are relative, as the kernel makes them, so they resolve inside this tree and
        // not the real /sys.
        fs::create_directory_symlink(fs::path("../../devices/virtual/block") / target,
                                     sys.path() / "dev/block" / name);
    };
    link("259:0", "nvme0n1");
    link("259:2", "nvme0n1/nvme0n1p2");
    link("8:0", "sda");
    link("8:1", "sda/sda1");
    link("9:0", "odd");

    using platform::detail::NonRotational;
    EXPECT_EQ(NonRotational(259, 0, sys.path()), true);
    // A partition has no queue folder of its own, so the answer comes from the disk that holds it:
    // nvme0n1 reads 0, giving true.
    EXPECT_EQ(NonRotational(259, 2, sys.path()), true);
    EXPECT_EQ(NonRotational(8, 0, sys.path()), false);
    EXPECT_EQ(NonRotational(8, 1, sys.path()), false);
    // An unreadable rotational value gives no answer rather than a guess.
    EXPECT_EQ(NonRotational(9, 0, sys.path()), std::nullopt);
    // With no /dev/block entry for 1:1, there is no answer either.
    EXPECT_EQ(NonRotational(1, 1, sys.path()), std::nullopt);
}

TEST(ReadPlacement, LooksAtRegularFilesOnlyAndChangesNothing) {
    const TempFolder folder;
    const fs::path file = folder.file("data.bin", std::string(20000, 'x'));
    fs::create_symlink(file, folder.path() / "link");
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0644), 0);
    // Taken before any query and compared at the end to show the queries changed nothing.
    const test::TreeSnapshot before = test::SnapshotTree(folder.path());

    const platform::FilePlacement placement = platform::ReadPlacement(file, true);
    ASSERT_TRUE(placement.readable) << placement.failure;
    EXPECT_EQ(placement.size, 20000u);
    // extents is optional and only checked when the file system supplies it.
    if (placement.extents) {
        // Where the file system gives extents, they cover the content.
        std::uint64_t covered = 0;
        for (const auto& extent : *placement.extents)
            covered += extent.length;
        // GE, because extents may count whole blocks: on 4096-byte blocks, the 20000 bytes take
        // five blocks, or 20480 bytes.
        EXPECT_GE(covered, 20000u) << placement.fileSystem;
    }
    // A link, a FIFO and a missing path are all refused with a failure text, the link even though
    // its target is a regular file.
    for (const char* name : {"link", "fifo", "missing"}) {
        SCOPED_TRACE(name);
        const auto other = platform::ReadPlacement(folder.path() / name, false);
        EXPECT_FALSE(other.readable);
        EXPECT_FALSE(other.failure.empty());
    }
    EXPECT_EQ(test::SnapshotTree(folder.path()), before);
}

TEST(PermissionCheck, SaysWhatStandsInTheWay) {
    const TempFolder folder;
    folder.file("open/mine.txt", "mine");
    folder.file("locked/inside.txt", "locked");
    const auto result = test::RunUnprivileged(folder.path(), [&] {
        // Write is taken from the folder inside the child and restored to 0755 before returning,
        // so the tree can still be removed afterwards.
        fs::permissions(folder.path() / "locked", static_cast<fs::perms>(0555));
        std::string text = platform::WhyNotPermitted(folder.path() / "open/mine.txt") + "|" +
                           platform::WhyNotPermitted(folder.path() / "locked/inside.txt");
        fs::permissions(folder.path() / "locked", static_cast<fs::perms>(0755));
        return text;
    });
    ASSERT_TRUE(result.has_value());
    // An empty text means nothing stands in the way: mine.txt gives "", and the locked one gives
    // its reason after "|".
    EXPECT_EQ(*result, "|no write access to the folder");
}

TEST(PermissionCheck, StickyFolderProtectsOtherUsersFiles) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own a file that another user looks at";
    const TempFolder folder;
    const fs::path shared = folder.folder("shared");
    const fs::path theirs = folder.file("shared/theirs.txt", "root's");
    // Everyone may write to the folder, but the sticky bit keeps another user from deleting or
    // renaming root's file.
    fs::permissions(shared, static_cast<fs::perms>(01777));
    folder.folder("unused");  // what the unprivileged child is handed
    const auto result = test::RunUnprivileged(folder.path() / "unused",
                                              [&] { return platform::WhyNotPermitted(theirs); });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "the folder lets only a file's owner rename or delete it");
}

// A file of `size` bytes with `data` bytes of 'd' at each offset in `at`, holes between;
// false when this file system does not keep holes.
bool MakeSparse(const fs::path& file, std::uint64_t size, std::initializer_list<std::uint64_t> at,
                std::size_t data) {
    // The file is created empty and then lengthened with resize_file. On file systems that keep
    // holes, the added length is a hole, and only the writes below put data into it.
    std::ofstream(file, std::ios::binary).close();
    fs::resize_file(file, size);
    // in|out opens the file without truncating, so the length set by resize_file stays.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    const std::string bytes(data, 'd');
    for (const std::uint64_t offset : at) {
        out.seekp(static_cast<std::streamoff>(offset));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    out.close();
    const platform::FilePlacement placement = platform::ReadPlacement(file, true);
    // When the file system filled the holes in, Sparse is false, and callers skip.
    return placement.Sparse();
}

TEST(ReadPlacement, FindsTheStretchesOfASparseFileThatHoldData) {
    const TempFolder folder;
    const fs::path file = folder.path() / "image.raw";
    constexpr std::uint64_t kMiB = 1u << 20;
    // A 64 MiB file with 8192 bytes at 0 and 8192 bytes at 40 MiB: two data ranges with holes
    // around them.
    if (!MakeSparse(file, 64 * kMiB, {0, 40 * kMiB}, 8192))
        GTEST_SKIP() << "this file system keeps no holes";
    const platform::FilePlacement placement = platform::ReadPlacement(file, false);
    ASSERT_TRUE(placement.dataRanges.has_value());
    ASSERT_EQ(placement.dataRanges->size(), 2u);
    // The file system may count whole blocks or pages around the bytes written.
    EXPECT_EQ((*placement.dataRanges)[0].offset, 0u);
    EXPECT_GE((*placement.dataRanges)[0].length, 8192u);
    // With rounding, the second range may start before 40 MiB and end after 40 MiB + 8192, but it
    // must cover the bytes written.
    EXPECT_LE((*placement.dataRanges)[1].offset, 40 * kMiB);
    EXPECT_GE((*placement.dataRanges)[1].offset + (*placement.dataRanges)[1].length,
              40 * kMiB + 8192);
    EXPECT_TRUE(placement.Sparse());

    const fs::path full = folder.file("full.bin", std::string(20000, 'f'));
    // A file written in full has no holes, so it is not sparse.
    EXPECT_FALSE(platform::ReadPlacement(full, false).Sparse());
    const fs::path holes = folder.path() / "holes.bin";
    std::ofstream(holes).close();
    // A file that was only lengthened holds no data: dataRanges is present but empty, and the file
    // still counts as sparse.
    fs::resize_file(holes, 4 * kMiB);
    const platform::FilePlacement empty = platform::ReadPlacement(holes, false);
    ASSERT_TRUE(empty.dataRanges.has_value());
    EXPECT_TRUE(empty.dataRanges->empty());
    EXPECT_TRUE(empty.Sparse());
}

TEST(DeletionForecast, ASparseFileIsOverwrittenWhereItHoldsDataOnly) {
    const TempFolder folder;
    const fs::path file = folder.path() / "store.db";
    // A 16 MiB file with 4096 bytes at 0, at 8 MiB and at 16 MiB − 4096. The last write ends
    // exactly at the file's size, so the length stays 16 MiB, and the forecast counts three data
    // ranges.
    if (!MakeSparse(file, 16u << 20, {0, 8u << 20, (16u << 20) - 4096}, 4096))
        GTEST_SKIP() << "this file system keeps no holes";
    const DeletionForecast forecast = ForecastDeletion(file);
    EXPECT_EQ(forecast.kind, ForecastKind::Sparse);
    EXPECT_EQ(forecast.Describe(), "sparse: overwrite its 3 data ranges in place");
    EXPECT_TRUE(forecast.CanDestroy());
    const fs::path holes = folder.path() / "holes.bin";
    std::ofstream(holes).close();
    fs::resize_file(holes, 1u << 20);
    // Taken once both files exist, so the forecasts that follow must leave the tree exactly as it
    // is.
    const test::TreeSnapshot before = test::SnapshotTree(folder.path());
    EXPECT_EQ(ForecastDeletion(holes).Describe(), "sparse: holes only, nothing to overwrite");
    EXPECT_EQ(ForecastDeletion(file).kind, ForecastKind::Sparse);
    EXPECT_EQ(test::SnapshotTree(folder.path()), before);
}

TEST(DeletionForecast, TellsWhatADeletionWouldDoWithoutDoingIt) {
    const TempFolder folder;
    const fs::path plain = folder.file("plain.txt", std::string(5000, 'p'));
    const fs::path empty = folder.file("empty.txt", "");
    const fs::path big = folder.file("big.bin", std::string(9000, 'b'));
    const fs::path target = folder.file("target.txt", "target");
    fs::create_symlink(target, folder.path() / "link");
    // The extra hard link gives linked.txt two names, which makes it OtherLinks.
    fs::create_hard_link(folder.file("linked.txt", "shared"), folder.path() / "other-name.txt");
    folder.folder("sub");
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0644), 0);
    const test::TreeSnapshot before = test::SnapshotTree(folder.path());

    RewriteOptions options;
    // 8000 lies between plain.txt's 5000 bytes and big.bin's 9000, so the first is overwritten in
    // place and the second streamed.
    options.containerBudget = 8000;
    struct Case {
        const char* name;
        ForecastKind kind;
        const char* said;  // the start of Describe()
    };
    const Case cases[] = {
        {"plain.txt", ForecastKind::InPlace, "overwrite in place"},
        {"empty.txt", ForecastKind::Empty, "empty: nothing to overwrite"},
        {"big.bin", ForecastKind::Streamed, "stream in place (too large to be held in memory)"},
        {"link", ForecastKind::SymbolicLink, "symbolic link: the link would be removed"},
        {"linked.txt", ForecastKind::OtherLinks, "other hard links: this name would be removed"},
        {"sub", ForecastKind::NotAFile, "a folder: left alone"},
        {"fifo", ForecastKind::NotAFile, "not a regular file: it would be removed without"},
        {"missing", ForecastKind::NotFound, "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeletionForecast forecast = ForecastDeletion(folder.path() / c.name, options);
        EXPECT_EQ(forecast.kind, c.kind);
        // rfind with position 0 finds a match only at the start, so it checks that Describe begins
        // with the expected text and leaves the rest free.
        EXPECT_EQ(forecast.Describe().rfind(c.said, 0), 0u) << forecast.Describe();
        // Only InPlace, Streamed and Empty report that the content can be destroyed; links,
        // folders, FIFOs and missing paths do not.
        EXPECT_EQ(forecast.CanDestroy(), c.kind == ForecastKind::InPlace ||
                                             c.kind == ForecastKind::Streamed ||
                                             c.kind == ForecastKind::Empty);
    }
    EXPECT_EQ(test::SnapshotTree(folder.path()), before);
}

}  // namespace
}  // namespace crds
