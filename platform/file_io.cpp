// The parts of the file layer that work on any implementation of it: reading a whole
// file into one buffer and rewriting a file in place so that none of its old bytes
// stay behind; what the deletion changes in a folder, on the system's folders.

#include "platform/file_io.h"

#include <algorithm>
#include <new>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/folder_entries.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// Large enough that the tail of a big file costs few writes, small enough to be
// no burden beside the content itself.
constexpr std::size_t kTailChunk = std::size_t{1} << 20;

}  // namespace

// Overwrites [from, to) with bytes from a generator seeded per call; the bytes only
// have to differ from what was there, so a fast generator does.
void OverwriteWithRandom(OpenFile& file, std::uint64_t from, std::uint64_t to) {
    std::random_device device;
    std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device());
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kTailChunk));
    std::vector<std::uint8_t> buffer(chunk);
    for (std::uint64_t offset = from; offset < to;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(to - offset, chunk));
        for (std::size_t i = 0; i < count; i += 8) {
            const std::uint64_t word = generator();
            for (std::size_t b = 0; b < 8 && i + b < count; ++b)
                buffer[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
        }
        file.Write(offset, buffer.data(), count);
        offset += count;
    }
}

std::unique_ptr<OpenFile> FileLayer::OpenUpdate(const FolderHandle& folder, const fs::path& name) {
    throw RuntimeError(ErrorNumber::PathFileAccess,
                       DescribeFileError("Cannot open in place here", folder.PathOf(name)));
}

void FileLayer::RemoveAt(const FolderHandle& folder, const fs::path& name, NativeFile open) {
    platform::RemoveAt(folder, name, open);
}

void FileLayer::FlushFolder(const FolderHandle& folder) {
    platform::FlushFolder(folder);
}

std::unique_ptr<OpenFile> FileLayer::CreateNew(const fs::path& path) {
    return CreateNewFile(path);
}

std::string DescribeFileError(const char* what, const fs::path& path) {
    return std::string(what) + ": " + path.string();
}

std::string DescribeNotRegular(EntryKind kind, const fs::path& path) {
    const char* what = "Not a regular file (special file)";
    switch (kind) {
        case EntryKind::Missing:
            what = "File not found";
            break;
        case EntryKind::Regular:
            what = "Not a regular file";  // not said of a regular file; kept total
            break;
        case EntryKind::Directory:
            what = "Not a regular file (folder)";
            break;
        case EntryKind::Symlink:
            what = "Not a regular file (symbolic link)";
            break;
        case EntryKind::Fifo:
            what = "Not a regular file (FIFO)";
            break;
        case EntryKind::Socket:
            what = "Not a regular file (socket)";
            break;
        case EntryKind::Device:
            what = "Not a regular file (device)";
            break;
        case EntryKind::Other:
            break;
    }
    return DescribeFileError(what, path);
}

std::vector<std::uint8_t> ReadWhole(OpenFile& file, const fs::path& path, std::uint64_t limit,
                                    std::size_t spare) {
    const std::uint64_t size = file.Size();
    if (size > limit)
        throw RuntimeError(ErrorNumber::FileTooLarge, DescribeFileError("File too large", path));
    std::vector<std::uint8_t> data;
    try {
        data.reserve(static_cast<std::size_t>(size) + spare);
        data.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        throw RuntimeError(ErrorNumber::OutOfMemory, DescribeFileError(kOutOfMemoryText, path));
    } catch (const std::length_error&) {
        throw RuntimeError(ErrorNumber::OutOfMemory, DescribeFileError(kOutOfMemoryText, path));
    }
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t got = file.Read(done, data.data() + done, data.size() - done);
        if (got == 0) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               DescribeFileError("File changed while being read", path));
        }
        done += got;
    }
    return data;
}

std::size_t ReadPrefix(FileLayer& files, const fs::path& path, std::uint8_t* data,
                       std::size_t count) {
    const auto file = files.OpenRead(path);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = file->Read(done, data + done, count - done);
        if (got == 0)
            break;
        done += got;
    }
    file->Close();
    return done;
}

void WriteInPlace(FileLayer& files, const fs::path& path,
                  std::span<const std::span<const std::uint8_t>> pieces) {
    const auto file = files.OpenWrite(path);
    WriteInPlace(*file, pieces);
    file->Close();
}

void WriteInPlace(OpenFile& file, std::span<const std::span<const std::uint8_t>> pieces) {
    const std::uint64_t oldSize = file.Size();
    std::uint64_t length = 0;
    for (const auto piece : pieces) {
        if (!piece.empty())
            file.Write(length, piece.data(), piece.size());
        length += piece.size();
    }
    if (oldSize > length) {
        // The overwrite must be on the disk before the cut: cutting first would let the
        // file system drop the new bytes of the tail and free the old ones as they are.
        OverwriteWithRandom(file, length, oldSize);
        file.Flush();
        file.Truncate(length);
    }
    file.Flush();
}

}  // namespace crds
