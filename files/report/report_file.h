#pragma once
// A report file the user keeps (a deletion run's, a free-space wipe's): made anew before
// the work it reports begins, so that a name that cannot be taken stops the work before
// anything is done, and written whole once the work is over. It is never a file that
// was there and never reached through a link standing at its name; on POSIX it is
// readable by its owner alone. Once written, the file and then its folder are flushed,
// so that after a power cut the report is there under its name.

#include <filesystem>
#include <memory>
#include <string>

namespace crds {

class OpenFile;

class NewReportFile {
public:
    // Makes the file at `path`. Raises RuntimeError when it cannot: the name is taken
    // (by anything, a dangling link included), the folder is missing or closed.
    explicit NewReportFile(const std::filesystem::path& path);
    ~NewReportFile();
    NewReportFile(const NewReportFile&) = delete;
    NewReportFile& operator=(const NewReportFile&) = delete;

    // Writes `text` as the whole file, flushes and closes it, then flushes its folder.
    // Once only. Raises RuntimeError when any of that fails; the file is closed either way.
    void Write(const std::string& text);

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::unique_ptr<OpenFile> file_;
};

}  // namespace crds
