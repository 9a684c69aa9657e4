/*
 * Overwrites a file in place with random bytes through the engine's file layer, and reports any
 * failure in a StreamResult instead of raising it. Each public entry runs its work inside Guarded,
 * which catches runtime, allocation and other standard errors into the result. All three entries
 * reach the ranged Stream; the whole-file forms pass it one range from offset 0 with the largest
 * possible length. Stream checks that the file has not shrunk, clips every range to the current
 * size and fills one reused buffer per piece. After each write it reports progress to the engine's
 * control, which may cancel, and it flushes at the end.
 */
#include "files/deletion/streamed_overwrite.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "engine/engine.h"
#include "platform/file_io.h"
#include "platform/random_fill.h"

namespace crds {

namespace {

// Runs `body` and turns what it raises into the result's failure.
template <typename Body>
StreamResult Guarded(const std::filesystem::path& path, Body&& body) {
    // The result starts as not overwritten with zero bytes written, and a failure partway keeps
    // the count of bytes already written.
    StreamResult result;
    try {
        body(result);
    } catch (const RuntimeError& error) {
        result.overwritten = false;
        result.number = error.number();
        result.failure = error.description();
    } catch (const std::bad_alloc&) {
        result.overwritten = false;
        result.number = ErrorNumber::OutOfMemory;
        result.failure = DescribeFileError(kOutOfMemoryText, path);
    } catch (const std::exception& error) {
        result.overwritten = false;
        result.number = ErrorNumber::PathFileAccess;
        result.failure = error.what();
    }
    return result;
}

void Stream(Engine& engine, OpenFile& file, const std::filesystem::path& path,
            std::uint64_t expectedLength, std::size_t chunk,
            std::span<const platform::ByteRange> ranges, StreamResult& result) {
    CryptControl& control = engine.Control();
    control.Begin();
    const BusyPointer busy(control);
    const std::uint64_t length = file.Size();
    // A file that grew is still overwritten, up to its new length; only a shorter file counts as
    // changed.
    if (length < expectedLength) {
        throw RuntimeError(ErrorNumber::PathFileAccess,
                           DescribeFileError("File changed while being overwritten", path));
    }
    // Never past the end: a write there would lengthen the file.
    const auto clipped = [length](const platform::ByteRange& range) {
        // With a length of 5000, the range {4000, 3000} becomes {4000, 1000}, and a range that
        // starts past the end becomes empty.
        const std::uint64_t from = std::min(range.offset, length);
        return platform::ByteRange{from, std::min(range.length, length - from)};
    };
    std::uint64_t total = 0;
    for (const auto& range : ranges)
        total += clipped(range).length;
    // The buffer is the smaller of the chunk and the total, and at least one byte: a chunk of
    // 65536 over 5000 bytes allocates 5000.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(
        std::max<std::size_t>(chunk, 1), std::max<std::uint64_t>(total, 1))));
    for (const auto& whole : ranges) {
        const platform::ByteRange range = clipped(whole);
        for (std::uint64_t done = 0; done < range.length;) {
            const auto count = static_cast<std::size_t>(
                std::min<std::uint64_t>(range.length - done, buffer.size()));
            const std::span<std::uint8_t> piece(buffer.data(), count);
            FillRandom(piece);
            file.Write(range.offset + done, piece.data(), piece.size());
            done += count;
            result.written += count;
            // Progress is the percentage of the total written so far, and the total is nonzero
            // here because a piece was just written.
            if (control.CheckpointCancelled(static_cast<double>(result.written) /
                                            static_cast<double>(total) * 100.0)) {
                throw RuntimeError(ErrorNumber::PathFileAccess,
                                   "Overwriting has been aborted by user");
            }
        }
    }
    // Only bytes on the disk count: a failed flush leaves the old content possibly
    // where it was.
    file.Flush();
    // This is set only after the flush succeeds, so a raise anywhere before it leaves the result
    // not overwritten.
    result.overwritten = true;
}

void Stream(Engine& engine, OpenFile& file, const std::filesystem::path& path,
            std::uint64_t expectedLength, std::size_t chunk, StreamResult& result) {
    // The whole file, whatever its length now.
    const platform::ByteRange whole{0, std::numeric_limits<std::uint64_t>::max()};
    // The clip turns this range into the file's length at the time of the rewrite.
    Stream(engine, file, path, expectedLength, chunk, std::span(&whole, 1), result);
}

}  // namespace

StreamResult StreamOverwrite(Engine& engine, const std::filesystem::path& path,
                             std::uint64_t expectedLength, std::size_t chunk) {
    return Guarded(path, [&](StreamResult& result) {
        // The file is opened here and closed only after a rewrite that succeeded; when Stream
        // raises, Close is skipped.
        const auto file = engine.Files().OpenWrite(path);
        Stream(engine, *file, path, expectedLength, chunk, result);
        file->Close();
    });
}

StreamResult StreamOverwrite(Engine& engine, OpenFile& file, const std::filesystem::path& path,
                             std::uint64_t expectedLength, std::size_t chunk) {
    return Guarded(path, [&](StreamResult& result) {
        // The caller's file stays open whether or not the rewrite succeeds.
        Stream(engine, file, path, expectedLength, chunk, result);
    });
}

StreamResult StreamOverwrite(Engine& engine, OpenFile& file, const std::filesystem::path& path,
                             std::uint64_t expectedLength, std::size_t chunk,
                             std::span<const platform::ByteRange> ranges) {
    return Guarded(path, [&](StreamResult& result) {
        Stream(engine, file, path, expectedLength, chunk, ranges, result);
    });
}

}  // namespace crds
