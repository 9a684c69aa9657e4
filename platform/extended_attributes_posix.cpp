/*
 * Destroys a file's user-content attributes on POSIX in three passes over one list of names. First
 * each value is overwritten with random bytes, then the file is flushed, then each name is
 * removed. The first failure stops the work and is reported, and destroyed counts only the
 * removals done before it. Names come from flistxattr and are kept only when they begin with
 * "user." or "trusted.".
 */
#ifndef _WIN32

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/extended_attributes.h"
#include "platform/random_fill.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

// The names, each ending in '\0', as the system lists them.
std::vector<std::string> AttributeNames(int fd, int& err) {
    err = 0;
    for (;;) {
        // Passing a null buffer asks only for the size the list needs.
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            err = errno;
            return {};
        }
        std::vector<char> list(static_cast<std::size_t>(size) + 1);
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0) {
            if (errno == ERANGE)
                continue;  // an attribute was added meanwhile
            err = errno;
            return {};
        }
        std::vector<std::string> names;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            // Each name runs up to its '\0'. A 14-byte list "user.a\0user.b\0" gives two names, at
            // offsets 0 and 7.
            const std::string name(list.data() + at);
            at += name.size() + 1;
            if (!name.empty())
                names.push_back(name);
        }
        return names;
    }
}

// Attributes a user writes: these hold content. Access lists and security labels do
// not, and the system would refuse random bytes in them.
bool HoldsUserContent(std::string_view name) {
    // rfind from position 0 is a starts-with test: "user.comment" matches and "security.selinux"
    // does not.
    return name.rfind("user.", 0) == 0 || name.rfind("trusted.", 0) == 0;
}

std::string Failed(const char* what, const std::string& name, const fs::path& shown, int err) {
    return std::string(what) + (name.empty() ? "" : " " + name) + " of " + shown.string() + " (" +
           std::generic_category().message(err) + ")";
}

}  // namespace

AttributesResult DestroyExtendedAttributes(NativeFile file, const fs::path& shown) noexcept {
    AttributesResult result;
    try {
        int err = 0;
        const std::vector<std::string> all = AttributeNames(file, err);
        if (err != 0) {
            // A file system without attributes has nothing to destroy.
            if (err != ENOTSUP && err != EBADF)
                result.failure = Failed("Cannot list the attributes", "", shown, err);
            return result;
        }
        std::vector<std::string> names;
        for (const auto& name : all) {
            if (HoldsUserContent(name))
                names.push_back(name);
        }
        if (names.empty())
            return result;
        std::vector<std::uint8_t> bytes;
        for (const auto& name : names) {
            // Reads the current length so the random value has the same size as the old one; a
            // value of length 0 stays length 0.
            const ssize_t size = ::fgetxattr(file, name.c_str(), nullptr, 0);
            if (size < 0) {
                result.failure = Failed("Cannot read the attribute", name, shown, errno);
                return result;
            }
            bytes.resize(static_cast<std::size_t>(size));
            FillRandom(bytes);
            // XATTR_REPLACE fails, instead of creating the attribute, when the attribute has gone
            // since it was listed.
            if (::fsetxattr(file, name.c_str(), bytes.data(), bytes.size(), XATTR_REPLACE) != 0) {
                result.failure = Failed("Cannot overwrite the attribute", name, shown, errno);
                return result;
            }
        }
        // The new values reach the disk before the names go, as the content does.
        if (::fsync(file) != 0) {
            result.failure = Failed("Cannot flush the attributes", "", shown, errno);
            return result;
        }
        for (const auto& name : names) {
            if (::fremovexattr(file, name.c_str()) != 0) {
                result.failure = Failed("Cannot remove the attribute", name, shown, errno);
                return result;
            }
            ++result.destroyed;
        }
        (void)::fsync(file);
    } catch (const std::exception& error) {
        // An exception, such as a failed allocation, ends the work here and its text becomes the
        // failure.
        result.failure = error.what();
    }
    return result;
}

}  // namespace crds::platform

#endif  // _WIN32
