// "Add All File(s) In Folder" and a drop of the same folder, end to end through the main
// window (offscreen, answers scripted, the list shown), against `find DIR -type f` on the
// same tree, timed in the same run. Then "Start Deleting File(s)" over the full list,
// answered No: the look at every listed file before the question, against a plain lstat
// of the same files. The tree holds 100 files in each of 1,000 folders
// (100,000 files) unless a folder count is given; it is made in the temporary folder (or
// $CRDS_WALK_BENCH_DIR) and removed at the end. Everything runs on a warm cache.
//   crds-gui-bench [folders] [rounds]
// Prints each command's time, find's time and their ratio (medians over the rounds), the
// look before the question against lstat, and the memory the full list takes per item.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "gui/common/path_qstring.h"
#include "gui/report/ui_services.h"
#include "gui/window/form1.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFilesPerFolder = 100;
constexpr int kFoldersPerTop = 100;  // a top folder and 99 folders inside it

// Answers the folder command: every extension, then the tree's root.
class ScriptedAnswers : public crds::UiServices {
public:
    explicit ScriptedAnswers(QString folder) : folder_(std::move(folder)) {}
    Answer messageBox(QWidget*, const QString& text, const QString&, Icon, Buttons,
                      Answer) override {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        return Answer::No;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        return QStringLiteral("*");
    }
    QString openFileDialog(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFileDialog(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString pickFolder(QWidget*, const QString&) override { return folder_; }
    bool openUrl(const QString&) override { return false; }
    bool openFolder(const QString&) override { return false; }

private:
    QString folder_;
};

void FillFolder(const fs::path& folder) {
    fs::create_directories(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) {
        const fs::path file = folder / ("file" + std::to_string(i) + ".txt");
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + file.string());
        ::close(fd);
    }
}

class Tree {
public:
    explicit Tree(int folders) {
        const char* base = std::getenv("CRDS_WALK_BENCH_DIR");
        root_ = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                ("crds-gui-bench-" + std::to_string(::getpid()));
        for (int made = 0, top = 0; made < folders; ++top) {
            const fs::path topFolder = root_ / ("top" + std::to_string(top));
            FillFolder(topFolder);
            ++made;
            for (int s = 1; s < kFoldersPerTop && made < folders; ++s, ++made)
                FillFolder(topFolder / ("sub" + std::to_string(s)));
        }
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

template <class Action>
double Time(Action&& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return Seconds(std::chrono::steady_clock::now() - start);
}

// find's whole output is read, as the commands build every path.
long RunFind(const fs::path& root) {
    const std::string command = "find '" + root.string() + "' -type f";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run find");
    long lines = 0;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        for (std::size_t i = 0; i < n; ++i)
            lines += buffer[i] == '\n';
    }
    ::pclose(pipe);
    return lines;
}

// The floor of the look before the question: one lstat per listed file.
long LstatAll(const std::vector<fs::path>& paths) {
    long found = 0;
    struct stat st {};
    for (const fs::path& path : paths)
        found += ::lstat(path.c_str(), &st) == 0 ? 1 : 0;
    return found;
}

// Resident and peak memory of this process, in kilobytes.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    }
    return -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int folders = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (folders < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: crds-gui-bench [folders] [rounds]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The splash reads the settings store: keep it away from the user's own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    std::printf("making %d folders of %d files...\n", folders, kFilesPerFolder);
    std::fflush(stdout);
    const Tree tree(folders);
    const long files = static_cast<long>(folders) * kFilesPerFolder;
    QTemporaryDir programFolder;

    ScriptedAnswers answers(crds::PathToQString(tree.root()));
    crds::Form1Options options;
    options.programFolder = crds::QStringToPath(programFolder.path());
    options.drawHomePage = [] { return 1; };
    options.splashPause = std::chrono::milliseconds(0);
    crds::Form1 form(answers, options);
    form.show();
    QCoreApplication::processEvents();

    QMimeData drag;
    drag.setUrls({QUrl::fromLocalFile(crds::PathToQString(tree.root()))});

    std::vector<double> addTimes;
    std::vector<double> dropTimes;
    std::vector<double> findTimes;
    std::vector<double> checkTimes;
    std::vector<double> lstatTimes;
    long rssEmpty = 0;
    long rssFull = 0;
    for (int round = 0; round < rounds; ++round) {
        form.PushButton8_Click();
        QCoreApplication::processEvents();
        if (round == 0)
            rssEmpty = StatusKb("VmRSS:");
        addTimes.push_back(Time([&] { form.PushButton3_Click(); }));
        QCoreApplication::processEvents();  // the list repaints once more at the end
        if (round == 0)
            rssFull = StatusKb("VmRSS:");
        if (form.fileList().count() != files) {
            std::fprintf(stderr, "the folder command listed %d of %ld files\n",
                         form.fileList().count(), files);
            return 1;
        }

        form.PushButton8_Click();
        QCoreApplication::processEvents();
        dropTimes.push_back(Time([&] { form.dropOnList(drag); }));
        QCoreApplication::processEvents();
        if (form.fileList().count() != files) {
            std::fprintf(stderr, "the drop listed %d of %ld files\n", form.fileList().count(),
                         files);
            return 1;
        }

        long found = 0;
        findTimes.push_back(Time([&] { found = RunFind(tree.root()); }));
        if (found != files) {
            std::fprintf(stderr, "find listed %ld of %ld files\n", found, files);
            return 1;
        }

        // The question is answered No: what is timed is the look before it.
        checkTimes.push_back(Time([&] { form.PushButton2_Click(); }));
        QCoreApplication::processEvents();
        if (form.fileList().count() != files) {
            std::fprintf(stderr, "the list holds %d of %ld files after No\n",
                         form.fileList().count(), files);
            return 1;
        }
        std::vector<fs::path> listed;
        listed.reserve(static_cast<std::size_t>(files));
        for (const QString& item : form.fileList().items())
            listed.push_back(crds::QStringToPath(item));
        lstatTimes.push_back(Time([&] { found = LstatAll(listed); }));
        if (found != files) {
            std::fprintf(stderr, "lstat found %ld of %ld files\n", found, files);
            return 1;
        }
    }

    const double add = Median(addTimes);
    const double drop = Median(dropTimes);
    const double find = Median(findTimes);
    const double check = Median(checkTimes);
    const double lstat = Median(lstatTimes);
    std::printf("files            %ld in %d folders, %d rounds (medians)\n", files, folders,
                rounds);
    std::printf("find -type f     %8.1f ms\n", 1000 * find);
    std::printf("add folder       %8.1f ms   ratio %.2f\n", 1000 * add, add / find);
    std::printf("drop folder      %8.1f ms   ratio %.2f\n", 1000 * drop, drop / find);
    std::printf("lstat each file  %8.1f ms\n", 1000 * lstat);
    std::printf("look before ask  %8.1f ms   ratio %.2f\n", 1000 * check, check / lstat);
    std::printf("memory           %ld KB for the full list, %.0f bytes per item (peak %ld KB)\n",
                rssFull - rssEmpty, 1024.0 * static_cast<double>(rssFull - rssEmpty) / files,
                StatusKb("VmHWM:"));
    return 0;
}
