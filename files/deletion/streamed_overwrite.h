#pragma once
// The rewrite that never needs more room than the file has: random bytes streamed over
// the file's whole existing length in place (or over the stretches of a sparse file that
// hold data), in fixed-size pieces, then flushed. It
// serves where the scrambled container cannot: a disk or quota too full for it, a file
// too large for it, or content that would not fit in memory.
//
// It goes through the engine's file layer, so that whatever the layer does (a test's
// injected fault included) reaches it, and it lets the engine's host pump events and
// cancel between pieces. Its memory is one piece, whatever the file's size.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/placement_check.h"
#include "platform/runtime_error.h"

namespace crds {

class Engine;
class OpenFile;

struct StreamResult {
    bool overwritten = false;  // every byte written and flushed
    std::uint64_t written = 0;
    ErrorNumber number{};  // what failed, when not overwritten
    std::string failure;   // UTF-8, e.g. "Device I/O error: /a/b"
};

// Overwrites the regular file at `path` from its first byte to its end. A file that is
// now shorter than `expectedLength` (the length it had before the rewrite began) has
// been changed by someone else and is not overwritten.
StreamResult StreamOverwrite(Engine& engine, const std::filesystem::path& path,
                             std::uint64_t expectedLength, std::size_t chunk);
// The same through a file already open for writing, which stays open; `path` names it
// in messages.
StreamResult StreamOverwrite(Engine& engine, OpenFile& file, const std::filesystem::path& path,
                             std::uint64_t expectedLength, std::size_t chunk);
// The same over the stretches `ranges` only (a sparse file's data, in order): nothing is
// written between them, so that no hole gets a block and the file takes no more room
// than it has.
StreamResult StreamOverwrite(Engine& engine, OpenFile& file, const std::filesystem::path& path,
                             std::uint64_t expectedLength, std::size_t chunk,
                             std::span<const platform::ByteRange> ranges);

}  // namespace crds
