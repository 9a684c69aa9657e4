// What makes the rewrite destroy the old content: the written file is flushed before
// success is reported, an old tail beyond the new content is overwritten and flushed
// before the file is cut, and only the listed regular file itself is ever read or
// written (no symbolic link, folder, FIFO, socket or device; no blocking). Also the
// limits: files too large for the coder or for memory fail without writing.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>

#include "common/child_process.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "support/container_fixture.h"

namespace crds {
namespace {

// Limits for children that could block or exhaust memory. The ten-second timeout turns a hang into
// an empty outcome, asNobody drops privileges for the permission test, and addressSpace caps
// memory when given.
test::ChildLimits ChildWithin10s(bool asNobody,
                                 std::optional<std::uint64_t> addressSpace = std::nullopt) {
    test::ChildLimits limits;
    limits.asNobody = asNobody;
    limits.addressSpace = addressSpace;
    limits.timeout = std::chrono::seconds(10);
    return limits;
}

namespace fs = std::filesystem;
using test::Bytes;
using test::FileEvent;

// Old content that is easy to recognise anywhere.
const std::string kMarker = "OLD-CONTENT-MARKER-7f3a9c";

// Repeats the marker and cuts to the exact size, so any surviving old stretch holding a whole
// marker copy is found by Contains.
Bytes MarkedContent(std::size_t size) {
    Bytes bytes;
    while (bytes.size() < size)
        bytes.insert(bytes.end(), kMarker.begin(), kMarker.end());
    bytes.resize(size);
    return bytes;
}

// True when needle appears anywhere in haystack as a contiguous run of bytes.
bool Contains(const Bytes& haystack, const std::string& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

// The kinds of the events from the open for writing on.
std::vector<FileEvent::Kind> WriteSequence(const test::RecordingFileLayer& files) {
    // Events before the first OpenWrite, such as reading the source, are skipped. After it,
    // consecutive writes collapse into one Write, so the sequence does not depend on how many
    // chunks were written.
    std::vector<FileEvent::Kind> kinds;
    bool writing = false;
    for (const auto& event : files.events) {
        // Latches: once an OpenWrite has been seen, every later event counts.
        writing = writing || event.kind == FileEvent::OpenWrite;
        if (writing &&
            (kinds.empty() || event.kind != FileEvent::Write || kinds.back() != FileEvent::Write)) {
            kinds.push_back(event.kind);  // runs of writes count once
        }
    }
    return kinds;
}

// Each test gets a fresh folder and engine, and the engine's file access goes through the
// recording layer whose events the tests inspect.
class MendsTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    Engine engine;
    std::shared_ptr<test::RecordingFileLayer> files = std::make_shared<test::RecordingFileLayer>();

    // Installed before each test body runs, so every file operation of the engine during the test
    // is recorded.
    void SetUp() override { engine.SetFileLayer(files); }

    fs::path Write(const std::string& name, const Bytes& bytes) {
        const auto path = folder / name;
        test::WriteBytes(path, bytes);
        return path;
    }
    // Returns the outcome as text, status and message joined by '|', as the expected strings show;
    // "0|" is success with no message.
    std::string Crypt(const fs::path& source, const fs::path& destination) {
        return test::Outcome(engine.CryptFile(source, destination, kKeyA, kKeyB));
    }
    // Same source and destination crypt in place; called twice, it scrambles and then unscrambles,
    // which the tests below rely on.
    std::string Crypt(const fs::path& path) { return Crypt(path, path); }
};

// --- flush and tail --------------------------------------------------------------------

TEST_F(MendsTest, WrittenFileIsFlushedBeforeSuccess) {
    // A one-byte file grows into its container: no tail, one flush, then the close.
    const auto path = Write("one", {0x41});
    // The container is larger than one byte, so there is no old tail: no truncate, just one flush
    // before the close.
    ASSERT_EQ(Crypt(path), "0|");
    EXPECT_EQ(WriteSequence(*files), (std::vector{FileEvent::OpenWrite, FileEvent::Write,
                                                  FileEvent::Flush, FileEvent::Close}));
}

TEST_F(MendsTest, OldTailIsOverwrittenAndFlushedBeforeTheCut) {
    // 1 MiB of one repeated text compresses to a few hundred KiB: most of the old
    // extent lies beyond the container.
    const Bytes old = MarkedContent(1 << 20);
    const auto path = Write("marked.txt", old);
    ASSERT_EQ(Crypt(path), "0|");
    // The container's length; the old bytes from here up to 1 MiB form the tail that must be
    // overwritten.
    const std::uint64_t length = fs::file_size(path);
    ASSERT_LT(length, old.size());

    // The single Write run covers both the container and the overwritten tail, and the first flush
    // comes before the truncate. So the tail's new bytes are flushed before the file is cut at the
    // container's length.
    EXPECT_EQ(WriteSequence(*files),
              (std::vector{FileEvent::OpenWrite, FileEvent::Write, FileEvent::Flush,
                           FileEvent::Truncate, FileEvent::Flush, FileEvent::Close}));
    // Every old byte was overwritten, the tail with bytes that are not the old ones.
    std::map<std::uint64_t, std::uint64_t> covered;  // start -> end
    // Records each write's extent by offset and checks that writes at or past the new length carry
    // no marker text.
    for (const auto& event : files->events) {
        if (event.kind == FileEvent::Write) {
            covered[event.offset] = event.offset + event.bytes.size();
            if (event.offset >= length) {
                EXPECT_FALSE(Contains(event.bytes, kMarker)) << "at " << event.offset;
            }
        }
        if (event.kind == FileEvent::Truncate) {
            EXPECT_EQ(event.offset, length);
        }
    }
    // Walking the extents in offset order, each must start at or before the end reached so far.
    // Reaching 1 MiB means no old byte was skipped.
    std::uint64_t reached = 0;
    for (const auto& [start, end] : covered) {
        EXPECT_LE(start, reached) << "gap before " << start;
        reached = std::max(reached, end);
    }
    EXPECT_EQ(reached, old.size());

    // Unscrambling the container restores the original 1 MiB exactly.
    ASSERT_EQ(Crypt(path), "0|");
    EXPECT_EQ(test::ReadBytes(path), old);
}

// The second call unscrambles. Clearing the events first leaves only its own, and they include a
// truncate because one byte is shorter than the container.
TEST_F(MendsTest, UnscramblingOverwritesTheContainersTailToo) {
    // One byte comes back out of a container of a hundred or more.
    const auto path = Write("one", {0x42});
    ASSERT_EQ(Crypt(path), "0|");
    files->events.clear();
    ASSERT_EQ(Crypt(path), "0|");
    EXPECT_EQ(test::ReadBytes(path), Bytes{0x42});
    EXPECT_EQ(WriteSequence(*files),
              (std::vector{FileEvent::OpenWrite, FileEvent::Write, FileEvent::Flush,
                           FileEvent::Truncate, FileEvent::Flush, FileEvent::Close}));
}

// --- only the listed regular file ------------------------------------------------------

TEST_F(MendsTest, SymbolicLinkSourceIsRefusedAndItsTargetUntouched) {
    const Bytes content = MarkedContent(5000);
    const auto target = Write("target.txt", content);
    const auto link = folder / "link.txt";
    fs::create_symlink(target, link);
    // The link is refused as a source before anything is opened: no event reaches the layer, the
    // link stays a link and its target keeps its content.
    const CryptResult result = engine.CryptFile(link, link, kKeyA, kKeyB);
    EXPECT_EQ(result.output, link);
    EXPECT_EQ(test::Outcome(result), "12|File error: Not a regular file (symbolic link): " +
                                         link.string() + " (Error 12)");
    EXPECT_TRUE(files->events.empty()) << "nothing opened";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::ReadBytes(target), content);
}

TEST_F(MendsTest, SymbolicLinkDestinationIsNeverWrittenThrough) {
    const Bytes content = MarkedContent(5000);
    const auto target = Write("target.txt", content);
    const auto source = Write("source.txt", test::TextBytes(3000, 2));
    fs::create_symlink(target, folder / "to-target");
    // A dangling link: writing through it would create "nowhere", which the check below rules out.
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    for (const char* name : {"to-target", "dangling"}) {
        const auto link = folder / name;
        EXPECT_EQ(Crypt(source, link), "12|File error: Not a regular file (symbolic link): " +
                                           link.string() + " (Error 12)");
        EXPECT_TRUE(fs::is_symlink(link));
    }
    EXPECT_EQ(test::ReadBytes(target), content);
    EXPECT_FALSE(fs::exists(folder / "nowhere"));

    // Unscrambling into a link fails the same way, as an unscrambling error.
    ASSERT_EQ(Crypt(source), "0|");
    // source is now a container, so crypting it into the link is an unscramble and fails with 22
    // instead of 12.
    EXPECT_EQ(Crypt(source, folder / "to-target"),
              "22|File error: Not a regular file (symbolic link): " +
                  (folder / "to-target").string() + " (Error 22)");
    EXPECT_EQ(test::ReadBytes(target), content);
}

TEST_F(MendsTest, FifoIsRefusedAtOnceAsSourceAndAsDestination) {
    const auto fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto source = Write("source.txt", test::TextBytes(3000, 3));
    // In a child with a time limit, so a blocking open fails the test instead of
    // hanging it. No process ever opens the other end.
    const auto outcome = test::RunInChildProcess(ChildWithin10s(false), [&] {
        Engine child;
        std::string text;
        text += test::Outcome(child.CryptFile(fifo, fifo, kKeyA, kKeyB)) + "\n";
        text += test::Outcome(child.CryptFile(source, fifo, kKeyA, kKeyB)) + "\n";
        // DetectFormat returns 0 for the FIFO instead of blocking on a read.
        text += std::to_string(child.DetectFormat(fifo)) + "\n";
        // Both the read and the write opens of the real layer throw with the refusal text instead
        // of waiting for a peer.
        for (const bool write : {false, true}) {
            try {
                if (write)
                    RealFileLayer()->OpenWrite(fifo);
                else
                    RealFileLayer()->OpenRead(fifo);
                text += "opened\n";
            } catch (const std::exception& error) {
                text += std::string(error.what()) + "\n";
            }
        }
        return text;
    });
    // An empty outcome means the child timed out or failed, for instance because an open blocked.
    ASSERT_TRUE(outcome.has_value()) << "blocked or failed";
    const std::string refused = "Not a regular file (FIFO): " + fifo.string();
    EXPECT_EQ(*outcome, "12|File error: " + refused + " (Error 12)\n" + "12|File error: " +
                            refused + " (Error 12)\n0\n" + refused + "\n" + refused + "\n");
    // The refused attempt to write into the FIFO left the source unchanged.
    EXPECT_EQ(test::ReadBytes(source), test::TextBytes(3000, 3));
}

TEST_F(MendsTest, FoldersDevicesAndSocketsAreRefused) {
    fs::create_directory(folder / "dir");
    const auto socketPath = folder / "sock";
    // Binding a Unix socket leaves a socket file in the folder to test against.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zero-initialised address keeps a null after the copied path only if the path is shorter
    // than sun_path.
    ASSERT_LT(socketPath.string().size(), sizeof(address.sun_path));
    std::copy_n(socketPath.c_str(), socketPath.string().size(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    struct Case {
        fs::path path;
        const char* kind;
    };
    const Case cases[] = {
        {folder / "dir", "folder"}, {"/dev/null", "device"}, {socketPath, "socket"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Crypt(c.path), "12|File error: Not a regular file (" + std::string(c.kind) +
                                     "): " + c.path.string() + " (Error 12)");
    }
    // As a destination as well.
    const auto source = Write("source.txt", test::TextBytes(3000, 4));
    EXPECT_EQ(Crypt(source, folder / "dir"), "12|File error: Not a regular file (folder): " +
                                                 (folder / "dir").string() + " (Error 12)");
    ::close(sock);
}

TEST_F(MendsTest, PermissionDeniedIsReportedWithThePath) {
    // Root reads and writes everything: the checks run as "nobody" then.
    const auto area = folder / "area";
    fs::create_directory(area);
    const auto unreadable = area / "unreadable.txt";
    const auto readOnly = area / "readonly.txt";
    test::WriteBytes(unreadable, test::ToBytes("secret"));
    test::WriteBytes(readOnly, test::ToBytes("read only"));
    Engine scrambler;
    // A container, read-only below.
    ASSERT_EQ(test::Outcome(scrambler.CryptFile(readOnly, readOnly, kKeyA, kKeyB)), "0|");
    const Bytes container = test::ReadBytes(readOnly);
    // As root, the files are handed to uid 65534 and the child runs as nobody, since root would
    // pass every permission check.
    const bool root = ::geteuid() == 0;
    if (root) {
        for (const auto& path : {area, unreadable, readOnly})
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    fs::permissions(unreadable, fs::perms::none);
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::permissions(area, fs::perms::owner_read | fs::perms::owner_exec);  // no new files

    const auto outcome = test::RunInChildProcess(ChildWithin10s(root), [&] {
        Engine child;
        std::string text;
        text += test::Outcome(child.CryptFile(unreadable, unreadable, kKeyA, kKeyB)) + "\n";
        text += test::Outcome(child.CryptFile(readOnly, readOnly, kKeyA, kKeyB)) + "\n";
        // readOnly holds a container, so crypting it is an unscramble and its write failure
        // reports 22. Writing new.txt into the folder that allows no new entries also reports 22.
        text += test::Outcome(child.CryptFile(readOnly, area / "new.txt", kKeyA, kKeyB)) + "\n";
        return text;
    });
    // Permissions are restored before the first ASSERT, which returns early on failure, so the
    // temporary folder can still be removed.
    fs::permissions(area, fs::perms::owner_all);
    fs::permissions(unreadable, fs::perms::owner_all);
    fs::permissions(readOnly, fs::perms::owner_all);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, "12|File error: Permission denied: " + unreadable.string() +
                            " (Error 12)\n"
                            "22|File error: Permission denied: " +
                            readOnly.string() +
                            " (Error 22)\n"
                            "22|File error: Permission denied: " +
                            (area / "new.txt").string() + " (Error 22)\n");
    EXPECT_EQ(test::ReadBytes(unreadable), test::ToBytes("secret"));
    // The read-only container is unchanged, so nothing was written before the refusal.
    EXPECT_EQ(test::ReadBytes(readOnly), container);
}

// --- limits ----------------------------------------------------------------------------

TEST_F(MendsTest, FilesBeyondTheCodersLimitAreRefusedUnread) {
    // Sparse files: their size costs nothing on the disk.
    const auto plain = folder / "huge.bin";
    test::WriteBytes(plain, test::ToBytes("start"));
    // A sparse file one byte past kMaxContentSize: it is refused by size with status 12 and keeps
    // its size.
    fs::resize_file(plain, kMaxContentSize + 1);
    EXPECT_EQ(Crypt(plain), "12|File error: File too large: " + plain.string() + " (Error 12)");
    EXPECT_EQ(fs::file_size(plain), kMaxContentSize + 1);

    const auto container = folder / "huge.zid";
    // A file that starts with the banner is taken as a container, so its refusal is an
    // unscrambling error, 22.
    test::WriteBytes(container, Bytes(kBannerText.begin(), kBannerText.end()));
    fs::resize_file(container, std::uint64_t{0x7fffffff} + 67);
    EXPECT_EQ(Crypt(container),
              "22|File error: File too large: " + container.string() + " (Error 22)");
    // Neither file was opened for writing. The two reads are each file's banner, the only content
    // read before the size refusal.
    EXPECT_EQ(files->Count(FileEvent::OpenWrite), 0u);
    EXPECT_EQ(files->Count(FileEvent::Read), 2u) << "only the banners were read";
}

TEST_F(MendsTest, FileThatDoesNotFitInMemoryIsOutOfMemoryNotACrash) {
    if (test::BuiltWithSanitizers())
        GTEST_SKIP() << "an address-space limit breaks the sanitizer's own reservations";
    const auto path = folder / "big.bin";
    test::WriteBytes(path, test::ToBytes("start"));
    fs::resize_file(path, std::uint64_t{1} << 30);  // sparse: 1 GiB that the disk never holds
    // The child's address space is capped at 512 MiB, below the 1 GiB the content needs, so
    // allocation fails and must come back as status 12 "Out of memory".
    const auto outcome =
        test::RunInChildProcess(ChildWithin10s(false, std::uint64_t{512} << 20), [&] {
            Engine child;
            return test::Outcome(child.CryptFile(path, path, kKeyA, kKeyB));
        });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, "12|File error: Out of memory: " + path.string() + " (Error 12)");
    // The size is unchanged: the failure came before any write or cut.
    EXPECT_EQ(fs::file_size(path), std::uint64_t{1} << 30);
}

}  // namespace
}  // namespace crds
