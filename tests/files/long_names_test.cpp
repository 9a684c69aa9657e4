// Names and paths at the edges, through the folder walk and the deletion sequence:
// characters the ANSI code page cannot hold (accents, CJK, emoji, bytes that are no
// UTF-8), names of the file system's full length, paths just under the system's limit
// and beyond it. Each case checks what the walk lists, what the run destroys, and that
// nothing else in the tree changed.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "common/test_content.h"
#include "engine/engine.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/listed_path.h"
#include "files/deletion/scrambled_name.h"
#include "files/support/tree_snapshot.h"
#include "files/walk/collect_tree_files.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::Marker;
using test::ReadAll;
using test::TempFolder;

std::string Repeat(const std::string& unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

std::vector<std::string> Sorted(std::vector<fs::path> paths) {
    std::vector<std::string> out;
    for (const auto& p : paths)
        out.push_back(p.native());
    std::sort(out.begin(), out.end());
    return out;
}

fs::path ScrambledPath(const fs::path& listed) {
    return listed.parent_path() / NativeName(ScrambledName(NameText(listed.filename().native())));
}

// Names a user's disk holds that the code page cannot (the engine reads those
// characters as '?'), next to ones it can.
const std::vector<std::string>& EdgeNames() {
    static const std::vector<std::string> names = {
        "r\xC3\xA9sum\xC3\xA9 \xC3\x84rger.txt",           // accents (in the code page)
        "\xE6\x96\x87\xE4\xBB\xB6.txt",                    // CJK
        "emoji \xF0\x9F\x98\x80\xF0\x9F\x8E\x89.txt",      // outside the BMP
        "\xCE\xA9mega \xE2\x89\x88 \xE2\x88\x91.doc",      // Greek and maths
        "notes.\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82",  // Cyrillic extension
        "latin1 \xE9t\xE9.txt",                            // bytes that are no UTF-8
        std::string(251, 'n') + ".txt",                    // 255 bytes
        Repeat("\xE5\xAD\x97", 85),                        // 85 CJK characters, 255 bytes
    };
    return names;
}

TEST(EdgeNames, AreWalkedExactlyAndDestroyedWithNothingElseTouched) {
    const TempFolder folder;
    const fs::path work = folder.folder("work");
    std::vector<fs::path> made;
    for (const std::string& name : EdgeNames())
        made.push_back(folder.file(fs::path("work") / name, Marker(3000)));
    // A folder with a CJK name (文件夹), holding an emoji name.
    made.push_back(folder.file(
        fs::path("work") / "\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9" / EdgeNames()[2], Marker(500)));
    folder.file(fs::path("outside") / EdgeNames()[1], "bystander with a CJK name");
    folder.file(fs::path("outside") / EdgeNames()[5], "bystander with a Latin-1 name");
    const auto outside = [&] { return test::SnapshotTree(folder.path() / "outside"); };
    const test::TreeSnapshot before = outside();

    // The walk lists every file byte for byte, and filters by any extension.
    EXPECT_EQ(Sorted(CollectTreeFiles(work, "*")), Sorted(made));
    EXPECT_EQ(Sorted(CollectTreeFiles(work, "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82")),
              Sorted({work / EdgeNames()[4]}));
    EXPECT_EQ(CollectTreeFiles(work, "doc").size(), 1u);

    Engine engine;
    for (const fs::path& path : CollectTreeFiles(work, "*")) {
        SCOPED_TRACE(path.native());
        const FileOutcome outcome = DeleteListedFile(engine, path);
        EXPECT_TRUE(outcome.Destroyed()) << outcome.message;
        EXPECT_TRUE(outcome.errors.empty());
        EXPECT_LE(outcome.scrambled.filename().native().size(), kMaxNameLength);
    }
    EXPECT_EQ(CollectTreeFiles(work, "*"), std::vector<fs::path>{});
    EXPECT_EQ(outside(), before);
}

TEST(EdgeNames, NamesThatScrambleAlikeNeverReplaceEachOtherOrABystander) {
    // Two CJK names of the same length both read as "??.txt" to the engine, so they
    // take the same scrambled name.
    const TempFolder folder;
    const fs::path first = folder.file("\xE6\x96\x87\xE4\xBB\xB6.txt", Marker(2000));
    const fs::path second = folder.file("\xE6\x95\xB0\xE6\x8D\xAE.txt", Marker(2100));
    ASSERT_EQ(ScrambledPath(first), ScrambledPath(second));

    // One after the other, both go: the first is gone before the second takes the name.
    Engine engine;
    EXPECT_TRUE(DeleteListedFile(engine, first).Destroyed());
    EXPECT_TRUE(DeleteListedFile(engine, second).Destroyed());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));

    // With the scrambled name already taken by an unlisted file, the listed one takes a
    // fresh name and goes; the bystander keeps its name and its content.
    const fs::path third = folder.file("\xE6\x96\x87\xE4\xBB\xB6.txt", Marker(2000));
    const fs::path bystander = folder.file(ScrambledPath(third).filename(), "not listed");
    const FileOutcome outcome = DeleteListedFile(engine, third);
    EXPECT_TRUE(outcome.Destroyed()) << outcome.message;
    EXPECT_NE(outcome.scrambled, bystander);
    EXPECT_FALSE(fs::exists(third));
    EXPECT_EQ(ReadAll(bystander), "not listed");
}

TEST(LongPaths, JustUnderTheSystemLimitAreWalkedAndDestroyed) {
    const TempFolder folder;
    // Folders of 200 bytes until the path is ~3600 bytes: with a 150-byte name (a
    // 255-byte scrambled one) every path stays below PATH_MAX.
    fs::path deep = folder.path() / "tree";
    while (deep.native().size() < 3600)
        deep /= std::string(200, 'd');
    const fs::path file = deep / (std::string(146, 'f') + ".txt");
    ASSERT_LT(ScrambledPath(file).native().size(), static_cast<std::size_t>(PATH_MAX));
    fs::create_directories(deep);
    folder.file(file.lexically_relative(folder.path()), Marker(8000));
    const fs::path accented = deep / "\xC3\xA9\xE6\x96\x87.txt";
    folder.file(accented.lexically_relative(folder.path()), Marker(100));
    const fs::path keep = folder.file(fs::path("tree") / "keep.txt", "short path, not listed");

    std::vector<fs::path> list = CollectTreeFiles(folder.path() / "tree", "txt");
    std::erase(list, keep);
    EXPECT_EQ(Sorted(list), Sorted({file, accented}));
    Engine engine;
    for (const fs::path& path : list) {
        const FileOutcome outcome = DeleteListedFile(engine, path);
        EXPECT_TRUE(outcome.Destroyed()) << outcome.message;
    }
    EXPECT_TRUE(fs::is_empty(deep));
    EXPECT_EQ(ReadAll(keep), "short path, not listed");
}

// A tree deeper than any path the system takes can only be made and removed one
// folder at a time, by descriptor.
class TooDeepTree {
public:
    explicit TooDeepTree(const fs::path& root) : root_(root) {
        fs::create_directories(root_);
        int fd = ::open(root_.c_str(), O_DIRECTORY | O_RDONLY);
        std::string path = root_.native();
        while (path.size() < PATH_MAX + 600) {
            const std::string name(250, 'x');
            ::mkdirat(fd, name.c_str(), 0755);
            const int next = ::openat(fd, name.c_str(), O_DIRECTORY | O_RDONLY);
            ::close(fd);
            fd = next;
            path += "/" + name;
            folders_.push_back(path);
        }
        const int file = ::openat(fd, "bottom.txt", O_CREAT | O_WRONLY, 0644);
        const std::string content = Marker(700);
        EXPECT_EQ(::write(file, content.data(), content.size()),
                  static_cast<ssize_t>(content.size()));
        ::close(file);
        ::close(fd);
        bottom_ = path + "/bottom.txt";
    }
    ~TooDeepTree() {
        const int fd = ::open(root_.parent_path().c_str(), O_DIRECTORY | O_RDONLY);
        RemoveAt(fd, root_.filename().c_str());
        ::close(fd);
    }
    TooDeepTree(const TooDeepTree&) = delete;
    TooDeepTree& operator=(const TooDeepTree&) = delete;

    const std::vector<std::string>& folders() const { return folders_; }
    const std::string& bottom() const { return bottom_; }

    // The bottom file's content, read by walking down one folder at a time.
    std::string ReadBottom() const {
        int fd = ::open(root_.c_str(), O_DIRECTORY | O_RDONLY);
        for (std::size_t i = 0; i < folders_.size(); ++i) {
            const int next = ::openat(fd, std::string(250, 'x').c_str(), O_DIRECTORY | O_RDONLY);
            ::close(fd);
            fd = next;
        }
        const int file = ::openat(fd, "bottom.txt", O_RDONLY);
        ::close(fd);
        std::string content;
        char buffer[4096];
        for (ssize_t n; file >= 0 && (n = ::read(file, buffer, sizeof buffer)) > 0;)
            content.append(buffer, static_cast<std::size_t>(n));
        if (file >= 0)
            ::close(file);
        return content;
    }

private:
    static void RemoveAt(int parent, const char* name) {
        const int fd = ::openat(parent, name, O_DIRECTORY | O_RDONLY | O_NOFOLLOW);
        if (fd >= 0) {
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
        } else {
            ::unlinkat(parent, name, 0);
        }
    }

    fs::path root_;
    std::vector<std::string> folders_;
    std::string bottom_;
};

TEST(LongPaths, BeyondTheSystemLimitAreReportedAndLeftWhole) {
    const TempFolder folder;
    const TooDeepTree tree(folder.path() / "deep");
    const fs::path keep = folder.file("deep/keep.txt", "reachable");

    // The walk lists what it can reach and reports each folder it cannot, once.
    std::vector<fs::path> reported;
    TreeWalk walk;
    walk.onError = [&](const fs::path& f, const RuntimeError&) { reported.push_back(f); };
    const std::vector<fs::path> listed = CollectTreeFiles(folder.path() / "deep", "*", walk);
    EXPECT_EQ(listed, std::vector<fs::path>{keep});
    ASSERT_FALSE(reported.empty());
    for (const fs::path& f : reported)
        EXPECT_GE(f.native().size(), static_cast<std::size_t>(PATH_MAX) - 1) << f.native().size();
    EXPECT_EQ(std::set<fs::path>(reported.begin(), reported.end()).size(), reported.size());

    // The run cannot rename a file it cannot reach: it says so and touches nothing.
    Engine engine;
    const FileOutcome outcome = DeleteListedFile(engine, tree.bottom());
    EXPECT_FALSE(outcome.renamed);
    EXPECT_FALSE(outcome.deleted);
    ASSERT_FALSE(outcome.errors.empty());
    EXPECT_EQ(outcome.errors[0].step, Step::Rename);
    EXPECT_EQ(tree.ReadBottom(), Marker(700));
    EXPECT_EQ(ReadAll(keep), "reachable");
}

}  // namespace
}  // namespace crds
