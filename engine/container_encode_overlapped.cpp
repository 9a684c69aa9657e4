// Scrambling a big file with its stages on two threads. The cipher is one dependent
// chain per byte and sets the pace, and it cannot start before every byte is counted
// (the code table comes first in the stream). So both threads first read and count
// pieces of the file, each taking the next piece not yet taken; then this thread
// enciphers while the second (scramble_worker.h) packs the HE3 data ahead of the
// cipher and writes the enciphered pieces behind it. The container is byte for byte
// the one of the single-threaded path: the same pieces of work, only done side by side,
// and the head and the cipher pass are that path's own (StartContainer, EncipherBlock).
//
// Progress: the counting reports 0 to 6, the cipher pass, which the packing and the
// writing keep pace with, 6 to 100. Checkpoints come every 1000 bytes this thread
// counts and every 5000 bytes enciphered, as in the single-threaded path; while
// waiting for the other thread, this one still pumps events.
//
// In place, the container is written while the cipher runs: for a crypt, into the
// recovery copy beside the file (in_place_run.h), and over the file itself only once
// the copy is whole and flushed; for an open file of the deletion sequence, over the
// file. Either way a cancel or a failure after the file's first write puts the old
// content back, from memory: the read content is kept until the end (the HE3 block
// lives beside it, as in the single-threaded path while it packs), and a content of
// one value repeated, whose block is enciphered in place, is written back from that
// value. A separate destination is written only after the cipher pass, so that a
// cancel leaves it as it was.
//
// The busy pointer is on while the file is read and for as long as the file itself is
// not whole: for a crypt in place from the end of the cipher pass until the file is
// rewritten; for an open file from the first write until the container is complete or
// the old content is back. The second thread starts while it is on, so a host that
// holds back signals while busy holds them back from that thread too.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "engine/codepage.h"
#include "engine/engine.h"
#include "engine/he3_encoder.h"
#include "engine/he3_format.h"
#include "engine/in_place_run.h"
#include "engine/scramble_worker.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// How long this thread waits for the other before it pumps events again.
constexpr std::chrono::milliseconds kPumpInterval{20};

constexpr std::size_t kCountInterval = 1000;
constexpr double kCountShare = 6.0;  // percent of the progress

constexpr const char* kPutBackFailed =
    " (while putting the file back as it was: it is left partly scrambled)";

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
}

// Stops the second thread and writes the old content back over whatever it wrote. A
// failure to do so raises, saying what is left.
void StopAndPutBack(ScrambleWorker& worker, const Original& original) {
    worker.Stop();
    OpenFile* const output = worker.Touched();
    if (output == nullptr)
        return;
    try {
        PutBack(*output, original);
    } catch (const RuntimeError& error) {
        throw RuntimeError(error.number(), error.description() + kPutBackFailed);
    } catch (const std::exception& error) {
        throw RuntimeError(ErrorNumber::PathFileAccess, error.what() + std::string(kPutBackFailed));
    }
}

// `failure`, with `putBack` (a failed StopAndPutBack) said after it.
RuntimeError WithPutBackFailure(const std::exception_ptr& failure, const RuntimeError& putBack,
                                const fs::path& shown) {
    const std::string also = "; " + putBack.description();
    try {
        std::rethrow_exception(failure);
    } catch (const RuntimeError& error) {
        return RuntimeError(error.number(), error.description() + also);
    } catch (const std::bad_alloc&) {
        return RuntimeError(ErrorNumber::OutOfMemory,
                            DescribeFileError(kOutOfMemoryText, shown) + also);
    } catch (const std::exception& error) {
        return RuntimeError(ErrorNumber::PathFileAccess, error.what() + also);
    } catch (...) {
        return RuntimeError(ErrorNumber::PathFileAccess, "Unexpected error" + also);
    }
}

// Waits until `reached(limit)` holds, pumping events in between; false when the host
// cancelled meanwhile.
template <typename Reached>
bool AwaitOrCancel(CryptControl& control, Reached reached) {
    while (!reached(kPumpInterval)) {
        control.PumpEvents();
        if (control.Cancelled())
            return false;
    }
    return true;
}

}  // namespace

std::optional<CryptStatusCode> Engine::EncryptFileOverlapped(const fs::path& source,
                                                             const fs::path& destination,
                                                             std::u16string_view keyA,
                                                             std::u16string_view keyB) {
    std::unique_ptr<OpenFile> input;
    std::uint64_t size = 0;
    {
        const BusyPointer busy(*control_);
        input = files_->OpenRead(source);
        size = input->Size();
    }
    // In place, the container goes into the recovery copy while the cipher runs, and
    // over the file once the copy is whole; a separate destination is written after the
    // cipher pass. Either is opened for writing once the reading is over, as on one
    // thread.
    std::optional<InPlaceRun> run;
    if (source.lexically_normal() == destination.lexically_normal()) {
        run.emplace(*files_, source, RecoveryDirection::Scrambling);
        const std::uint64_t bound = ContainerBound(size, ExtensionOf(source));
        run->RequireRoom(RoomInPlace(bound, size, bound, source));
    }
    const auto openOutput = [&]() -> OpenFile* {
        input->Close();
        if (!run)
            return nullptr;
        run->OpenTarget();
        return &run->StartCopy();
    };
    try {
        switch (ScrambleOverlapped(*input, size, openOutput, source, destination, keyA, keyB,
                                   run ? &*run : nullptr)) {
            case Overlapped::Done:
                if (run)
                    run->Done();
                return CryptStatusCode::Success;
            case Overlapped::Cancelled:
                return CryptStatusCode::EncodeCancelled;  // the copy goes with the run
            case Overlapped::NoThread:
                break;
        }
    } catch (...) {
        if (run)
            run->Raise();
        throw;
    }
    return std::nullopt;
}

std::optional<CryptStatusCode> Engine::ScrambleOpenFileOverlapped(OpenFile& file,
                                                                  const fs::path& shown,
                                                                  std::u16string_view keyA,
                                                                  std::u16string_view keyB) {
    const auto sameFile = [&file]() -> OpenFile* { return &file; };
    switch (ScrambleOverlapped(file, file.Size(), sameFile, shown, shown, keyA, keyB)) {
        case Overlapped::Done:
            return CryptStatusCode::Success;
        case Overlapped::Cancelled:
            return CryptStatusCode::EncodeCancelled;
        case Overlapped::NoThread:
            break;
    }
    return std::nullopt;
}

Engine::Overlapped Engine::ScrambleOverlapped(OpenFile& input, std::uint64_t size,
                                              const std::function<OpenFile*()>& readDone,
                                              const fs::path& shown, const fs::path& destination,
                                              std::u16string_view keyA, std::u16string_view keyB,
                                              InPlaceRun* run) {
    // Out here, before the worker, whose end (also on a failure) comes first: it works
    // on these, and the put back reads the content.
    He3Encoder encoder;
    std::unique_ptr<std::uint8_t[]> plain;
    std::unique_ptr<std::uint8_t[]> coded;
    Original original;
    std::optional<BusyPointer> busy;
    busy.emplace(*control_);
    std::unique_ptr<ScrambleWorker> worker;
    bool putBackTried = false;
    bool canPutBack = true;
    const auto stopped = [&] {
        putBackTried = true;
        // Before the copy is whole the file itself is untouched.
        if (run != nullptr)
            worker->Stop();
        else
            StopAndPutBack(*worker, original);
        return Overlapped::Cancelled;
    };
    try {
        if (size > kMaxContentSize)
            throw RuntimeError(ErrorNumber::FileTooLarge,
                               DescribeFileError("File too large", shown));
        if (size == 0) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               DescribeFileError("File changed while being read", shown));
        }
        const auto n = static_cast<std::size_t>(size);
        // Read behind room for the stored form's identification, as in ReadWhole. Left
        // uninitialised: the reads fill it, and zeroing it first would cost a pass.
        plain.reset(new std::uint8_t[n + he3::kIdSize]);
        std::uint8_t* const content = plain.get() + he3::kIdSize;
        original = Original{content, 0, n};
        try {
            worker = std::make_unique<ScrambleWorker>(input, shown, content, n, overlap_.piece);
        } catch (const std::system_error&) {
            return Overlapped::NoThread;  // nothing done yet
        }

        std::size_t offset = 0;
        std::size_t count = 0;
        std::size_t counted = 0;
        while (worker->TakePiece(offset, count)) {
            worker->ReadPiece(offset, count);
            for (std::size_t i = 0; i < count; i += kCountInterval) {
                const double done = static_cast<double>(counted + worker->CountedHere());
                if (control_->CheckpointCancelled(kCountShare * done / static_cast<double>(n)))
                    return stopped();
                const std::size_t step = std::min(kCountInterval, count - i);
                encoder.Count(content + offset + i, step);
                counted += step;
            }
        }
        if (!AwaitOrCancel(*control_, [&](auto limit) { return worker->WaitCounted(limit); }))
            return stopped();
        OpenFile* const inPlace = readDone();
        encoder.Merge(worker->Counts());
        encoder.Plan(static_cast<std::int32_t>(n));

        std::uint8_t* block = nullptr;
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

        // The head: banner, then the header, as on one thread.
        Head head = StartContainer(
            std::span(reinterpret_cast<const std::uint8_t*>(kBannerText.data()), kBannerSize),
            ExtensionOf(shown), keyA, keyB);
        std::array<std::uint8_t, kTrailerSize>& trailer = head.trailer;

        // The copy may always be written early: the file is only written once it is whole.
        const bool writeEarly = inPlace != nullptr && (canPutBack || run != nullptr);
        if (writeEarly)
            worker->StartWriting(*inPlace, head.bytes);
        if (!writeEarly || run != nullptr)
            busy.reset();  // the file is not written before the cipher pass is over

        // Each run waits until the other thread has packed it; the enciphered bytes go
        // back to it for writing.
        const bool enciphered = EncipherBlock(
            block, blockSize, 100.0 - kCountShare, kCountShare,
            [&](std::size_t end) {
                return AwaitOrCancel(
                    *control_, [&](auto limit) { return worker->WaitPacked(end + 1, limit); });
            },
            [&](std::size_t done) { worker->Enciphered(done); });
        if (!enciphered)
            return stopped();
        cipher_.EncryptBuffer(trailer.data(), trailer.size());

        // Past the cipher pass nothing cancels: the container is being completed.
        if (!busy)
            busy.emplace(*control_);
        if (writeEarly) {
            worker->Finish(trailer);
            while (!worker->WaitWritten(kPumpInterval))
                control_->PumpEvents();
            if (run != nullptr) {
                worker->Stop();
                run->Seal();
                const std::array<std::span<const std::uint8_t>, 3> pieces = {
                    head.bytes, std::span<const std::uint8_t>(block, blockSize), trailer};
                WriteInPlace(run->Target(), pieces);
            }
        } else {
            worker->Stop();
            const std::array<std::span<const std::uint8_t>, 3> pieces = {
                head.bytes, std::span<const std::uint8_t>(block, blockSize), trailer};
            if (inPlace != nullptr)
                WriteInPlace(*inPlace, pieces);
            else
                WriteInPlace(*files_, destination, pieces);
        }
        worker->Stop();
        return Overlapped::Done;
    } catch (...) {
        if (run != nullptr) {
            // Once the copy is sealed the file may be partly rewritten: it is put back
            // from memory where it can be, and the copy then goes; otherwise the copy
            // stays for the next run (InPlaceRun::Raise says so).
            if (worker)
                worker->Stop();
            if (run->Sealed() && canPutBack) {
                const std::exception_ptr failure = std::current_exception();
                try {
                    PutBack(run->Target(), original);
                    run->Abandon();
                } catch (const RuntimeError& putBack) {
                    throw WithPutBackFailure(failure, putBack, shown);
                } catch (const std::exception& putBack) {
                    throw WithPutBackFailure(
                        failure, RuntimeError(ErrorNumber::PathFileAccess, putBack.what()), shown);
                }
            }
            throw;
        }
        if (worker && !putBackTried) {
            const std::exception_ptr failure = std::current_exception();
            try {
                StopAndPutBack(*worker, original);
            } catch (const RuntimeError& putBack) {
                throw WithPutBackFailure(failure, putBack, shown);
            }
        }
        throw;
    }
}

}  // namespace crds
