#pragma once
// A small file system of a given type in a loop image, mounted for the length of a test
// that must see how a real file system places bytes. Needs root, loop devices and the
// file system's tools; where any is missing, ok() is false and why() says what to skip
// for. Everything is unmounted and removed at the end.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace crds::test {

class LoopMount {
public:
    // mkfs: the program that makes the file system ("mkfs.btrfs"); size as truncate
    // takes it ("128M").
    LoopMount(const std::string& mkfs, const std::string& size) {
        if (::geteuid() != 0) {
            why_ = "needs root to mount a loop device";
            return;
        }
        if (!Run("command -v " + mkfs + " && command -v mount")) {
            why_ = mkfs + " is not installed";
            return;
        }
        std::random_device random;
        base_ = std::filesystem::temp_directory_path() /
                ("crds-loop-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(base_ / "mnt");
        const std::string image = Quote(base_ / "fs.img");
        if (!Run("truncate -s " + size + " " + image) || !Run(mkfs + " -q -f " + image)) {
            why_ = mkfs + " failed";
            return;
        }
        if (!Run("mount -o loop " + image + " " + Quote(path()))) {
            why_ = "cannot mount a loop device here";
            return;
        }
        mounted_ = true;
    }
    ~LoopMount() {
        if (mounted_)
            Run("umount " + Quote(path()));
        std::error_code ec;
        if (!base_.empty())
            std::filesystem::remove_all(base_, ec);
    }
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    std::filesystem::path path() const { return base_ / "mnt"; }

    // How often `text` occurs in the raw image, read as it is (sync first).
    std::size_t countOnDevice(const std::string& text) const {
        std::ifstream image(base_ / "fs.img", std::ios::binary);
        std::string window;
        std::vector<char> buffer(std::size_t{1} << 20);
        std::size_t count = 0;
        while (image.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               image.gcount() > 0) {
            window.append(buffer.data(), static_cast<std::size_t>(image.gcount()));
            for (auto at = window.find(text); at != std::string::npos;
                 at = window.find(text, at + text.size()))
                ++count;
            // Keep what a match across the boundary needs, and nothing it could count twice.
            window.erase(0, window.size() - std::min(window.size(), text.size() - 1));
        }
        return count;
    }

private:
    static std::string Quote(const std::filesystem::path& path) {
        return "'" + path.string() + "'";  // temporary paths hold no quotes
    }
    static bool Run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::filesystem::path base_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace crds::test
