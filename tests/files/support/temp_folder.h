#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it
// (permissions restored first, so a test that locked a subfolder still cleans up; on
// Windows read-only attributes cleared, and links removed without going through them).

#include <unistd.h>  // getpid, which MinGW has too

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace crds::test {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        const auto name = "crds-files-" + std::to_string(::getpid()) + "-" +
                          std::to_string(counter++) + "-" + std::to_string(random());
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
#ifdef _WIN32
        // In the extended form, so that a tree deeper than the classic limit goes too.
        std::error_code ec;
        RemoveTree(L"\\\\?\\" + std::filesystem::absolute(path_, ec).wstring());
#else
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 path_, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
            }
        }
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
#endif
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const {
        return path_;
    }

    // Writes a file (creating its folders) and returns its path.
    std::filesystem::path file(const std::filesystem::path& relative,
                               const std::string& content = "x") const {
        const auto full = path_ / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    std::filesystem::path folder(const std::filesystem::path& relative) const {
        const auto full = path_ / relative;
        std::filesystem::create_directories(full);
        return full;
    }

private:
#ifdef _WIN32
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW data{};
        const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring full = folder + L"\\" + name;
                ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                const DWORD attributes = data.dwFileAttributes;
                if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    ::DeleteFileW(full.c_str());
                } else {
                    // A link to a folder goes as the link; only a real folder is entered.
                    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                        RemoveTree(full);
                    ::RemoveDirectoryW(full.c_str());
                }
            } while (::FindNextFileW(find, &data));
            ::FindClose(find);
        }
        ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::RemoveDirectoryW(folder.c_str());
    }
#endif

    std::filesystem::path path_;
};

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Root reads and writes everything, so permission checks cannot be shown as root.
inline bool RunningAsRoot() {
#ifdef _WIN32
    return false;  // no such user; what stands in for it is an administrator's rights
#else
    return ::geteuid() == 0;
#endif
}

}  // namespace crds::test
