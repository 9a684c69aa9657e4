// The rewrite that needs no more room than the file has: where the container cannot be
// written (a disk full at its first or at a middle piece) or would not fit the memory
// budget, random bytes are streamed over the file's whole length through the engine's
// file layer; a sparse file has only its data overwritten, its holes left. Faults are
// injected in that layer; what reached the file is read back before the delete.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/forwarding_layer.h"
#include "common/temp_folder.h"
#include "common/test_content.h"
#include "engine/container_format.h"
#include "engine/engine.h"
#include "files/deletion/container_memory.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/rewrite_options.h"
#include "files/deletion/run_summary.h"
#include "platform/available_memory.h"
#include "platform/file_io.h"
#include "platform/placement_check.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::Incompressible;
using test::Marker;
using test::ReadAll;
using test::TempFolder;

// What one opening of the file for writing did.
struct Session {
    struct Write {
        std::uint64_t at;
        std::size_t count;
    };
    std::vector<Write> writes;
    std::string bytes;  // everything written, in order
    bool flushed = false;
    bool closedAfterFlush = false;
};

// Passes everything to the real files. The first session for writing (the container's)
// can run out of room after `containerRoom` bytes, as a full disk does; later sessions
// (the streamed overwrite) can fail at a flush or at their n-th write.
class ShortOfRoomLayer final : public test::ForwardingLayer {
public:
    std::optional<std::uint64_t> containerRoom;
    bool streamFlushFails = false;
    std::optional<std::size_t> streamWriteFails;  // index of the failing write
    std::function<void(const fs::path&)> beforeStream;
    std::vector<Session> sessions;
    int reads = 0;

    std::unique_ptr<OpenFile> OpenRead(const fs::path& path) override {
        ++reads;
        return ForwardingLayer::OpenRead(path);
    }
    std::unique_ptr<OpenFile> OpenWrite(const fs::path& path) override {
        const bool container = sessions.empty() && reads > 0;
        if (!container && beforeStream)
            beforeStream(path);
        sessions.emplace_back();
        return std::make_unique<File>(*this, sessions.size() - 1, container, real().OpenWrite(path),
                                      path);
    }
    // The deletion sequence opens the renamed file once: the container's reads and writes
    // and then the streamed overwrite all go through it. A session begins where the
    // stream does: after the container ran out of room, or at once when the content was
    // above the budget (nothing read).
    std::unique_ptr<OpenFile> OpenUpdate(const FolderHandle& folder,
                                         const fs::path& name) override {
        sessions.emplace_back();
        auto file = std::make_unique<File>(*this, sessions.size() - 1, false,
                                           real().OpenUpdate(folder, name), folder.PathOf(name));
        file->SetUpdate();
        return file;
    }

private:
    class File final : public test::ForwardingFile {
    public:
        File(ShortOfRoomLayer& layer, std::size_t session, bool container,
             std::unique_ptr<OpenFile> real, fs::path path)
            : ForwardingFile(std::move(real), std::move(path)),
              layer_(layer),
              session_(session),
              container_(container) {}
        ~File() override {
            if (update_)
                layer_.sessions[session_].closedAfterFlush = layer_.sessions[session_].flushed;
        }
        void SetUpdate() { update_ = true; }
        std::uint64_t Size() override {
            ++sizes_;
            if (update_ && containerFailed_ && !streaming_) {
                // The stream asks for the size before its first piece.
                streaming_ = true;
                container_ = false;
                layer_.sessions.emplace_back();
                session_ = layer_.sessions.size() - 1;
                if (layer_.beforeStream)
                    layer_.beforeStream(path());
            } else if (update_ && !decided_ && layer_.reads == 0 && sizes_ == 2 &&
                       layer_.beforeStream) {
                // Above the budget: the sequence asked once, the stream asks now.
                layer_.beforeStream(path());
            }
            return real().Size();
        }
        std::size_t Read(std::uint64_t at, std::uint8_t* data, std::size_t count) override {
            if (update_)
                ++layer_.reads;
            return real().Read(at, data, count);
        }
        void Write(std::uint64_t at, const std::uint8_t* data, std::size_t count) override {
            if (update_ && !decided_) {
                // The container reads the content first; the stream never reads.
                decided_ = true;
                container_ = layer_.reads > 0 && !streaming_;
                streaming_ = !container_;
            }
            try {
                WriteChecked(at, data, count);
            } catch (const RuntimeError&) {
                containerFailed_ = containerFailed_ || (update_ && container_);
                throw;
            }
        }
        void Flush() override {
            if (!container_ && layer_.streamFlushFails)
                throw RuntimeError(ErrorNumber::PathFileAccess,
                                   DescribeFileError("Device I/O error", path()));
            real().Flush();
            layer_.sessions[session_].flushed = true;
        }
        void Close() override {
            real().Close();
            layer_.sessions[session_].closedAfterFlush = layer_.sessions[session_].flushed;
        }

    private:
        void WriteChecked(std::uint64_t at, const std::uint8_t* data, std::size_t count) {
            Session& s = layer_.sessions[session_];
            if (container_ && layer_.containerRoom) {
                const std::uint64_t room =
                    *layer_.containerRoom -
                    std::min<std::uint64_t>(*layer_.containerRoom, s.bytes.size());
                if (count > room) {
                    Record(at, data, static_cast<std::size_t>(room));
                    throw RuntimeError(ErrorNumber::DiskFull,
                                       DescribeFileError("Disk full", path()));
                }
            }
            if (!container_ && layer_.streamWriteFails &&
                s.writes.size() == *layer_.streamWriteFails)
                throw RuntimeError(ErrorNumber::PathFileAccess,
                                   DescribeFileError("Device I/O error", path()));
            Record(at, data, count);
        }
        void Record(std::uint64_t at, const std::uint8_t* data, std::size_t count) {
            if (count == 0)
                return;
            Session& s = layer_.sessions[session_];
            s.writes.push_back({at, count});
            s.bytes.append(reinterpret_cast<const char*>(data), count);
            real().Write(at, data, count);
        }
        ShortOfRoomLayer& layer_;
        std::size_t session_;
        bool container_;
        bool update_ = false;
        bool decided_ = false;  // whether the first write was the container's is known
        bool streaming_ = false;
        bool containerFailed_ = false;
        int sizes_ = 0;
    };
};

// The sequence up to the rewrite, so that the file can be read before it goes; then
// the rest of it.
struct SteppedRun {
    FileOutcome outcome;
    std::string rewritten;  // the file's bytes after the rewrite
};

SteppedRun DeleteThroughSteps(Engine& engine, const fs::path& path, const RewriteOptions& options) {
    FileDeletion file(engine, path, options);
    file.ScrambleName();
    file.Rename();
    file.Rewrite();
    SteppedRun run;
    run.rewritten = ReadAll(file.outcome().scrambled);
    file.SetArchive();
    file.Delete();
    run.outcome = file.TakeOutcome();
    return run;
}

// The streamed session covered [0, length) in order, in pieces no larger than `chunk`,
// and was flushed before it was closed.
void ExpectWholeStream(const Session& stream, std::uint64_t length, std::size_t chunk) {
    std::uint64_t next = 0;
    for (const auto& w : stream.writes) {
        EXPECT_EQ(w.at, next);
        EXPECT_LE(w.count, chunk);
        next = w.at + w.count;
    }
    EXPECT_EQ(next, length);
    EXPECT_TRUE(stream.closedAfterFlush);
}

std::size_t CountOf(const std::string& haystack, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
        ++count;
    return count;
}

TEST(StreamedOverwrite, TakesOverWhenTheDiskIsFullForTheContainer) {
    struct Case {
        const char* label;
        std::string content;
        std::uint64_t room;  // bytes the container gets before the disk is full
    };
    const Case cases[] = {
        {"full at the container's first piece", Marker(300000), 0},
        {"full at a middle piece (compressible)", Marker(300000), kBannerSize + 5000},
        {"full at a middle piece (incompressible)", Incompressible(300000), 150000},
        {"full at the old end of file (incompressible)", Incompressible(300000), 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder folder;
        const fs::path path = folder.file("full.bin", c.content);
        auto layer = std::make_shared<ShortOfRoomLayer>();
        layer->containerRoom = c.room;
        Engine engine;
        engine.SetFileLayer(layer);
        RewriteOptions options;
        options.streamChunk = 64 * 1024;
        const SteppedRun run = DeleteThroughSteps(engine, path, options);

        EXPECT_EQ(run.outcome.rewrite, RewriteResult::Overwritten) << run.outcome.message;
        EXPECT_EQ(run.outcome.method, OverwriteMethod::Streamed);
        EXPECT_EQ(StatusNumber(run.outcome.status), 12);  // the container's failure stays on record
        EXPECT_NE(run.outcome.streamedBecause.find("Disk full"), std::string::npos)
            << run.outcome.streamedBecause;
        EXPECT_TRUE(run.outcome.deleted);
        EXPECT_TRUE(run.outcome.Destroyed());
        EXPECT_FALSE(fs::exists(path));

        ASSERT_EQ(layer->sessions.size(), 2u);
        EXPECT_EQ(layer->sessions[0].bytes.size(), c.room);
        ExpectWholeStream(layer->sessions[1], c.content.size(), options.streamChunk);
        // Every byte of the file was written over: its length is the old one, and not
        // one 16-byte stretch of the old content is left.
        ASSERT_EQ(run.rewritten.size(), c.content.size());
        EXPECT_EQ(run.rewritten, layer->sessions[1].bytes);
        std::size_t left = 0;
        for (std::size_t at = 0; at + 16 <= c.content.size(); at += 16)
            left += run.rewritten.compare(at, 16, c.content, at, 16) == 0 ? 1 : 0;
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(CountOf(run.rewritten, "PLAIN-CONTENT"), 0u);
    }
}

TEST(StreamedOverwrite, ASparseFileIsOverwrittenWhereItHoldsDataAndItsHolesStayHoles) {
    const TempFolder folder;
    const fs::path path = folder.path() / "disk.img";
    constexpr std::uint64_t kSize = std::uint64_t{16} << 20;
    constexpr std::size_t kPiece = 16384;
    const std::uint64_t offsets[] = {0, kSize / 2, kSize - kPiece};
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, kSize);
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        for (const std::uint64_t at : offsets) {
            out.seekp(static_cast<std::streamoff>(at));
            out << Marker(kPiece);
        }
    }
    const platform::FilePlacement before = platform::ReadPlacement(path, true);
    if (!before.Sparse())
        GTEST_SKIP() << "this file system keeps no holes";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const auto blocksBefore = st.st_blocks;

    // The whole file would fit the container's memory budget; it still is not one.
    Engine engine;
    RewriteOptions options;
    options.streamChunk = 4096;
    FileDeletion file(engine, path, options);
    file.ScrambleName();
    file.Rename();
    file.Rewrite();
    const fs::path scrambled = file.outcome().scrambled;
    ASSERT_EQ(::stat(scrambled.c_str(), &st), 0);
    EXPECT_EQ(st.st_blocks, blocksBefore) << "the rewrite gave the file blocks it did not have";
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), kSize);
    const platform::FilePlacement after = platform::ReadPlacement(scrambled, true);
    ASSERT_TRUE(after.dataRanges.has_value());
    ASSERT_EQ(after.dataRanges->size(), before.dataRanges->size());
    for (std::size_t i = 0; i < after.dataRanges->size(); ++i) {
        EXPECT_EQ((*after.dataRanges)[i].offset, (*before.dataRanges)[i].offset);
        EXPECT_EQ((*after.dataRanges)[i].length, (*before.dataRanges)[i].length);
    }
    const std::string rewritten = ReadAll(scrambled);
    EXPECT_EQ(CountOf(rewritten, "PLAIN-CONTENT"), 0u);
    for (const std::uint64_t at : offsets) {
        // Random bytes where the data was: no run of zeros as long as a hole's page.
        EXPECT_EQ(rewritten.substr(at, kPiece).find(std::string(64, '\0')), std::string::npos);
    }
    file.SetArchive();
    file.Delete();
    const FileOutcome outcome = file.TakeOutcome();
    EXPECT_EQ(outcome.method, OverwriteMethod::Streamed);
    EXPECT_NE(outcome.streamedBecause.find("sparse"), std::string::npos) << outcome.streamedBecause;
    EXPECT_TRUE(outcome.Destroyed()) << outcome.message;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(scrambled));
}

TEST(StreamedOverwrite, ContentAboveTheBudgetIsStreamedWithoutTryingTheContainer) {
    const TempFolder folder;
    const std::string content = Marker(50000);
    const fs::path path = folder.file("big.txt", content);
    auto layer = std::make_shared<ShortOfRoomLayer>();
    Engine engine;
    engine.SetFileLayer(layer);
    RewriteOptions options;
    options.containerBudget = 49999;
    options.streamChunk = 4096;
    const SteppedRun run = DeleteThroughSteps(engine, path, options);

    EXPECT_EQ(run.outcome.rewrite, RewriteResult::Overwritten) << run.outcome.message;
    EXPECT_EQ(run.outcome.method, OverwriteMethod::Streamed);
    EXPECT_EQ(run.outcome.status, CryptStatusCode::Success);
    EXPECT_FALSE(run.outcome.streamedBecause.empty());
    EXPECT_TRUE(run.outcome.Destroyed());
    // The content was never read into memory: one piece is all the memory it took.
    EXPECT_EQ(layer->reads, 0);
    ASSERT_EQ(layer->sessions.size(), 1u);
    ExpectWholeStream(layer->sessions[0], content.size(), options.streamChunk);
    EXPECT_EQ(layer->sessions[0].writes.size(), (content.size() + 4095) / 4096);
    EXPECT_NE(layer->sessions[0].bytes.substr(0, kBannerSize), kBannerText);
    EXPECT_EQ(run.rewritten.size(), content.size());
    EXPECT_EQ(CountOf(run.rewritten, "PLAIN-CONTENT"), 0u);

    // At the budget exactly, the container is still the way.
    const fs::path fits = folder.file("fits.txt", Marker(49999));
    auto second = std::make_shared<ShortOfRoomLayer>();
    engine.SetFileLayer(second);
    const SteppedRun container = DeleteThroughSteps(engine, fits, options);
    EXPECT_EQ(container.outcome.method, OverwriteMethod::Container);
    EXPECT_EQ(container.rewritten.substr(0, kBannerSize), kBannerText);
}

TEST(StreamedOverwrite, AFailedStreamIsReportedAndNeverCountedAsOverwritten) {
    struct Case {
        const char* label;
        std::function<void(ShortOfRoomLayer&, RewriteOptions&)> setUp;
        std::vector<std::string> said;  // parts of the outcome's message
    };
    const Case cases[] = {
        {"flush fails after a full disk",
         [](ShortOfRoomLayer& l, RewriteOptions&) {
             l.containerRoom = 0;
             l.streamFlushFails = true;
         },
         {"File error: Disk full: ", "overwriting in place then failed too: Device I/O error: "}},
        {"flush fails above the budget",
         [](ShortOfRoomLayer& l, RewriteOptions& o) {
             o.containerBudget = 1000;
             l.streamFlushFails = true;
         },
         {"Overwriting in place failed: Device I/O error: "}},
        {"a middle piece fails",
         [](ShortOfRoomLayer& l, RewriteOptions& o) {
             o.containerBudget = 1000;
             l.streamWriteFails = 3;
         },
         {"Overwriting in place failed: Device I/O error: "}},
        {"the file was cut short by someone else",
         [](ShortOfRoomLayer& l, RewriteOptions& o) {
             o.containerBudget = 1000;
             l.beforeStream = [](const fs::path& p) { fs::resize_file(p, 100); };
         },
         {"Overwriting in place failed: File changed while being overwritten: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder folder;
        const fs::path path = folder.file("faulty.txt", Marker(40000));
        auto layer = std::make_shared<ShortOfRoomLayer>();
        RewriteOptions options;
        options.streamChunk = 4096;
        c.setUp(*layer, options);
        Engine engine;
        engine.SetFileLayer(layer);
        const FileOutcome outcome = DeleteListedFile(engine, path, options);

        EXPECT_EQ(outcome.rewrite, RewriteResult::Failed);
        EXPECT_FALSE(outcome.Overwritten());
        EXPECT_FALSE(outcome.Destroyed());
        EXPECT_TRUE(outcome.deleted);
        for (const auto& part : c.said)
            EXPECT_NE(outcome.message.find(part), std::string::npos) << outcome.message;
        RunSummary summary;
        summary.Add(outcome);
        EXPECT_EQ(summary.unwritten, std::vector<fs::path>{path});
        EXPECT_EQ(summary.destroyed, 0u);
    }
}

TEST(StreamedOverwrite, StopsWhenTheHostCancels) {
    const TempFolder folder;
    const fs::path path = folder.file("cancelled.txt", Marker(40000));
    CryptControl control;
    Engine engine(control);
    int pumps = 0;
    control.pumpEvents = [&] {
        if (++pumps == 2)
            control.cancel = true;
    };
    RewriteOptions options;
    options.containerBudget = 1000;
    options.streamChunk = 4096;
    const FileOutcome outcome = DeleteListedFile(engine, path, options);
    EXPECT_EQ(outcome.rewrite, RewriteResult::Failed);
    EXPECT_NE(outcome.message.find("aborted by user"), std::string::npos) << outcome.message;
    EXPECT_EQ(pumps, 2);
}

TEST(StreamedOverwrite, MemoryBudgetIsTheSmallerOfTheLimitAndAQuarterOfWhatIsFree) {
    RewriteOptions options;
    options.containerBudget = 1000;
    struct Case {
        std::uint64_t size;
        std::optional<std::uint64_t> available;
        bool fits;
        std::uint64_t held = 0;  // by other files under way (delete -j)
    };
    const Case cases[] = {
        {1000, std::nullopt, true},
        {1001, std::nullopt, false},
        {1000, 4000, true},
        {1000, 3999, false},
        {250, 1000, true},
        {251, 1000, false},
        {500, 4000, true, 500},
        {501, 4000, false, 500},
        {1, 4000, false, 1000},
        {1, 4000, false, 5000},
        {1000, std::nullopt, true, 5000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainerFitsMemory(c.size, options, c.available, c.held), c.fits)
            << c.size << " of " << c.available.value_or(0) << ", " << c.held << " held";
    }
    EXPECT_EQ(RewriteOptions{}.containerBudget, std::uint64_t{256} << 20);
}

TEST(StreamedOverwrite, FilesUnderWayAtOnceTakeTheMemoryOneFileMayHoldOnlyOnce) {
    const std::optional<std::uint64_t> available = AvailableMemory();
    if (!available)
        GTEST_SKIP() << "the free memory is not known here";
    // Three fifths of the quarter each: one fits, two at once do not, with room to
    // spare for what the machine does meanwhile.
    const std::uint64_t size = *available / 4 / 5 * 3;
    RewriteOptions options;
    options.containerBudget = ~std::uint64_t{0};
    ContainerMemory memory;
    options.sharedMemory = &memory;
    {
        const ContainerRoom first(size, options);
        ASSERT_TRUE(first.Granted());
        const ContainerRoom second(size, options);
        EXPECT_FALSE(second.Granted());
        const ContainerRoom small(kContainerAlwaysTried, options);
        EXPECT_TRUE(small.Granted()) << "a small file always tries the container";
    }
    const ContainerRoom again(size, options);
    EXPECT_TRUE(again.Granted()) << "the room is given back when a file is done";
}

}  // namespace
}  // namespace crds
