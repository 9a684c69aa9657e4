#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it
// (permissions restored first, so a test that locked a subfolder still cleans up; on
// Windows read-only attributes cleared, and links removed without going through them).

#include <filesystem>
#include <string>

namespace crds::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return path_ / relative;
    }

    // Writes a file (creating its folders) and returns its path.
    std::filesystem::path file(const std::filesystem::path& relative,
                               const std::string& content = "x") const;
    // Creates a folder (and its parents) and returns its path.
    std::filesystem::path folder(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadAll(const std::filesystem::path& path);

// Root reads and writes everything, so permission checks cannot be shown as root.
bool RunningAsRoot();

}  // namespace crds::test
