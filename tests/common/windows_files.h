#pragma once
// What the Windows tests do to files behind the back of the code under test, through the
// system's own calls and always in the extended path form ("\\?\"), so that a test of a
// long path never leans on the code it tests: whole files, attributes, another program's
// open handle, folder trees deeper than the classic limit, junctions and symbolic links.
#ifdef _WIN32

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace crds::test {

// The classic limit of a Windows path, in characters, its terminator included.
inline constexpr std::size_t kClassicPathLimit = MAX_PATH;

inline std::wstring Extended(const std::filesystem::path& path) {
    std::error_code ec;
    std::wstring full = std::filesystem::absolute(path, ec).make_preferred().wstring();
    return full.rfind(L"\\\\?\\", 0) == 0 ? full : L"\\\\?\\" + full;
}

// An open handle that another program might hold.
class OtherHandle {
public:
    OtherHandle(const std::filesystem::path& path, DWORD access, DWORD share)
        : handle_(::CreateFileW(Extended(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr)),
          error_(handle_ == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS) {}
    ~OtherHandle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;

    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD error() const { return error_; }  // why it did not open

private:
    HANDLE handle_;
    DWORD error_;
};

inline bool WriteWhole(const std::filesystem::path& path, const std::string& content) {
    const HANDLE handle = ::CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok =
        ::WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    ::CloseHandle(handle);
    return ok && written == content.size();
}

// The whole content, or "<missing>" when the file cannot be opened.
inline std::string ReadWhole(const std::filesystem::path& path) {
    // Sharing everything: the run holds the file it rewrites open up to its delete.
    const HANDLE handle = ::CreateFileW(Extended(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string content;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(handle, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        content.append(buffer, got);
    ::CloseHandle(handle);
    return content;
}

inline bool Exists(const std::filesystem::path& path) {
    return ::GetFileAttributesW(Extended(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline DWORD AttributesOf(const std::filesystem::path& path) {
    return ::GetFileAttributesW(Extended(path).c_str());
}

inline bool SetAttributesOf(const std::filesystem::path& path, DWORD attributes) {
    return ::SetFileAttributesW(Extended(path).c_str(), attributes) != 0;
}

inline bool MakeFolder(const std::filesystem::path& path) {
    return ::CreateDirectoryW(Extended(path).c_str(), nullptr) != 0;
}

// Folders below `root`, one inside the other, until the path of the deepest is longer
// than `length` characters; returns that path in its plain form.
inline std::filesystem::path DeepFolder(const std::filesystem::path& root, std::size_t length) {
    std::filesystem::path folder = root;
    for (wchar_t letter = L'a'; folder.native().size() <= length; ++letter) {
        folder /= std::wstring(60, letter);
        MakeFolder(folder);
    }
    return folder;
}

// The names directly inside a folder (no "." or ".."), in listing order.
inline std::vector<std::wstring> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileW((Extended(folder) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

// A junction (mount point) at `link` to the folder `target`; false when the file system
// or the system does not make one. No privilege is needed, unlike a symbolic link.
inline bool MakeJunction(const std::filesystem::path& link, const std::filesystem::path& target) {
    if (!MakeFolder(link))
        return false;
    const HANDLE handle =
        ::CreateFileW(Extended(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring print = std::filesystem::absolute(target).wstring();
    const std::wstring substitute = L"\\??\\" + print;
    // The mount-point reparse buffer: tag, sizes and offsets, then both names, each with
    // its terminator.
    const auto substituteBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    const auto printBytes = static_cast<WORD>(print.size() * sizeof(wchar_t));
    const WORD pathBytes = substituteBytes + sizeof(wchar_t) + printBytes + sizeof(wchar_t);
    const WORD dataBytes = 4 * sizeof(WORD) + pathBytes;
    std::vector<unsigned char> buffer(8 + dataBytes, 0);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD fields[] = {
        dataBytes, 0, 0, substituteBytes, static_cast<WORD>(substituteBytes + sizeof(wchar_t)),
        printBytes};
    std::memcpy(buffer.data(), &tag, sizeof(tag));
    std::memcpy(buffer.data() + 4, fields, sizeof(fields));
    std::memcpy(buffer.data() + 16, substitute.c_str(), substituteBytes);
    std::memcpy(buffer.data() + 16 + substituteBytes + sizeof(wchar_t), print.c_str(), printBytes);
    DWORD returned = 0;
    const BOOL ok =
        ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                          static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    ::CloseHandle(handle);
    if (!ok) {
        ::RemoveDirectoryW(Extended(link).c_str());
        return false;
    }
    return (AttributesOf(link) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A symbolic link at `link` to `target`; false when it cannot be made (it needs the
// privilege or developer mode) or does not come out as a link.
inline bool MakeSymbolicLink(const std::filesystem::path& link, const std::filesystem::path& target,
                             bool toFolder) {
#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif
    const DWORD flags = (toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (!::CreateSymbolicLinkW(Extended(link).c_str(), Extended(target).c_str(), flags))
        return false;
    const DWORD attributes = AttributesOf(link);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace crds::test

#endif  // _WIN32
