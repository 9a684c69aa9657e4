// Scrambling on two threads: the container is byte for byte the single-threaded one,
// around every piece and checkpoint boundary and for every form of the HE3 block;
// progress and cancelling keep their meaning; and a fault in the middle of any stage
// (reading, counting, packing, enciphering, writing) leaves the file as it was, with
// a status that says why.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/he3.h"
#include "engine/keys.h"
#include "engine/recovery_copy.h"
#include "platform/folder_handle.h"
#include "support/container_fixture.h"
#include "support/fault_file_layer.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::FaultFileLayer;

constexpr OverlapSettings kSingle{OverlapSettings::kNever, OverlapSettings::kDefaultPiece};

OverlapSettings Overlapped(std::size_t piece) {
    return OverlapSettings{0, piece};
}

// The container of "AB" from "note.TXT" under the built-in keys with the check block
// of test::FixedSource(0.0), as pinned for the single-threaded path.
constexpr const char* kPinnedContainer =
    "436f6d706c6574656c792052656d6f766520446f63756d656e74732046726f6d2053746f72616765202d2073"
    "6372616d626c65642066696c652076310d0a1a472b96ad32897c454570aa69b9ac2d38739d4a17e672ef89a1"
    "d100474ae5d5e2a704bc7b0af4285d32815233de061d27425b03736db293";

std::string Hex(const Bytes& bytes) {
    std::string text;
    char buffer[4];
    for (const auto b : bytes) {
        std::snprintf(buffer, sizeof(buffer), "%02x", b);
        text += buffer;
    }
    return text;
}

enum class Kind { Random, Text, OneValue, TwoValues };

const char* Name(Kind kind) {
    switch (kind) {
        case Kind::Random:
            return "random";
        case Kind::Text:
            return "text";
        case Kind::OneValue:
            return "one value";
        case Kind::TwoValues:
            return "two values";
    }
    return "?";
}

Bytes Content(Kind kind, std::size_t size, std::uint64_t seed) {
    switch (kind) {
        case Kind::Random:
            return test::RandomBytes(size, seed);  // coded form, a little longer
        case Kind::Text:
            return test::TextBytes(size, seed);  // coded form, shorter: an old tail
        case Kind::OneValue:
            return Bytes(size, 0x5a);  // stored form, enciphered in place
        case Kind::TwoValues: {
            Bytes bytes(size, 'a');
            bytes[size / 2] = 'b';  // coded form of one bit a byte
            return bytes;
        }
    }
    return {};
}

class OverlapTest : public ::testing::Test {
protected:
    test::TempFolder folder;

    // Scrambles `content` as `name` with a fixed check block and returns the outcome;
    // the container is at `into` (in place when it is empty).
    std::string Scramble(const Bytes& content, const OverlapSettings& settings,
                         const std::string& name = "file.txt", const std::string& into = "") {
        const auto path = folder / name;
        test::WriteBytes(path, content);
        Engine engine;
        engine.SetFileLayer(noFlush_);
        engine.SetRandomSource(test::FixedSource(0.25));
        engine.SetOverlap(settings);
        return test::Outcome(
            engine.CryptFile(path, into.empty() ? path : folder / into, kKeyA, kKeyB));
    }

    // The single-threaded container of `content`, then the overlapped one.
    void ExpectSameBytes(const Bytes& content, std::size_t piece) {
        ASSERT_EQ(Scramble(content, kSingle), "0|");
        const Bytes expected = test::ReadBytes(folder / "file.txt");
        ASSERT_EQ(Scramble(content, Overlapped(piece)), "0|");
        EXPECT_TRUE(test::ReadBytes(folder / "file.txt") == expected) << "in place";
        ASSERT_EQ(Scramble(content, Overlapped(piece), "file.txt", "out.txt"), "0|");
        EXPECT_TRUE(test::ReadBytes(folder / "out.txt") == expected) << "separate destination";
        EXPECT_TRUE(test::ReadBytes(folder / "file.txt") == content) << "source left alone";
    }

private:
    std::shared_ptr<FaultFileLayer> noFlush_ = [] {
        auto layer = std::make_shared<FaultFileLayer>();
        layer->skipFlushes = true;
        return layer;
    }();
};

// --- the same bytes -------------------------------------------------------------------

TEST_F(OverlapTest, PinnedContainerComesOutTheSame) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
        SCOPED_TRACE(piece);
        const auto path = folder / "note.TXT";
        test::WriteBytes(path, test::ToBytes("AB"));
        Engine engine;
        engine.SetRandomSource(test::FixedSource(0.0));
        engine.SetOverlap(Overlapped(piece));
        const CryptResult result = engine.CryptFile(path, path, kKeyA, kKeyB);
        ASSERT_EQ(result.output, path);
        ASSERT_EQ(test::Outcome(result), "0|");
        EXPECT_EQ(Hex(test::ReadBytes(path)), kPinnedContainer);
        // And back: the container reads as ever.
        ASSERT_EQ(test::Outcome(engine.CryptFile(path, path, kKeyA, kKeyB)), "0|");
        EXPECT_EQ(test::ReadBytes(path), test::ToBytes("AB"));
    }
}

TEST_F(OverlapTest, SameBytesAroundEveryPieceAndCheckpointBoundary) {
    // Pieces of 4096 bytes; the counting checks in every 1000 bytes, the cipher every
    // 5000 bytes of the block.
    const std::size_t boundaries[] = {1000, 4096, 5000, 8192, 10000, 12288, 15000};
    std::vector<std::size_t> sizes = {1, 2, 3, 7, 8, 9};
    for (const std::size_t boundary : boundaries) {
        for (std::size_t size = boundary - 2; size <= boundary + 2; ++size)
            sizes.push_back(size);
    }
    // The content's size around each boundary (a stored block is 4 bytes longer).
    for (const Kind kind : {Kind::Random, Kind::Text, Kind::OneValue}) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::string(Name(kind)) + ", " + std::to_string(size) + " bytes");
            ExpectSameBytes(Content(kind, size, size), 4096);
        }
    }
    // The block's size around each boundary: two values take one bit a byte behind a
    // head of 16 bytes.
    for (const std::size_t boundary : boundaries) {
        for (std::size_t block = boundary - 2; block <= boundary + 2; ++block) {
            const std::size_t size = 8 * (block - 16);
            SCOPED_TRACE("block of " + std::to_string(block) + " bytes");
            ExpectSameBytes(Content(Kind::TwoValues, size, 0), 4096);
            Bytes he3 = Content(Kind::TwoValues, size, 0);
            CryptControl control;
            HuffmanEncode(he3, static_cast<std::int32_t>(he3.size()), control);
            EXPECT_EQ(he3.size(), block);
        }
    }
}

TEST_F(OverlapTest, SameBytesForRandomSizesAndPieces) {
    std::mt19937_64 random(0x0e71a9);
    for (int i = 0; i < 24; ++i) {
        const Kind kind = static_cast<Kind>(random() % 4);
        const std::size_t size = 2 + random() % 300000;
        // 1 B .. 128 KiB, but no more than 2000 pieces: each is a read of its own.
        const std::size_t piece = std::max(std::size_t{1} << (random() % 18), size / 2000);
        SCOPED_TRACE(std::string(Name(kind)) + ", " + std::to_string(size) + " bytes, pieces of " +
                     std::to_string(piece));
        ExpectSameBytes(Content(kind, size, static_cast<std::uint64_t>(i)), piece);
    }
}

TEST_F(OverlapTest, BigFileRoundTripsAtTheDefaultSettings) {
    const Bytes content = test::TextBytes(5 << 20, 3);
    const auto path = folder / "big.txt";
    test::WriteBytes(path, content);
    Engine engine;
    ASSERT_GE(content.size(), engine.Overlap().threshold);
    ASSERT_EQ(test::Outcome(engine.CryptFile(path, path, kKeyA, kKeyB)), "0|");
    EXPECT_LT(fs::file_size(path), content.size()) << "the old tail was cut";
    ASSERT_EQ(test::Outcome(engine.CryptFile(path, path, kKeyA, kKeyB)), "0|");
    EXPECT_TRUE(test::ReadBytes(path) == content);
}

// --- through one open file, as the deletion run rewrites -------------------------------

// Scrambles `content` through ScrambleOpenFile, the file opened once in its folder;
// returns the outcome, the file's bytes in `after`.
std::string ScrambleOpen(const test::TempFolder& folder, const Bytes& content,
                         const OverlapSettings& settings, Bytes& after,
                         const std::function<void(CryptControl&, FaultFileLayer&)>& arm = {}) {
    const auto path = folder / "open.txt";
    test::WriteBytes(path, content);
    auto files = std::make_shared<FaultFileLayer>();
    CryptControl control;
    Engine engine(control);
    engine.SetFileLayer(files);
    engine.SetRandomSource(test::FixedSource(0.75));
    engine.SetOverlap(settings);
    if (arm)
        arm(control, *files);
    CryptResult result;
    {
        const auto file = files->OpenUpdate(*FolderHandle::Open(folder.path()), "open.txt");
        result = engine.ScrambleOpenFile(*file, path, kKeyA, kKeyB);
        file->Close();
    }
    after = test::ReadBytes(path);
    return test::Outcome(result);
}

TEST_F(OverlapTest, OneOpenFileGivesTheSameBytes) {
    for (const Kind kind : {Kind::Random, Kind::Text, Kind::OneValue, Kind::TwoValues}) {
        for (const std::size_t size : {std::size_t{4999}, std::size_t{300001}}) {
            SCOPED_TRACE(std::string(Name(kind)) + ", " + std::to_string(size) + " bytes");
            const Bytes content = Content(kind, size, 2);
            Bytes single, overlapped;
            ASSERT_EQ(ScrambleOpen(folder, content, kSingle, single), "0|");
            ASSERT_EQ(ScrambleOpen(folder, content, Overlapped(8192), overlapped), "0|");
            EXPECT_TRUE(overlapped == single);
        }
    }
}

TEST_F(OverlapTest, OneOpenFileIsPutBackAfterACancelOrAFault) {
    const Bytes content = Content(Kind::Text, 600000, 3);
    Bytes after;
    // Cancelled half way through the cipher pass, once the data is being written: the
    // writer runs behind the cipher on its own thread, so it is given the time to write
    // its first pieces however busy the machine is.
    EXPECT_EQ(ScrambleOpen(folder, content, Overlapped(16384), after,
                           [](CryptControl& control, FaultFileLayer& files) {
                               control.pumpEvents = [&control, &files] {
                                   if (control.progress < 50)
                                       return;
                                   for (int i = 0; i < 12000; ++i) {
                                       if (files.Count(FaultFileLayer::kWrite) >= 2)
                                           break;
                                       std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                   }
                                   EXPECT_GE(files.Count(FaultFileLayer::kWrite), 2);
                                   control.cancel = true;
                               };
                           }),
              "11|Encoding has been aborted by user");
    EXPECT_TRUE(after == content);
    // A write that fails half way.
    EXPECT_EQ(ScrambleOpen(folder, content, Overlapped(16384), after,
                           [](CryptControl&, FaultFileLayer& files) {
                               files.FailAt(FaultFileLayer::kWrite, 3, "Disk full");
                           }),
              "12|File error: Disk full: " + (folder / "open.txt").string() + " (Error 12)");
    EXPECT_TRUE(after == content);
}

// --- progress and the busy pointer ----------------------------------------------------

TEST_F(OverlapTest, ProgressRisesThroughCountingThenTheCipherPass) {
    for (const Kind kind : {Kind::Text, Kind::OneValue}) {
        SCOPED_TRACE(Name(kind));
        const auto path = folder / "p.txt";
        test::WriteBytes(path, Content(kind, 300000, 1));
        CryptControl control;
        Engine engine(control);
        engine.SetOverlap(Overlapped(8192));
        std::vector<std::int16_t> seen;
        std::vector<bool> busy;
        control.pumpEvents = [&] { seen.push_back(control.progress); };
        control.setBusyPointer = [&](bool on) { busy.push_back(on); };
        ASSERT_EQ(test::Outcome(engine.CryptFile(path, path, kKeyA, kKeyB)), "0|");
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0);
        for (std::size_t i = 1; i < seen.size(); ++i)
            ASSERT_LE(seen[i - 1], seen[i]) << "at pump " << i;
        EXPECT_GE(control.progress, 95);
        EXPECT_LE(control.progress, 100);
        // 300 counting checkpoints reach 6, the cipher pass takes it from there.
        EXPECT_NE(std::find(seen.begin(), seen.end(), 6), seen.end());
        // Busy while the file is opened, while it is read, and from the end of the
        // cipher pass until it is rewritten: during the pass only the recovery copy is
        // written, and the file itself is untouched.
        EXPECT_EQ(busy, (std::vector<bool>{true, false, true, false, true, false}));
    }
}

// --- cancelling and faults ------------------------------------------------------------

// A file and an engine on a fault layer, for one stopped scrambling.
class StoppedTest : public OverlapTest {
protected:
    std::shared_ptr<FaultFileLayer> files = std::make_shared<FaultFileLayer>();
    CryptControl control;
    Engine engine{control};
    fs::path path = folder / "kept.txt";
    Bytes before;

    void SetUp() override {
        engine.SetFileLayer(files);
        engine.SetOverlap(Overlapped(16384));
    }
    void Prepare(const Bytes& content) {
        before = content;
        test::WriteBytes(path, content);
    }
    std::string Run() {
        const CryptResult result = engine.CryptFile(path, path, kKeyA, kKeyB);
        EXPECT_EQ(result.output, path);
        return test::Outcome(result);
    }
    std::string WithPath(std::string text) const {
        for (std::size_t at; (at = text.find("PATH")) != std::string::npos;)
            text.replace(at, 4, path.string());
        for (std::size_t at; (at = text.find("COPY")) != std::string::npos;)
            text.replace(at, 4, Copy().string());
        return text;
    }
    fs::path Copy() const { return folder / RecoveryName(path.filename()); }
    // Cancels at the first pump that sees `progress`, once `wanted` writes went out.
    void CancelAt(std::int16_t progress, int wanted = 0) {
        control.pumpEvents = [this, progress, wanted] {
            if (control.progress < progress)
                return;
            // The cipher waits here, so the other thread catches up with it (the time
            // limit only keeps a writer that never comes from hanging the test).
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (files->Count(FaultFileLayer::kWrite) < wanted &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            control.cancel = true;
        };
    }
};

TEST_F(StoppedTest, CancelLeavesTheFileAsItWasInEveryStage) {
    struct Case {
        const char* what;
        Kind kind;
        std::int16_t progress;  // cancel from here on
        int writes;             // once this many writes went out
    };
    const Case cases[] = {
        {"while counting", Kind::Text, 3, 0},
        {"early in the cipher pass, most likely while packing", Kind::Random, 7, 0},
        {"in the cipher pass, data written", Kind::Random, 60, 2},
        {"in the cipher pass, data and probably the old tail written", Kind::Text, 80, 2},
        {"one value repeated, data written", Kind::OneValue, 60, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(Content(c.kind, 600000, 9));
        CancelAt(c.progress, c.writes);
        EXPECT_EQ(Run(), "11|Encoding has been aborted by user");
        EXPECT_TRUE(test::ReadBytes(path) == before);
        EXPECT_GE(files->Count(FaultFileLayer::kWrite), c.writes);
    }
}

TEST_F(StoppedTest, CancelNeverWritesASeparateDestination) {
    Prepare(Content(Kind::Random, 600000, 4));
    const auto destination = folder / "other.bin";
    test::WriteBytes(destination, test::ToBytes("other content"));
    CancelAt(60);
    EXPECT_EQ(test::Outcome(engine.CryptFile(path, destination, kKeyA, kKeyB)),
              "11|Encoding has been aborted by user");
    EXPECT_EQ(files->Count(FaultFileLayer::kOpenWrite), 0);
    EXPECT_EQ(test::ReadBytes(destination), test::ToBytes("other content"));
}

TEST_F(StoppedTest, FaultInTheMiddleOfAStageLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        Kind kind;
        FaultFileLayer::Call call;
        int n;
        const char* error;
    };
    // Read 1 is the look for the banner; 600000 bytes are 37 pieces of 16 KiB.
    const Case cases[] = {
        {"reading", Kind::Random, FaultFileLayer::kRead, 20, "Device I/O error"},
        {"reading the last piece", Kind::Text, FaultFileLayer::kRead, 38, "Device I/O error"},
        // Flushes 1 and 2 are the recovery copy's, 3 the file's own.
        {"flushing the copy", Kind::Random, FaultFileLayer::kFlush, 1, "Device I/O error"},
        {"flushing", Kind::Random, FaultFileLayer::kFlush, 3, "Device I/O error"},
        {"cutting the old tail", Kind::Text, FaultFileLayer::kTruncate, 1, "Device I/O error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        files = std::make_shared<FaultFileLayer>();
        engine.SetFileLayer(files);
        files->FailAt(c.call, c.n, c.error);
        Prepare(Content(c.kind, 600000, 5));
        const std::string shown = std::string(c.what) == "flushing the copy" ? "COPY" : "PATH";
        EXPECT_EQ(Run(), WithPath(std::string("12|File error: ") + c.error + ": " + shown +
                                  " (Error 12)"));
        EXPECT_TRUE(test::ReadBytes(path) == before);
        EXPECT_FALSE(fs::exists(Copy()));
        if (c.call == FaultFileLayer::kRead) {
            EXPECT_EQ(files->Count(FaultFileLayer::kOpenWrite), 0);
        }
    }
}

TEST_F(StoppedTest, FailedWriteAnywhereLeavesTheFileAsItWas) {
    // The writes: the head, the data a piece or more at a time as the cipher hands it
    // over, a text's old tail in between, the trailer.
    for (const Kind kind : {Kind::Random, Kind::Text, Kind::OneValue}) {
        const Bytes content = Content(kind, 600000, 7);
        files = std::make_shared<FaultFileLayer>();
        engine.SetFileLayer(files);
        Prepare(content);
        ASSERT_EQ(Run(), "0|");
        const int writes = files->Count(FaultFileLayer::kWrite);
        ASSERT_GE(writes, 3);
        for (int n = 1; n <= writes; ++n) {
            SCOPED_TRACE(std::string(Name(kind)) + ", write " + std::to_string(n) + " of " +
                         std::to_string(writes));
            files = std::make_shared<FaultFileLayer>();
            engine.SetFileLayer(files);
            files->FailAt(FaultFileLayer::kWrite, n, "Disk full");
            Prepare(content);
            const std::string outcome = Run();
            // The pieces may come in fewer writes this time, so the fault may not fire.
            // A write of the recovery copy fails naming the copy, one of the file naming
            // the file, whose old content is then put back from memory.
            if (outcome != "0|") {
                EXPECT_TRUE(outcome == WithPath("12|File error: Disk full: PATH (Error 12)") ||
                            outcome == WithPath("12|File error: Disk full: COPY (Error 12)"))
                    << outcome;
                EXPECT_TRUE(test::ReadBytes(path) == before);
            }
            EXPECT_FALSE(fs::exists(Copy()));
        }
    }
}

TEST_F(StoppedTest, FileThatCannotBePutBackKeepsItsCopyForTheNextRun) {
    // The file's own writes (head, data, trailer) come once the recovery copy is whole;
    // from its second one on every write fails, the putting back too.
    const Bytes content = Content(Kind::Random, 600000, 6);
    Prepare(content);
    files->sparesCopies = true;
    files->FailAt(FaultFileLayer::kWrite, 2, "Disk full", true);
    EXPECT_EQ(Run(), WithPath("12|File error: Disk full: PATH; Disk full: PATH; its scrambled "
                              "form is kept whole in COPY, and the next crypt of the file "
                              "finishes the scrambling (Error 12)"));
    ASSERT_TRUE(fs::exists(Copy()));

    // The next run writes the kept container in place.
    engine.SetFileLayer(nullptr);
    Engine::Settled settled;
    EXPECT_EQ(test::Outcome(engine.SettleInterrupted(path, settled)), "0|");
    EXPECT_EQ(settled.outcome, Engine::Interrupted::Finished);
    EXPECT_EQ(settled.scrambling, true);
    EXPECT_FALSE(fs::exists(Copy()));
    ASSERT_EQ(Run(), "0|");
    EXPECT_TRUE(test::ReadBytes(path) == content);
}

}  // namespace
}  // namespace crds
