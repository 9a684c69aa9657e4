#pragma once
// A folder tree deeper than any path the system takes (PATH_MAX): made, filled and
// removed one folder at a time by descriptor, as nothing can reach its bottom by path.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace crds::test {

class DeepTree {
public:
    // `parent`/`name`/x.../x... (folders of 250 'x') until the bottom's path, as seen
    // from `parent`, is well beyond PATH_MAX.
    DeepTree(const std::filesystem::path& parent, const std::string& name)
        : parent_(::open(parent.c_str(), O_DIRECTORY | O_RDONLY)), name_(name), shown_(name) {
        ::mkdirat(parent_, name.c_str(), 0755);
        bottom_ = ::openat(parent_, name.c_str(), O_DIRECTORY | O_RDONLY);
        const std::string step(250, 'x');
        while (shown_.size() < PATH_MAX + 600) {
            ::mkdirat(bottom_, step.c_str(), 0755);
            const int next = ::openat(bottom_, step.c_str(), O_DIRECTORY | O_RDONLY);
            ::close(bottom_);
            bottom_ = next;
            shown_ += "/" + step;
        }
    }
    ~DeepTree() {
        ::close(bottom_);
        RemoveAt(parent_, name_.c_str());
        ::close(parent_);
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    // The bottom folder, open.
    int bottom() const { return bottom_; }
    // Its path as seen from the parent folder: longer than the system takes.
    const std::string& BottomPath() const { return shown_; }

    // Writes a file into the bottom folder.
    void File(const std::string& name, const std::string& content, mode_t mode = 0644) const {
        const int fd = ::openat(bottom_, name.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0)
            return;
        // A short write shows as a file the test does not expect.
        [[maybe_unused]] const ssize_t written = ::write(fd, content.data(), content.size());
        ::fchmod(fd, mode);
        ::close(fd);
    }

    // The names left in the bottom folder.
    std::vector<std::string> BottomNames() const {
        std::vector<std::string> names;
        DIR* dir = ::fdopendir(::dup(bottom_));
        if (dir == nullptr)
            return names;
        ::rewinddir(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        return names;
    }

private:
    static void RemoveAt(int parent, const char* name) {
        const int fd = ::openat(parent, name, O_DIRECTORY | O_RDONLY | O_NOFOLLOW);
        if (fd < 0) {
            ::unlinkat(parent, name, 0);
            return;
        }
        DIR* dir = ::fdopendir(fd);
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string n = entry->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        for (const std::string& n : names)
            RemoveAt(::dirfd(dir), n.c_str());
        ::closedir(dir);
        ::unlinkat(parent, name, AT_REMOVEDIR);
    }

    int parent_;
    std::string name_;
    std::string shown_;
    int bottom_ = -1;
};

}  // namespace crds::test
