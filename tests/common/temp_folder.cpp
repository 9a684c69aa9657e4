/*
 * Makes a uniquely named folder under the system's temporary folder and removes its whole tree
 * when destroyed, with helpers to write files and folders inside it, read a file whole and tell
 * whether the process runs as root. The name joins the process id, a counter shared by every
 * TempFolder in the process and a random number. Removal raises nothing: errors go into an
 * error_code or are left to the Windows calls.
 */
#include "common/temp_folder.h"

#include <unistd.h>  // getpid, which MinGW has too

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace crds::test {

namespace fs = std::filesystem;

#ifdef _WIN32
namespace {

// Read-only attributes cleared first; a link to a folder goes as the link, only a real
// folder is entered.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring full = folder + L"\\" + name;
            ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Attributes come from the listing, read before the clear above, so a folder is still
            // seen as one and a reparse point as a link.
            const DWORD attributes = data.dwFileAttributes;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                ::DeleteFileW(full.c_str());
            } else {
                // A junction or folder link is removed as the link alone; entering it would delete
                // what it points to.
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

}  // namespace
#endif

TempFolder::TempFolder() {
    // Static and atomic, so folders made in one process, even from different threads, differ here.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const auto name = "crds-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                      "-" + std::to_string(random());
    path_ = fs::temp_directory_path() / name;
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
#ifdef _WIN32
    // In the extended form, so that a tree deeper than the classic limit goes too.
    std::error_code ec;
    // The extended form takes no relative parts, hence the absolute path first.
    RemoveTree(L"\\\\?\\" + fs::absolute(path_, ec).wstring());
#else
    std::error_code ec;
    // Each folder gets owner read, write and search back when it is visited, before the iterator
    // descends into it, so a locked subfolder can be listed and emptied; links are skipped, so
    // their targets keep their modes.
    for (auto it = fs::recursive_directory_iterator(
             path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
#endif
}

fs::path TempFolder::file(const fs::path& relative, const std::string& content) const {
    const auto full = path_ / relative;
    fs::create_directories(full.parent_path());
    // Overwrites any file already there; binary, so the content lands byte for byte.
    std::ofstream(full, std::ios::binary) << content;
    return full;
}

fs::path TempFolder::folder(const fs::path& relative) const {
    const auto full = path_ / relative;
    fs::create_directories(full);
    return full;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool RunningAsRoot() {
#ifdef _WIN32
    return false;  // no such user; what stands in for it is an administrator's rights
#else
    return ::geteuid() == 0;
#endif
}

}  // namespace crds::test
