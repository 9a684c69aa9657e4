#pragma once
// Helpers for the container tests: a temporary folder, whole-file reads and writes, and
// a file layer that records what the engine does to files and can fail on purpose.
// Portable: the Windows build uses them too (child processes: common/child_process.h).

#include <unistd.h>  // getpid, which MinGW has too

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "common/forwarding_layer.h"
#include "common/temp_folder.h"
#include "engine/engine.h"
#include "platform/runtime_error.h"

namespace crds::test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes RandomBytes(std::size_t size, std::uint64_t seed) {
    Bytes bytes(size);
    std::mt19937_64 generator(seed);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(generator());
    return bytes;
}

// Readable words, so the HE3 coder takes its coded form.
inline Bytes TextBytes(std::size_t size, std::uint64_t seed) {
    static constexpr const char* kWords[] = {"the ", "file ",  "is ", "gone ",   "and ",     "no ",
                                             "one ", "reads ", "it ", "back.\n", "Storage ", "42 "};
    std::mt19937_64 generator(seed);
    Bytes bytes;
    bytes.reserve(size + 16);
    while (bytes.size() < size) {
        const std::string_view word = kWords[generator() % std::size(kWords)];
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    bytes.resize(size);
    return bytes;
}

// One thing the engine did to a file, in order.
struct FileEvent {
    enum Kind { OpenRead, OpenWrite, Read, Write, Flush, Truncate, Close };
    FileEvent(Kind k, fs::path p, std::uint64_t at = 0, Bytes data = {})
        : kind(k), path(std::move(p)), offset(at), bytes(std::move(data)) {}
    Kind kind;
    fs::path path;
    std::uint64_t offset;  // Read, Write; the length for Truncate
    Bytes bytes;           // Write
};

// Passes everything to the real file layer and records it; can fail on request. A big
// file is read by two threads at once, so the record is kept under a lock.
class RecordingFileLayer final : public ForwardingLayer {
public:
    std::vector<FileEvent> events;
    // Faults: the open fails; writes fail once this many bytes went through ("Disk
    // full"); a flush fails.
    bool failOpenRead = false;
    bool failOpenWrite = false;
    std::optional<std::uint64_t> failWritesAfter;
    bool failFlush = false;

    std::unique_ptr<OpenFile> OpenRead(const fs::path& path) override {
        events.emplace_back(FileEvent::OpenRead, path);
        if (failOpenRead)
            throw RuntimeError(ErrorNumber::PermissionDenied,
                               DescribeFileError("Permission denied", path));
        return std::make_unique<File>(*this, real().OpenRead(path), path);
    }

    std::unique_ptr<OpenFile> OpenWrite(const fs::path& path) override {
        events.emplace_back(FileEvent::OpenWrite, path);
        if (failOpenWrite)
            throw RuntimeError(ErrorNumber::PermissionDenied,
                               DescribeFileError("Permission denied", path));
        return std::make_unique<File>(*this, real().OpenWrite(path), path);
    }

    std::unique_ptr<OpenFile> OpenUpdate(const FolderHandle& folder,
                                         const fs::path& name) override {
        events.emplace_back(FileEvent::OpenWrite, folder.PathOf(name));
        return std::make_unique<File>(*this, real().OpenUpdate(folder, name), folder.PathOf(name));
    }

    std::size_t Count(FileEvent::Kind kind) const {
        std::size_t count = 0;
        for (const auto& event : events)
            count += event.kind == kind ? 1 : 0;
        return count;
    }

private:
    class File final : public ForwardingFile {
    public:
        File(RecordingFileLayer& layer, std::unique_ptr<OpenFile> real, fs::path path)
            : ForwardingFile(std::move(real), std::move(path)), layer_(layer) {}
        std::size_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t count) override {
            {
                const std::lock_guard lock(layer_.mutex_);
                layer_.events.emplace_back(FileEvent::Read, path(), offset);
            }
            return real().Read(offset, data, count);
        }
        void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) override {
            if (layer_.failWritesAfter) {
                const std::uint64_t room =
                    *layer_.failWritesAfter - std::min(*layer_.failWritesAfter, layer_.written_);
                if (count > room) {
                    real().Write(offset, data, static_cast<std::size_t>(room));
                    layer_.written_ += room;
                    throw RuntimeError(ErrorNumber::PathFileAccess,
                                       DescribeFileError("Disk full", path()));
                }
            }
            layer_.events.emplace_back(FileEvent::Write, path(), offset, Bytes(data, data + count));
            layer_.written_ += count;
            real().Write(offset, data, count);
        }
        void Flush() override {
            layer_.events.emplace_back(FileEvent::Flush, path());
            if (layer_.failFlush)
                throw RuntimeError(ErrorNumber::PathFileAccess,
                                   DescribeFileError("Device I/O error", path()));
            real().Flush();
        }
        void Truncate(std::uint64_t length) override {
            layer_.events.emplace_back(FileEvent::Truncate, path(), length);
            real().Truncate(length);
        }
        void Close() override {
            layer_.events.emplace_back(FileEvent::Close, path());
            real().Close();
        }

    private:
        RecordingFileLayer& layer_;
    };

    std::uint64_t written_ = 0;
    std::mutex mutex_;  // over `events` while reads run on two threads
};

// A random source that gives the same check block every time.
inline std::unique_ptr<RandomSource> FixedSource(double first = 0.0) {
    std::vector<double> values{first};
    for (int i = 1; i < 300; ++i)
        values.push_back(static_cast<double>((i * 97) % 256) / 256.0);
    return std::make_unique<FixedRandomSource>(std::move(values));
}

// The outcome of an engine call as one comparable text: "status|message".
inline std::string Outcome(const CryptResult& result) {
    return std::to_string(StatusNumber(result.CryptStatus)) + "|" + result.CryptMessage;
}

inline bool BuiltWithSanitizers() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace crds::test
