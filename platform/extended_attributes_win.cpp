// Alternate data streams (Zone.Identifier records where a download came from): each
// named stream is overwritten with random bytes of its length, flushed, then deleted.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/extended_attributes.h"
#include "platform/long_path.h"
#include "platform/random_fill.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

// Reads GetLastError while the text is built, so the error shown is the one from the last system
// call before this.
std::string Failed(const char* what, const std::wstring& stream, const fs::path& shown) {
    return std::string(what) + " " + fs::path(stream).string() + " of " + shown.string() + " (" +
           SystemErrorText(::GetLastError()) + ")";
}

// Opens the stream by its full "file:name:$DATA" path for writing with no sharing. It writes
// `size` random bytes in chunks of at most 1 MiB, then flushes. It returns false on a failed open,
// a short write or a failed flush, and the handle is closed either way.
bool OverwriteStream(const std::wstring& path, std::uint64_t size) {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(std::min<std::uint64_t>(size, std::uint64_t{1} << 20)));
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < size;) {
        // A 3 MiB stream takes three full chunks. A 100-byte stream gets a 100-byte buffer and is
        // written in one call.
        const auto count = static_cast<DWORD>(std::min<std::uint64_t>(size - done, bytes.size()));
        FillRandom(std::span<std::uint8_t>(bytes.data(), count));
        DWORD put = 0;
        ok = ::WriteFile(handle, bytes.data(), count, &put, nullptr) && put == count;
        done += count;
    }
    ok = ok && ::FlushFileBuffers(handle);
    ::CloseHandle(handle);
    return ok;
}

}  // namespace

AttributesResult DestroyExtendedAttributes(NativeFile file, const fs::path& shown) noexcept {
    (void)file;  // streams are opened by name: "file:stream:$DATA"
    AttributesResult result;
    try {
        std::vector<std::pair<std::wstring, std::uint64_t>> streams;
        WIN32_FIND_STREAM_DATA data{};
        const HANDLE find =
            ::FindFirstStreamW(LongPathForm(shown).c_str(), FindStreamInfoStandard, &data, 0);
        if (find == INVALID_HANDLE_VALUE)
            return result;  // no streams, or a file system without them
        do {
            const std::wstring name = data.cStreamName;
            // "::$DATA" is the unnamed main stream, the file's own content, which is left to the
            // deletion sequence.
            if (name != L"::$DATA")
                streams.emplace_back(name, static_cast<std::uint64_t>(data.StreamSize.QuadPart));
        } while (::FindNextStreamW(find, &data));
        ::FindClose(find);
        for (const auto& [name, size] : streams) {
            // Stream names come as ":Zone.Identifier:$DATA", so appending one to the file's path
            // gives the path of that stream.
            const std::wstring path = LongPathForm(shown) + name;
            if (!OverwriteStream(path, size)) {
                result.failure = Failed("Cannot overwrite the stream", name, shown);
                return result;
            }
            // Deleting by the stream's path removes only that stream, not the file.
            if (!::DeleteFileW(path.c_str())) {
                result.failure = Failed("Cannot remove the stream", name, shown);
                return result;
            }
            ++result.destroyed;
        }
    } catch (const std::exception& error) {
        // Any exception, such as a failed allocation, ends the work with its text as the failure.
        result.failure = error.what();
    }
    return result;
}

}  // namespace crds::platform

#endif  // _WIN32
