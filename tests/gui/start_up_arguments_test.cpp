// `crds FILE_OR_FOLDER...` and where the program finds its side files: the command line
// read into full paths, those paths listed as a drop of them would be, and the side files
// found beside the executable or in the installation's share/crds.
#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>
#include <fstream>

#include "gui/window/side_files_folder.h"
#include "gui/window/start_up_arguments.h"
#include "support/add_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using Action = StartUpArguments::Action;

TEST(StartUpArguments, ReadsPathsAndTheFewOptions) {
    struct Case {
        const char* name;
        QStringList arguments;
        Action action;
        QStringList paths;
    };
    const Case cases[] = {
        {"nothing", {}, Action::Run, {}},
        {"absolute paths, kept exactly",
         {"/a/b.txt", "/x/../y//z"},
         Action::Run,
         {"/a/b.txt", "/x/../y//z"}},
        {"relative paths, from the current folder",
         {"b.txt", "sub/c", "../d"},
         Action::Run,
         {"/work/here/b.txt", "/work/here/sub/c", "/work/here/../d"}},
        {"file addresses", {"file:///a/with%20blank.txt"}, Action::Run, {"/a/with blank.txt"}},
        {"empty arguments name nothing", {"", "/a"}, Action::Run, {"/a"}},
        {"names beginning with '~' are given like any other",
         {"~lock.doc"},
         Action::Run,
         {"/work/here/~lock.doc"}},
        {"after --, dashes are names",
         {"--", "--help", "-x"},
         Action::Run,
         {"/work/here/--help", "/work/here/-x"}},
        {"a lone dash is a name", {"-"}, Action::Run, {"/work/here/-"}},
        {"--help", {"/a", "--help"}, Action::Help, {"/a"}},
        {"-h", {"-h"}, Action::Help, {}},
        {"--version", {"--version"}, Action::Version, {}},
        {"an unknown option", {"--delete-all", "/a"}, Action::Error, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartUpArguments got = ParseStartUpArguments(c.arguments, "/work/here");
        EXPECT_EQ(got.action, c.action);
        EXPECT_EQ(got.paths, c.paths);
        EXPECT_EQ(got.error.isEmpty(), c.action != Action::Error);
    }
    EXPECT_TRUE(ParseStartUpArguments({"--delete-all"}, "/").error.contains("--delete-all"));
}

// The paths reach the list as a drop of them: a folder's tree walked ('~' names left
// out), a file listed as given ('~' or not, even when gone), a link as itself. Nothing
// is asked and nothing is deleted.
TEST(StartUpArguments, PathsAreListedAsADropOfThem) {
    test::AddWindow w;
    for (const char* file : {"tree/a.txt", "tree/~lock.txt", "tree/sub/b.doc", "~single.txt"})
        w.files.file(file, "content");
    fs::create_symlink(w.files.path() / "tree/a.txt", w.files.path() / "link.txt");
    const auto at = [&](const char* relative) { return test::Text(w.files.path() / relative); };

    const StartUpArguments arguments =
        ParseStartUpArguments({at("~single.txt"), at("tree"), at("link.txt"), at("gone.txt")}, "/");
    w.form.openPaths(arguments.paths);

    EXPECT_EQ(w.items(), (QStringList{at("~single.txt"), at("tree") + "/a.txt",
                                      at("tree") + "/sub/b.doc", at("link.txt"), at("gone.txt")}));
    EXPECT_TRUE(w.ui.shown().empty());
    EXPECT_TRUE(fs::exists(w.files.path() / "tree/a.txt"));
    EXPECT_FALSE(w.form.isBusy());
}

TEST(SideFilesFolder, BesideTheExecutableFirstThenTheInstallationsShare) {
    struct Case {
        const char* name;
        std::vector<const char*> files;  // below the prefix
        const char* found;               // relative to the prefix
    };
    const Case cases[] = {
        {"the build tree: beside the executable", {"bin/HAND-M.CUR", "bin/Samples/a.txt"}, "bin"},
        {"beside wins over share", {"bin/x/o.cjs", "share/crds/x/o.cjs"}, "bin"},
        {"an installation: share/crds",
         {"share/crds/Splash/s.png", "share/crds/Samples/a.txt"},
         "share/crds"},
        {"neither: beside, running without side files", {"bin/other.txt"}, "bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder prefix;
        prefix.folder("bin");
        for (const char* file : c.files)
            prefix.file(file);
        EXPECT_EQ(SideFilesFolder(prefix.path() / "bin").lexically_normal(),
                  (prefix.path() / c.found).lexically_normal());
    }
}

}  // namespace
}  // namespace crds
