// The real file layer on Windows. The path is looked at first, so that a link
// (symbolic link or junction), folder or device is refused without being opened; the
// open itself uses FILE_FLAG_OPEN_REPARSE_POINT, so a link is never followed, and the
// opened handle is checked again (a disk file, no reparse point, no folder). Paths go
// through LongPathForm, so that length is no limit.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/file_io.h"
#include "platform/long_path.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// ReadFile and WriteFile take a DWORD byte count, so each call is capped at 1 GiB and a larger
// transfer is split into several calls.
constexpr DWORD kMaxTransfer = DWORD{1} << 30;

[[noreturn]] void RaiseNotRegular(EntryKind kind, const fs::path& path) {
    throw RuntimeError(ErrorNumber::PathFileAccess, DescribeNotRegular(kind, path));
}

// The reparse point bit is tested first, so a junction (a folder that also carries the reparse
// point bit) is reported as Symlink rather than Directory. Anything matching none of the bits
// counts as Regular; Open checks pipes and devices separately with GetFileType.
EntryKind KindOfAttributes(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return EntryKind::Symlink;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EntryKind::Directory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return EntryKind::Device;
    return EntryKind::Regular;
}

// Splits the 64-bit offset into the two DWORD halves. For example, offset 0x100000010 gives Offset
// 0x10 and OffsetHigh 1. Each call names its own position, so two threads can read one handle at
// different offsets without sharing a file pointer.
OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

class WinFile final : public OpenFile {
public:
    WinFile(HANDLE handle, fs::path path) : handle_(handle), path_(std::move(path)) {}
    ~WinFile() override {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    WinFile(const WinFile&) = delete;
    WinFile& operator=(const WinFile&) = delete;

    HANDLE handle() const { return handle_; }
    NativeFile Native() override { return handle_; }

    std::uint64_t Size() override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(handle_, &size))
            RaiseSystemError(::GetLastError(), path_, FailedOn::Content);
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    // Stops early only on ERROR_HANDLE_EOF or a zero-byte read. A short return therefore means the
    // end of the file, which is what OpenFile::Read promises.
    std::size_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            OVERLAPPED overlapped = At(offset + done);
            DWORD got = 0;
            const auto chunk =
                static_cast<DWORD>(std::min<std::size_t>(count - done, kMaxTransfer));
            if (!::ReadFile(handle_, data + done, chunk, &got, &overlapped)) {
                const DWORD err = ::GetLastError();
                if (err == ERROR_HANDLE_EOF)
                    break;
                RaiseSystemError(err, path_, FailedOn::Content);
            }
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    // A call that succeeds but writes nothing is raised as ERROR_WRITE_FAULT. Without that check,
    // the loop could spin forever.
    void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            OVERLAPPED overlapped = At(offset + done);
            DWORD put = 0;
            const auto chunk =
                static_cast<DWORD>(std::min<std::size_t>(count - done, kMaxTransfer));
            if (!::WriteFile(handle_, data + done, chunk, &put, &overlapped))
                RaiseSystemError(::GetLastError(), path_, FailedOn::Content);
            if (put == 0)
                RaiseSystemError(ERROR_WRITE_FAULT, path_, FailedOn::Content);
            done += put;
        }
    }

    void Flush() override {
        if (!::FlushFileBuffers(handle_))
            RaiseSystemError(::GetLastError(), path_, FailedOn::Content);
    }

    // Sets the end of the file through the handle itself, so the file pointer is neither needed
    // nor moved.
    void Truncate(std::uint64_t length) override {
        FILE_END_OF_FILE_INFO info{};
        info.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
        if (!::SetFileInformationByHandle(handle_, FileEndOfFileInfo, &info, sizeof(info)))
            RaiseSystemError(::GetLastError(), path_, FailedOn::Content);
    }

    // The handle is marked invalid before CloseHandle runs, so the destructor never closes it a
    // second time, even when this call throws.
    void Close() override {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(handle))
            RaiseSystemError(::GetLastError(), path_, FailedOn::Content);
    }

private:
    HANDLE handle_;
    fs::path path_;
};

class WinFileLayer final : public FileLayer {
public:
    // Any failure, including denied access, yields the default EntryInfo, i.e. Missing with size
    // 0. The size is assembled from its two 32-bit halves.
    EntryInfo Inspect(const fs::path& path) noexcept override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(LongPathForm(path).c_str(), GetFileExInfoStandard, &data))
            return {};
        EntryInfo info;
        info.kind = KindOfAttributes(data.dwFileAttributes);
        if (info.kind == EntryKind::Regular) {
            info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
        return info;
    }

    std::unique_ptr<OpenFile> OpenRead(const fs::path& path) override {
        return Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    }

    std::unique_ptr<OpenFile> OpenWrite(const fs::path& path) override {
        // Nobody else writes while the file is rewritten.
        return Open(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
    }

    std::unique_ptr<OpenFile> OpenUpdate(const FolderHandle& folder,
                                         const fs::path& name) override {
        // The held folder handle keeps the folder where its path says.
        // DELETE access: the deletion sequence deletes the file through this handle.
        return Open(folder.PathOf(name), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                    OPEN_EXISTING);
    }

    // CREATE_NEW fails on any name that stands, a link included.
    std::unique_ptr<OpenFile> Create(const fs::path& path) {
        return Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
    }

private:
    // Missing passes the first check so that OPEN_ALWAYS and CREATE_NEW can create the file, while
    // OPEN_EXISTING then fails with the system's error. FILE_FLAG_OPEN_REPARSE_POINT opens a link
    // itself, so a link swapped in after Inspect is caught by the attribute check below.
    std::unique_ptr<OpenFile> Open(const fs::path& path, DWORD access, DWORD share,
                                   DWORD disposition) {
        const EntryInfo before = Inspect(path);
        if (before.kind != EntryKind::Missing && before.kind != EntryKind::Regular)
            RaiseNotRegular(before.kind, path);
        const HANDLE handle =
            ::CreateFileW(LongPathForm(path).c_str(), access, share, nullptr, disposition,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            RaiseSystemError(::GetLastError(), path, FailedOn::Content);
        // The handle is wrapped before the checks, so every throw below closes it through the
        // WinFile destructor.
        auto file = std::make_unique<WinFile>(handle, path);
        switch (::GetFileType(handle)) {
            case FILE_TYPE_DISK:
                break;
            case FILE_TYPE_PIPE:
                // RaiseNotRegular never returns, so this case does not fall through into default.
                RaiseNotRegular(EntryKind::Fifo, path);
            default:
                RaiseNotRegular(EntryKind::Device, path);
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(handle, &info))
            RaiseSystemError(::GetLastError(), path, FailedOn::Content);
        // The attributes are read again from the opened handle. A folder or reparse point that
        // took the path between Inspect and CreateFileW is refused here.
        const EntryKind kind = KindOfAttributes(info.dwFileAttributes);
        if (kind != EntryKind::Regular)
            RaiseNotRegular(kind, path);
        return file;
    }
};

}  // namespace

// Built once, on the first call; every caller shares that one layer.
std::shared_ptr<FileLayer> RealFileLayer() {
    static const auto layer = std::make_shared<WinFileLayer>();
    return layer;
}

// Always reports the hold as taken. Other writers are kept out by the FILE_SHARE_READ share mode
// of OpenWrite and OpenUpdate instead.
bool HoldForRewrite(NativeFile) noexcept {
    return true;
}

// Create is not part of FileLayer, so a temporary WinFileLayer is made for the call. The layer
// holds no state, so it behaves exactly like the shared one.
std::unique_ptr<OpenFile> CreateNewFile(const fs::path& path) {
    return WinFileLayer().Create(path);
}

}  // namespace crds

#endif  // _WIN32
