// Fill files on Windows: created new (never opening what exists), written straight on,
// flushed with FlushFileBuffers.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "platform/file_system_place.h"
#include "platform/fill_target.h"
#include "platform/long_path.h"
#include "platform/path_text.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

// Not in every SDK's headers.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

// Sorts a Windows error code into the stops the wipe tells apart: both disk-full codes count as
// NoSpace, and any code not listed (a denied access, say) becomes Failed. `written` keeps the
// bytes taken before the error, so the caller can still count them.
WriteResult Refused(std::size_t written, DWORD err, const fs::path& path) {
    WriteResult result;
    result.written = written;
    switch (err) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            result.stop = WriteStop::NoSpace;
            break;
        case ERROR_DISK_QUOTA_EXCEEDED:
            result.stop = WriteStop::Quota;
            break;
        case ERROR_FILE_TOO_LARGE:
            result.stop = WriteStop::FileTooLarge;
            break;
        default:
            result.stop = WriteStop::Failed;
            break;
    }
    result.error = SystemErrorText(err) + ": " + PathUtf8(path);
    return result;
}

// Owns the handle from Create and closes it when destroyed; copying is deleted so the handle is
// closed only once.
class WinFillFile final : public FillFile {
public:
    WinFillFile(HANDLE handle, fs::path path) : handle_(handle), path_(std::move(path)) {}
    ~WinFillFile() override { ::CloseHandle(handle_); }
    WinFillFile(const WinFillFile&) = delete;
    WinFillFile& operator=(const WinFillFile&) = delete;

    // Loops until the whole span is taken, asking at most 1 << 30 bytes per call so the count fits
    // a DWORD: a 3 GiB span goes in three calls.
    WriteResult Write(std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const DWORD ask =
                static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
            DWORD wrote = 0;
            if (!::WriteFile(handle_, bytes.data() + done, ask, &wrote, nullptr))
                return Refused(done, ::GetLastError(), path_);
            // A call that succeeds but takes nothing is reported as a full disk, so the loop
            // cannot spin forever.
            if (wrote == 0)
                return Refused(done, ERROR_DISK_FULL, path_);
            done += wrote;
        }
        return WriteResult{done, WriteStop::None, {}};
    }

    // Reports zero written, as a flush adds no bytes; success is a default result with stop None.
    WriteResult Flush() override {
        if (!::FlushFileBuffers(handle_))
            return Refused(0, ::GetLastError(), path_);
        return {};
    }

private:
    HANDLE handle_;
    fs::path path_;
};

class WinFillTarget final : public FillTarget {
public:
    SpaceFigures Space(const FolderHandle& held) override {
        const fs::path& folder = held.path();  // the held handle keeps the folder there
        ULARGE_INTEGER available{}, total{}, free{};
        // `available` already counts this caller's quota, so it goes straight into availableBytes;
        // reservedBytes stays zero here.
        if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &free)) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               "Cannot read the free space: " + SystemErrorText(::GetLastError()) +
                                   ": " + PathUtf8(folder));
        }
        SpaceFigures space;
        const FileSystemPlace place = FileSystemOf(folder);
        space.fileSystem = place.type;
        space.availableBytes = available.QuadPart;
        DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
        // The block size is the cluster size, for example 8 sectors of 512 bytes giving 4096,
        // asked of the volume's mount path; 4096 is used when the call fails.
        space.blockSize = ::GetDiskFreeSpaceW(place.mountPoint.c_str(), &sectorsPerCluster,
                                              &bytesPerSector, &freeClusters, &clusters)
                              ? std::uint64_t{sectorsPerCluster} * bytesPerSector
                              : 4096;
        return space;
    }

    std::unique_ptr<FillFile> Create(const FolderHandle& folder, const fs::path& name,
                                     WriteResult& failure) override {
        const fs::path file = folder.PathOf(name);
        // CREATE_NEW fails when the name exists, and a share mode of 0 keeps any other open of the
        // file out while this handle holds it.
        const HANDLE handle = ::CreateFileW(
            LongPathForm(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT,
            nullptr);
        // `failure` says why, for example an existing name ends up as Failed through Refused.
        if (handle == INVALID_HANDLE_VALUE) {
            failure = Refused(0, ::GetLastError(), file);
            return nullptr;
        }
        return std::make_unique<WinFillFile>(handle, file);
    }
};

}  // namespace

// One function-local static, built on the first call and shared by every caller after it.
FillTarget& SystemFillTarget() {
    static WinFillTarget target;
    return target;
}

}  // namespace crds::platform

#endif  // _WIN32
