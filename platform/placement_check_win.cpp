// Where a file's bytes lie, on Windows: the file system by the volume's name for it,
// the extents by the volume's retrieval pointers (NTFS gives them for data stored
// outside the file record; small files kept inside it give none and stay "not
// verified"). Flash storage is not looked for here.
#ifdef _WIN32

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <vector>

#include "platform/descriptor.h"
#include "platform/placement_check.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text != L'\0'; ++text)
        out += static_cast<char>(*text < 0x80 ? *text : L'?');
    return out;
}

std::uint64_t ClusterSize(const fs::path& path) {
    wchar_t root[MAX_PATH + 1] = {};
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!::GetVolumePathNameW(path.c_str(), root, MAX_PATH) ||
        !::GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                             &totalClusters))
        return 0;
    return std::uint64_t{sectorsPerCluster} * bytesPerSector;
}

std::optional<std::vector<Extent>> ReadExtents(HANDLE file, std::uint64_t cluster,
                                               std::uint32_t flags) {
    if (cluster == 0)
        return std::nullopt;
    std::vector<Extent> extents;
    std::vector<std::uint64_t> storage(4096);
    STARTING_VCN_INPUT_BUFFER input{};
    input.StartingVcn.QuadPart = 0;
    for (;;) {
        DWORD returned = 0;
        const BOOL ok = ::DeviceIoControl(file, FSCTL_GET_RETRIEVAL_POINTERS, &input, sizeof input,
                                          storage.data(), static_cast<DWORD>(storage.size() * 8),
                                          &returned, nullptr);
        const DWORD err = ok ? ERROR_SUCCESS : ::GetLastError();
        if (!ok && err != ERROR_MORE_DATA)
            return std::nullopt;  // resident data (ERROR_HANDLE_EOF) or no support
        const auto* pointers = reinterpret_cast<const RETRIEVAL_POINTERS_BUFFER*>(storage.data());
        LONGLONG vcn = pointers->StartingVcn.QuadPart;
        for (DWORD i = 0; i < pointers->ExtentCount; ++i) {
            const LONGLONG next = pointers->Extents[i].NextVcn.QuadPart;
            const LONGLONG lcn = pointers->Extents[i].Lcn.QuadPart;
            if (lcn != -1) {  // -1: a hole, or the unused part of a compression unit
                extents.push_back(Extent{static_cast<std::uint64_t>(vcn) * cluster,
                                         static_cast<std::uint64_t>(lcn) * cluster,
                                         static_cast<std::uint64_t>(next - vcn) * cluster, flags});
            }
            vcn = next;
        }
        if (ok || pointers->ExtentCount == 0)
            return extents;
        input.StartingVcn.QuadPart = vcn;
    }
}

// The stretches a sparse file holds data in, by FSCTL_QUERY_ALLOCATED_RANGES; nullopt
// when the file system does not answer (then every byte counts as data).
std::optional<std::vector<ByteRange>> ReadDataRanges(HANDLE file, std::uint64_t size) {
    constexpr std::size_t kMaxRanges = std::size_t{1} << 22;
    std::vector<ByteRange> ranges;
    std::vector<FILE_ALLOCATED_RANGE_BUFFER> found(512);
    FILE_ALLOCATED_RANGE_BUFFER query{};
    query.FileOffset.QuadPart = 0;
    query.Length.QuadPart = static_cast<LONGLONG>(size);
    while (static_cast<std::uint64_t>(query.FileOffset.QuadPart) < size) {
        DWORD returned = 0;
        const BOOL ok = ::DeviceIoControl(
            file, FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, found.data(),
            static_cast<DWORD>(found.size() * sizeof(FILE_ALLOCATED_RANGE_BUFFER)), &returned,
            nullptr);
        if (!ok && ::GetLastError() != ERROR_MORE_DATA)
            return std::nullopt;
        const std::size_t count = returned / sizeof(FILE_ALLOCATED_RANGE_BUFFER);
        if (count == 0) {
            if (!ok)
                return std::nullopt;  // more data, but none given: no progress possible
            break;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const auto from = static_cast<std::uint64_t>(found[i].FileOffset.QuadPart);
            const std::uint64_t to =
                std::min(size, from + static_cast<std::uint64_t>(found[i].Length.QuadPart));
            if (to > from)
                ranges.push_back(ByteRange{from, to - from});
        }
        if (ok || ranges.size() > kMaxRanges)
            break;
        const auto& last = found[count - 1];
        const LONGLONG next = last.FileOffset.QuadPart + last.Length.QuadPart;
        if (next <= query.FileOffset.QuadPart)
            return std::nullopt;
        query.Length.QuadPart -= next - query.FileOffset.QuadPart;
        query.FileOffset.QuadPart = next;
    }
    if (ranges.size() > kMaxRanges)
        return std::nullopt;
    return ranges;
}

}  // namespace

namespace {

// The look through an open handle. NTFS places data when it is written; the writer has
// flushed, so there is nothing left to place first.
FilePlacement LookAt(HANDLE file, const fs::path& path) noexcept {
    FilePlacement placement;
    try {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(file, &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                0) {
            placement.failure = "not a regular file";
            return placement;
        }
        placement.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
        wchar_t name[MAX_PATH + 1] = {};
        if (::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, nullptr, name,
                                            MAX_PATH)) {
            placement.fileSystem = Narrow(name);
            if (placement.fileSystem == "NTFS" || placement.fileSystem == "FAT" ||
                placement.fileSystem == "FAT32" || placement.fileSystem == "exFAT")
                placement.habit = WriteHabit::InPlace;
        }
        const std::uint32_t flags = (info.dwFileAttributes & FILE_ATTRIBUTE_COMPRESSED) != 0
                                        ? std::uint32_t{kExtentEncoded}
                                        : 0u;
        if (placement.habit == WriteHabit::InPlace)
            placement.extents = ReadExtents(file, ClusterSize(path), flags);
        // Only a file marked sparse can have holes; any other is data throughout.
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_SPARSE_FILE) != 0)
            placement.dataRanges = ReadDataRanges(file, placement.size);
        placement.readable = true;
    } catch (const std::exception& error) {
        placement.readable = false;
        placement.failure = error.what();
    }
    return placement;
}

}  // namespace

FilePlacement ReadPlacement(const fs::path& path, bool) noexcept {
    // Reading data is asked for too, so that a sparse file's data ranges can be listed;
    // where it is refused, the rest can still be looked at.
    const auto open = [&](DWORD access) {
        return ::CreateFileW(path.c_str(), access,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    };
    HANDLE opened = open(FILE_READ_ATTRIBUTES | FILE_READ_DATA);
    if (opened == INVALID_HANDLE_VALUE)
        opened = open(FILE_READ_ATTRIBUTES);
    const Descriptor file(opened);
    if (!file.valid()) {
        FilePlacement placement;
        placement.failure = "cannot be opened";
        return placement;
    }
    return LookAt(file.get(), path);
}

FilePlacement ReadOpenPlacement(NativeFile file, const fs::path& path, bool flushFirst,
                                const FilePlacement*) noexcept {
    if (file == NoNativeFile())
        return ReadPlacement(path, flushFirst);
    return LookAt(static_cast<HANDLE>(file), path);
}

FilePlacement ReadPlacement(const FolderHandle& folder, const fs::path& name,
                            bool flushFirst) noexcept {
    return ReadPlacement(folder.PathOf(name), flushFirst);  // the held folder stays there
}

bool OnFlashStorage(const fs::path&) noexcept {
    return false;
}

bool OnFlashStorage(const FolderHandle&, const fs::path&) noexcept {
    return false;
}

}  // namespace crds::platform

#endif  // _WIN32
