#include "files/deletion/streamed_overwrite.h"

#include <algorithm>
#include <exception>
#include <new>
#include <span>
#include <vector>

#include "engine/engine.h"
#include "engine/file_io.h"
#include "files/platform/random_fill.h"

namespace crds {

StreamResult StreamOverwrite(Engine& engine, const std::filesystem::path& path,
                             std::uint64_t expectedLength, std::size_t chunk) {
    StreamResult result;
    engine.CryptCancel = false;
    engine.CryptProgress = 0;
    try {
        const BusyPointer busy(engine);
        const auto file = engine.Files().OpenWrite(path);
        const std::uint64_t length = file->Size();
        if (length < expectedLength) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               DescribeFileError("File changed while being overwritten", path));
        }
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max<std::size_t>(chunk, 1), length)));
        while (result.written < length) {
            const auto count = static_cast<std::size_t>(
                std::min<std::uint64_t>(length - result.written, buffer.size()));
            const std::span<std::uint8_t> piece(buffer.data(), count);
            FillRandom(piece);
            file->Write(result.written, piece.data(), piece.size());
            result.written += count;
            if (engine.CheckpointCancelled(static_cast<double>(result.written) /
                                           static_cast<double>(length) * 100.0)) {
                throw RuntimeError(ErrorNumber::PathFileAccess,
                                   "Overwriting has been aborted by user");
            }
        }
        // Only bytes on the disk count: a failed flush leaves the old content possibly
        // where it was.
        file->Flush();
        file->Close();
        result.overwritten = true;
    } catch (const RuntimeError& error) {
        result.number = error.number();
        result.failure = error.description();
    } catch (const std::bad_alloc&) {
        result.number = ErrorNumber::OutOfMemory;
        result.failure = DescribeFileError(kOutOfMemoryText, path);
    } catch (const std::exception& error) {
        result.number = ErrorNumber::PathFileAccess;
        result.failure = error.what();
    }
    return result;
}

}  // namespace crds
