// Scrambling a big file with its stages on two threads. The cipher is one dependent
// chain per byte and sets the pace, and it cannot start before every byte is counted
// (the code table comes first in the stream). So both threads first read and count
// pieces of the file, each taking the next piece not yet taken; then this thread
// enciphers while the second (scramble_worker.h) packs the HE3 data ahead of the
// cipher and writes the enciphered pieces behind it. The container is byte for byte
// the one of the single-threaded path: the same pieces of work, only done side by side.
//
// Progress: the counting reports 0 to 6, the cipher pass, which the packing and the
// writing keep pace with, 6 to 100. Checkpoints come every 1000 bytes this thread
// counts and every 5000 bytes enciphered, as in the single-threaded path; while
// waiting for the other thread, this one still pumps events.
//
// In place, the container is written while the cipher runs, so a cancel or a failure
// after the first write puts the old content back, from memory: the read content is
// kept until the end (the HE3 block lives beside it, as in the single-threaded path
// while it packs), and a content of one value repeated, whose block is enciphered in
// place, is written back from that value. A separate destination is written only
// after the cipher pass, so that a cancel leaves it as it was.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/codepage.h"
#include "engine/engine.h"
#include "engine/he3_encoder.h"
#include "engine/he3_format.h"
#include "engine/runtime_error.h"
#include "engine/scramble_worker.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// How long this thread waits for the other before it pumps events again.
constexpr std::chrono::milliseconds kPumpInterval{20};

constexpr std::size_t kCountInterval = 1000;
constexpr double kCountShare = 6.0;  // percent of the progress

// What the file held, to write it back: its bytes, or one value repeated.
struct Original {
    const std::uint8_t* bytes = nullptr;
    std::uint8_t value = 0;
    std::size_t size = 0;
};

void PutBack(OpenFile& file, const Original& original) {
    if (original.bytes != nullptr) {
        file.Write(0, original.bytes, original.size);
    } else {
        const std::vector<std::uint8_t> run(std::min<std::size_t>(original.size, 1 << 20),
                                            original.value);
        for (std::size_t done = 0; done < original.size;) {
            const std::size_t count = std::min(run.size(), original.size - done);
            file.Write(done, run.data(), count);
            done += count;
        }
    }
    file.Truncate(original.size);
    file.Flush();
    file.Close();
}

// Waits until `reached(limit)` holds, pumping events in between; false when the host
// cancelled meanwhile.
template <typename Reached>
bool AwaitOrCancel(EngineState& state, Reached reached) {
    while (!reached(kPumpInterval)) {
        state.PumpEvents();
        if (state.CryptCancel)
            return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> Engine::EncryptFileOverlapped(const fs::path& source,
                                                      const fs::path& destination,
                                                      std::u16string_view keyA,
                                                      std::u16string_view keyB) {
    // Written while the cipher runs only where a cancel can undo it: over the source.
    const bool inPlace = source.lexically_normal() == destination.lexically_normal();
    // Out here, before the worker, whose end (also on a failure) comes first: it
    // works on these, and the put back reads the content.
    He3Encoder encoder;
    std::unique_ptr<OpenFile> input;
    std::unique_ptr<std::uint8_t[]> plain;
    std::unique_ptr<std::uint8_t[]> coded;
    std::unique_ptr<ScrambleWorker> worker;
    Original original;
    bool putBackTried = false;
    const auto stopAndPutBack = [&] {
        worker->Stop();
        putBackTried = true;
        OpenFile* const output = worker->Touched();
        if (output == nullptr)
            return;
        try {
            PutBack(*output, original);
        } catch (const std::exception& error) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               std::string(error.what()) +
                                   " (while putting the file back as it was: it is left partly "
                                   "scrambled)");
        }
    };
    try {
        std::uint64_t size = 0;
        {
            const BusyPointer busy(*this);
            input = files_->OpenRead(source);
            size = input->Size();
        }
        if (size > kMaxContentSize)
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               DescribeFileError("File too large", source));
        if (size == 0) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               DescribeFileError("File changed while being read", source));
        }
        const auto n = static_cast<std::size_t>(size);
        // Read behind room for the stored form's identification, as in ReadWhole. Left
        // uninitialised: the reads fill it, and zeroing it first would cost a pass.
        plain.reset(new std::uint8_t[n + he3::kIdSize]);
        std::uint8_t* const content = plain.get() + he3::kIdSize;
        original = Original{content, 0, n};
        CryptProgress = 0;
        try {
            worker = std::make_unique<ScrambleWorker>(*input, source, content, n, overlap_.piece);
        } catch (const std::system_error&) {
            return std::nullopt;  // no second thread to be had: nothing done yet
        }

        const auto cancelled = [&] {
            stopAndPutBack();
            CryptStatus = CryptStatusCode::EncodeCancelled;
            return source;
        };

        std::size_t offset = 0;
        std::size_t count = 0;
        std::size_t counted = 0;
        while (worker->TakePiece(offset, count)) {
            worker->ReadPiece(offset, count);
            for (std::size_t i = 0; i < count; i += kCountInterval) {
                const double done = static_cast<double>(counted + worker->CountedHere());
                if (CheckpointCancelled(kCountShare * done / static_cast<double>(n)))
                    return cancelled();
                const std::size_t step = std::min(kCountInterval, count - i);
                encoder.Count(content + offset + i, step);
                counted += step;
            }
        }
        if (!AwaitOrCancel(*this, [&](auto limit) { return worker->WaitCounted(limit); }))
            return cancelled();
        input->Close();
        encoder.Merge(worker->Counts());
        encoder.Plan(static_cast<std::int32_t>(n));

        std::uint8_t* block = nullptr;
        bool canPutBack = true;
        if (encoder.Stored()) {
            // The content already stands behind the room for the identification.
            std::memcpy(plain.get(), he3::kStoredId, he3::kIdSize);
            block = plain.get();
            original = Original{nullptr, encoder.OnlyValue(), n};
            canPutBack = encoder.ValueCount() == 1;
            worker->StartPacking(nullptr, block, encoder.BlockSize());
        } else {
            coded.reset(new std::uint8_t[encoder.BlockSize() + He3Encoder::kPackSlack]);
            block = coded.get();
            encoder.WriteHead(block);
            worker->StartPacking(&encoder, block, encoder.BlockSize());
        }
        const std::size_t blockSize = encoder.BlockSize();

        // The head: banner, then the header, enciphered under the real key schedule,
        // which comes after the check block since its whitening re-keys.
        const std::vector<std::uint8_t> checkBlock = MakeCheckBlock();
        const std::size_t checkSize = checkBlock.size();
        std::array<std::uint8_t, kTrailerSize> trailer = {checkBlock[checkSize - 2],
                                                          checkBlock[checkSize - 1]};
        const std::vector<std::uint8_t> extension = ToAnsi(ExtensionOf(source));
        std::vector<std::uint8_t> head;
        head.reserve(kBannerSize + checkSize + extension.size() + 1);
        const auto* banner = reinterpret_cast<const std::uint8_t*>(kBannerText.data());
        head.insert(head.end(), banner, banner + kBannerSize);
        head.insert(head.end(), checkBlock.begin(), checkBlock.end());
        head.insert(head.end(), extension.begin(), extension.end());
        head.push_back(0);
        cipher_.InitKeystream(keyA, keyB);
        cipher_.EncryptBuffer(head.data() + kBannerSize, head.size() - kBannerSize);

        const bool writeEarly = inPlace && canPutBack;
        if (writeEarly)
            worker->StartWriting(*files_, destination, head);

        // The checkpoint after byte j runs whenever j is a multiple of the interval,
        // byte 0 included, as in the single-threaded pass.
        const std::size_t last = blockSize - 1;
        for (std::size_t pos = 0; pos < blockSize;) {
            const std::size_t checkpoint =
                (pos + kCheckpointInterval - 1) / kCheckpointInterval * kCheckpointInterval;
            const std::size_t end = std::min(checkpoint, last);
            if (!AwaitOrCancel(*this,
                               [&](auto limit) { return worker->WaitPacked(end + 1, limit); }))
                return cancelled();
            cipher_.EncryptBuffer(block + pos, end - pos + 1);
            pos = end + 1;
            worker->Enciphered(pos);
            if (end == checkpoint &&
                CipherCheckpoint(checkpoint, last, 100.0 - kCountShare, kCountShare))
                return cancelled();
        }
        cipher_.EncryptBuffer(trailer.data(), trailer.size());

        // Past the cipher pass nothing cancels: the container is being completed.
        const BusyPointer busy(*this);
        if (writeEarly) {
            worker->Finish(trailer);
            while (!worker->WaitWritten(kPumpInterval))
                PumpEvents();
        } else {
            worker->Stop();
            const std::array<std::span<const std::uint8_t>, 3> pieces = {
                head, std::span<const std::uint8_t>(block, blockSize), trailer};
            WriteInPlace(*files_, destination, pieces);
        }
        worker->Stop();
        return destination;
    } catch (...) {
        RecordCaughtError(CryptStatusCode::EncodeFileError, &source);
        if (worker && !putBackTried) {
            try {
                stopAndPutBack();
            } catch (const std::exception& error) {
                CryptErrorText += std::string("; ") + error.what();
            }
        }
    }
    return source;
}

}  // namespace crds
