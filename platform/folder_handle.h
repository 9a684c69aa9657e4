#pragma once
// A folder held open, so that names in it are looked up in it and nowhere else: once
// it is open, renaming the folder, or replacing a folder above it by a link, cannot
// redirect what is done inside it. POSIX keeps a descriptor; Windows keeps a handle
// that does not share delete, so the folder cannot be moved away while it is held.

#include <filesystem>
#include <memory>

namespace crds {

#ifdef _WIN32
using NativeFolder = void*;  // HANDLE
#else
using NativeFolder = int;
#endif

class FolderHandle {
public:
    // The folder at `path`. Links on the way are followed (the user named the path);
    // with `followLast` false the folder itself must not be a link. Raises RuntimeError
    // ("Path not found: ..." and the like).
    static std::shared_ptr<const FolderHandle> Open(const std::filesystem::path& path,
                                                    bool followLast = true);

    // The subfolder `name` (a bare name) of this folder, never following a link: a link
    // or anything else that is no folder raises. `shown` is the path messages name.
    std::shared_ptr<const FolderHandle> OpenChild(const std::filesystem::path& name,
                                                  const std::filesystem::path& shown) const;

    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    NativeFolder native() const { return native_; }
    // Where the folder was when it was opened, for messages (and, on Windows, for the
    // calls that take a path: the held handle keeps the folder there).
    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder, for messages.
    std::filesystem::path PathOf(const std::filesystem::path& name) const {
        return JoinedPath(path_, name);
    }
    // `name` inside `folder`, joined by concatenation so that the folder is shown exactly
    // as it was given.
    static std::filesystem::path JoinedPath(const std::filesystem::path& folder,
                                            const std::filesystem::path& name);

    FolderHandle(NativeFolder native, std::filesystem::path path)
        : native_(native), path_(std::move(path)) {}

private:
    NativeFolder native_;
    std::filesystem::path path_;
};

}  // namespace crds
