// "Start Deleting File(s)" driven through the window with scripted boxes, over real files
// in a temporary folder: the messages, the progress values, the error reports and what
// is left on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>

#include "common/forwarding_layer.h"
#include "common/loop_mount.h"
#include "engine/codepage.h"
#include "engine/container_format.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/scrambled_name.h"
#include "gui/commands/deletion_run.h"
#include "gui/commands/kept_content_check.h"
#include "gui/common/path_qstring.h"
#include "gui/window/file_list_view.h"
#include "gui/window/form1.h"
#include "support/scripted_ui_services.h"
#include "support/test_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUiServices;
using Shown = ScriptedUiServices::Shown;

constexpr char kTitle[] = "Completely Remove Documents From Storage";
constexpr char kQuestion[] = "Are you sure you wish to delete these files PERMANENTLY?";

std::string Scrambled(const std::string& name) {
    return Utf16ToUtf8(ScrambledName(Utf8ToUtf16(name)));
}

std::string Text(std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += "PLAIN-CONTENT-" + std::to_string(text.size()) + ";";
    return text.substr(0, size);
}

using test::RecordingLayer;

// A run ends in exactly "Done." where a destroyed file's old blocks are seen overwritten
// where they lay, on a disk that is no flash storage. Elsewhere (tmpfs, an SSD, a
// copy-on-write file system) the summary rightly says more, and the tests that expect
// the plain word skip. Found out by destroying a probe file the way a run does.
bool PlainDoneIn(const fs::path& folder) {
    const fs::path probe = folder / "placement-probe.bin";
    std::ofstream(probe, std::ios::binary) << std::string(std::size_t{64} << 10, 'p');
    Engine engine;
    const FileOutcome outcome = DeleteListedFile(engine, probe);
    return outcome.Destroyed() && outcome.placement.oldContent == OldContent::Overwritten &&
           !outcome.onFlash;
}

constexpr const char* kNotPlainDone =
    "the temporary folder is on flash storage or a file system whose placement is not "
    "plain in-place writing: the summary adds a note there, and this test expects exactly "
    "\"Done.\"";

class DeletionRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::WipeSettings();
        {
            test::TempFolder probeFolder;
            plainDone = PlainDoneIn(probeFolder.path());
        }
        progressBar = form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        ASSERT_NE(progressBar, nullptr);
        QObject::connect(progressBar, &QProgressBar::valueChanged, [this](int value) {
            progress.push_back(value);
            pointers.push_back(form->mousePointer());
        });
    }

    fs::path file(const std::string& name, const std::string& content = "content") {
        return folder.file(name, content);
    }
    void list(const std::vector<fs::path>& paths) {
        for (const auto& path : paths)
            form->fileList().append(PathToQString(path));
    }
    // Answers the question with Yes and runs the command as the button does.
    void runConfirmed() {
        ui.answerMessage(UiServices::Answer::Yes);
        form->PushButton2_Click();
    }
    std::vector<std::string> namesLeft() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The error reports shown, as "statement: description".
    QStringList reports() const {
        QStringList lines;
        for (const Shown& s : ui.messageBoxes()) {
            if (s.title != QStringLiteral("Application Error"))
                continue;
            const qsizetype at = s.text.indexOf(QStringLiteral(" at line "));
            lines.append(s.text.mid(at + 9, 3) + QStringLiteral(": ") +
                         s.text.left(s.text.indexOf(QStringLiteral("\r\n"))));
        }
        return lines;
    }
    Shown lastBox() const { return ui.messageBoxes().back(); }

    ScriptedUiServices ui;
    test::TestProgramFolder programFolder{false};
    test::TempFolder folder;
    std::unique_ptr<Form1> form =
        std::make_unique<Form1>(ui, test::QuietOptions(programFolder.path()));
    QProgressBar* progressBar = nullptr;
    bool plainDone = false;
    std::vector<int> progress;
    std::vector<MousePointer> pointers;
};

TEST_F(DeletionRunTest, EmptyListOnlySaysSo) {
    form->PushButton2_Click();
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    const Shown box = lastBox();
    EXPECT_EQ(box.text, QStringLiteral("No files added."));
    EXPECT_EQ(box.title, QString::fromLatin1(kTitle));
    EXPECT_EQ(box.icon, UiServices::Icon::None);
    EXPECT_EQ(box.buttons, UiServices::Buttons::Ok);
    EXPECT_TRUE(progress.empty());
}

TEST_F(DeletionRunTest, NoChangesNothing) {
    const fs::path a = file("a.txt");
    list({a});
    ui.answerMessage(UiServices::Answer::No);
    form->PushButton2_Click();

    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    const Shown box = lastBox();
    EXPECT_EQ(box.text, QString::fromLatin1(kQuestion));
    EXPECT_EQ(box.title, QStringLiteral("Delete File"));
    EXPECT_EQ(box.icon, UiServices::Icon::Question);
    EXPECT_EQ(box.buttons, UiServices::Buttons::YesNo);
    EXPECT_EQ(form->fileList().count(), 1);
    EXPECT_EQ(namesLeft(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(form->mousePointer(), MousePointer::Default);
    EXPECT_TRUE(progress.empty());
}

TEST_F(DeletionRunTest, QuestionWarnsOfFilesWhoseOldContentWouldStay) {
    if (!plainDone)
        GTEST_SKIP() << kNotPlainDone;
    const test::LoopMount btrfs("mkfs.btrfs", "128M");
    if (!btrfs.ok())
        GTEST_SKIP() << btrfs.why();
    const fs::path onBtrfs = btrfs.path() / "letter.txt";
    std::ofstream(onBtrfs) << Text(50000);
    const fs::path a = file("a.txt", Text(3000));
    const fs::path b = file("b.txt", Text(3000));
    list({a, onBtrfs, b});
    ui.answerMessage(UiServices::Answer::No);
    form->PushButton2_Click();

    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(lastBox().text,
              QString::fromLatin1(kQuestion) +
                  QStringLiteral("\n\n1 of the 3 files is on a copy-on-write file system "
                                 "(btrfs): its old content will stay on the drive."));
    EXPECT_EQ(form->fileList().count(), 3);
    EXPECT_TRUE(fs::exists(onBtrfs));
    EXPECT_EQ(namesLeft(), (std::vector<std::string>{"a.txt", "b.txt"}));

    // Confirmed all the same: "Done." names the file whose old content stayed, and asks
    // whether to wipe the free space of its file system, where that content is.
    ui.answerMessage(UiServices::Answer::Yes);  // delete
    ui.answerMessage(UiServices::Answer::No);   // wipe
    form->PushButton2_Click();
    const QString done = QStringLiteral(
                             "Done.\n\n1 file was overwritten, but the file system kept its old "
                             "content elsewhere:\n") +
                         PathToQString(onBtrfs) + QStringLiteral(" (btrfs: copy-on-write)");
    const QString offer =
        QStringLiteral("\n\nThe file system btrfs at ") + PathToQString(btrfs.path()) +
        QStringLiteral(
            " kept the old content of these files elsewhere on the drive. Wiping its "
            "free space destroys it:\ncrds-cli wipe-free ") +
        PathToQString(btrfs.path()) +
        QStringLiteral(
            "\n\nWipe the free space of this file system now? Until it ends the "
            "disk is full: other programs may fail to write meanwhile.");
    EXPECT_EQ(lastBox().text, done + offer) << lastBox().text.toStdString();
    EXPECT_EQ(lastBox().buttons, UiServices::Buttons::YesNoSaveReport);
    EXPECT_FALSE(fs::exists(onBtrfs));
    EXPECT_TRUE(fs::is_empty(btrfs.path())) << "No wipes nothing";
}

// Yes to the closing question: the free space of the btrfs image is wiped, and the
// content the file system kept is gone from the device.
TEST_F(DeletionRunTest, YesWipesTheFreeSpaceWhereTheOldContentStayed) {
    const test::LoopMount btrfs("mkfs.btrfs", "128M");
    if (!btrfs.ok())
        GTEST_SKIP() << btrfs.why();
    const std::string marker = "KEPTBYBTRFS-" + std::to_string(::getpid());
    std::string content;
    while (content.size() < 300000)
        content += marker + "-" + std::to_string(content.size()) + ";";
    const fs::path onBtrfs = btrfs.path() / "letter.txt";
    std::ofstream(onBtrfs) << content;
    ::sync();
    list({onBtrfs});
    // While the closing question is open the file is gone, but btrfs still holds its
    // content: otherwise the search below would prove nothing.
    std::size_t beforeWipe = 0;
    ui.whileShown = [&](const Shown& shown) {
        if (shown.text.startsWith("Done.")) {
            ::sync();
            beforeWipe = btrfs.countOnDevice(marker);
        }
    };
    ui.answerMessage(UiServices::Answer::Yes);  // delete
    ui.answerMessage(UiServices::Answer::Yes);  // wipe
    form->PushButton2_Click();
    ::sync();
    EXPECT_FALSE(fs::exists(onBtrfs));
    EXPECT_GT(beforeWipe, 0u);

    ASSERT_EQ(ui.messageBoxes().size(), 3u);  // delete?, Done. and wipe?, the wipe's summary
    const QString summary = lastBox().text;
    EXPECT_TRUE(summary.startsWith("Overwrote ")) << summary.toStdString();
    EXPECT_TRUE(summary.contains(" of free space on btrfs at " + PathToQString(btrfs.path())))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains("The fill was removed.")) << summary.toStdString();
    EXPECT_TRUE(fs::is_empty(btrfs.path()));
    EXPECT_EQ(form->progress(), 0);
    EXPECT_FALSE(form->isBusy());
    EXPECT_EQ(btrfs.countOnDevice(marker), 0u);
}

TEST_F(DeletionRunTest, ThreeFilesOfEveryKindAreDestroyed) {
    if (!plainDone)
        GTEST_SKIP() << kNotPlainDone;
    const fs::path readOnly = file("read-only.txt", Text(3000));
    ::chmod(readOnly.c_str(), 0444);
    list({readOnly, file(".hidden", Text(100)), file("empty.dat", "")});
    runConfirmed();

    EXPECT_EQ(progress, (std::vector<int>{33, 67, 100, 0}));
    EXPECT_EQ(pointers[0], MousePointer::Hourglass);
    EXPECT_EQ(pointers[2], MousePointer::Hourglass);
    EXPECT_EQ(form->mousePointer(), MousePointer::Default);
    EXPECT_TRUE(namesLeft().empty());
    EXPECT_EQ(form->fileList().count(), 0);
    EXPECT_FALSE(form->isBusy());
    ASSERT_EQ(ui.messageBoxes().size(), 2u);  // the question, then "Done."
    const Shown done = lastBox();
    EXPECT_EQ(done.text, QStringLiteral("Done."));
    EXPECT_EQ(done.title, QString::fromLatin1(kTitle));
    EXPECT_EQ(done.icon, UiServices::Icon::None);
}

TEST_F(DeletionRunTest, NamesThatAreNoUtf8AreDestroyedAndTheirLookAlikesKept) {
    if (!plainDone)
        GTEST_SKIP() << kNotPlainDone;
    // "b\xFF.txt" decoded lossily reads as "b\uFFFD.txt", a valid name of its own.
    const fs::path a = file("a\xFF.txt", Text(500));
    const fs::path b = file("b\xFF.txt", Text(600));
    const fs::path twin = file("b\xEF\xBF\xBD.txt", "the look-alike, not listed");
    const fs::path c = file("c.txt", Text(700));
    list({a, b, c});
    runConfirmed();

    EXPECT_EQ(namesLeft(), std::vector<std::string>{twin.filename().string()});
    EXPECT_EQ(test::ReadAll(twin), "the look-alike, not listed");
    EXPECT_EQ(lastBox().text, QStringLiteral("Done."));
}

TEST_F(DeletionRunTest, EveryNameOfAFileListedIsOneFileDestroyed) {
    if (!plainDone)
        GTEST_SKIP() << kNotPlainDone;
    const fs::path a = file("a.txt", Text(800));
    const fs::path b = folder.path() / "b.txt";
    fs::create_hard_link(a, b);
    list({a, b});
    runConfirmed();

    EXPECT_TRUE(namesLeft().empty());
    EXPECT_EQ(lastBox().text, QStringLiteral("Done."));
}

TEST_F(DeletionRunTest, ContainerIsNeverWrittenInPlain) {
    if (!plainDone)
        GTEST_SKIP() << kNotPlainDone;
    const fs::path doc = file("doc.txt", Text(20000));
    Engine maker;
    ASSERT_EQ(StatusNumber(maker.ScrambleFile(doc, doc, kKeyA, kKeyB).CryptStatus), 0);
    list({doc});

    auto layer = std::make_shared<RecordingLayer>();
    CryptControl control{PumpWindowEvents, {}};
    Engine engine(control);
    engine.SetFileLayer(layer);
    ui.answerMessage(UiServices::Answer::Yes);
    RunDeletion(form->context(), engine);

    EXPECT_TRUE(namesLeft().empty());
    EXPECT_EQ(lastBox().text, QStringLiteral("Done."));
    ASSERT_GE(layer->written.size(), kBannerSize);
    EXPECT_EQ(layer->written.substr(0, kBannerSize), kBannerText);
    EXPECT_EQ(layer->written.find("PLAIN-CONTENT"), std::string::npos);
}

TEST_F(DeletionRunTest, FailuresAreReportedAndTheRunGoesOn) {
    const fs::path a = file("a.txt");
    const fs::path taken = file("b.txt", "listed");
    const fs::path bystander = file(Scrambled("b.txt"), "bystander");
    const fs::path dir = folder.folder("sub");
    folder.file("sub/inner.txt", "inner");
    const fs::path vanished = folder.path() / "vanished.txt";
    const fs::path longName = file(std::string(180, 'L') + ".txt");
    const fs::path last = file("z.txt");
    list({a, a, taken, dir, vanished, longName, last});
    runConfirmed();

    const QStringList got = reports();
    // The taken name is no failure: the listed file takes a fresh name and goes.
    ASSERT_EQ(got.size(), 6) << got.join(QStringLiteral("\n")).toStdString();
    const char* const expected[][2] = {
        {"126", "File not found"},         {"130", "File not found"},  // a, listed twice
        {"126", "Path/File access error"}, {"130", "File not found"},  // a folder
        {"126", "File not found"},         {"130", "File not found"},  // vanished
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(got[i].startsWith(QString::fromLatin1(expected[i][0]) + QStringLiteral(": ") +
                                      QString::fromLatin1(expected[i][1])))
            << got[i].toStdString();
    }
    EXPECT_EQ(progress.back(), 0);
    EXPECT_EQ(form->fileList().count(), 0);
    EXPECT_FALSE(fs::exists(taken));
    EXPECT_EQ(test::ReadAll(bystander), "bystander");
    EXPECT_EQ(test::ReadAll(dir / "inner.txt"), "inner");
    EXPECT_EQ(namesLeft(), (std::vector<std::string>{Scrambled("b.txt"), "sub"}));

    // "Done." and then what was not destroyed, by name; the path listed twice was
    // destroyed by its first pass and is not among them, nor the file that took a
    // fresh name.
    const QString done = lastBox().text;
    EXPECT_TRUE(done.startsWith(QStringLiteral("Done.\n\n2 files could not be deleted:")))
        << done.toStdString();
    EXPECT_FALSE(done.contains(PathToQString(a)));
    EXPECT_FALSE(done.contains(PathToQString(taken)));
    EXPECT_TRUE(done.contains(PathToQString(vanished)));
    EXPECT_FALSE(done.contains(PathToQString(longName)));
}

TEST_F(DeletionRunTest, AFolderChangeTheDiskDidNotTakeIsReportedAtItsStatement) {
    // The first file's rename and the second file's removal do not reach the disk:
    // each is reported where it failed, and neither file counts as deleted.
    const fs::path a = file("a.txt", Text(3000));
    const fs::path b = file("b.txt", Text(3000));
    list({a, b});
    auto layer = std::make_shared<test::FailingFolderLayer>();
    layer->failingFlush = 1;
    layer->failingRemoval = 2;
    CryptControl control{PumpWindowEvents, {}};
    Engine engine(control);
    engine.SetFileLayer(layer);
    ui.answerMessage(UiServices::Answer::Yes);
    RunDeletion(form->context(), engine);

    const QStringList got = reports();
    ASSERT_EQ(got.size(), 2) << got.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(got[0], QStringLiteral("126: Device I/O error: ") + PathToQString(folder.path()) +
                          QLatin1Char('/'));
    EXPECT_EQ(got[1], QStringLiteral("132: Device I/O error: ") +
                          PathToQString(folder.path() / Scrambled("b.txt")));
    EXPECT_TRUE(
        lastBox().text.startsWith(QStringLiteral("Done.\n\n2 files could not be deleted:\n") +
                                  PathToQString(a) + QLatin1Char('\n') + PathToQString(b)))
        << lastBox().text.toStdString();
}

TEST_F(DeletionRunTest, LinkIsRemovedAndItsTargetKept) {
    if (!plainDone)
        GTEST_SKIP() << kNotPlainDone;
    const fs::path target = file("target.txt", "target content");
    const fs::path link = folder.path() / "link.txt";
    fs::create_symlink(target, link);
    list({link});
    runConfirmed();

    EXPECT_TRUE(reports().isEmpty());
    EXPECT_EQ(namesLeft(), std::vector<std::string>{"target.txt"});
    EXPECT_EQ(test::ReadAll(target), "target content");
    EXPECT_EQ(lastBox().text, QStringLiteral("Done.\n\n1 file was deleted without being "
                                             "overwritten:\n") +
                                  PathToQString(link));
}

TEST_F(DeletionRunTest, CommandsAreRefusedDuringARun) {
    if (!plainDone)
        GTEST_SKIP() << kNotPlainDone;
    // Big enough that the engine lets window events through while it works.
    list({file("a.bin", Text(60000)), file("b.bin", Text(60000)), file("c.bin", Text(60000))});
    const fs::path added = file("late.txt");
    bool tried = false;
    QTimer::singleShot(0, form.get(), [&] {
        tried = true;
        EXPECT_TRUE(form->isBusy());
        for (const char* name : {"PushButton1", "PushButton3", "PushButton8", "PushButton9"}) {
            EXPECT_FALSE(form->findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled())
                << name;
        }
        // The run's own button is its Stop button (see StopFinishesTheFileAtHand...).
        EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("PushButton2"))->text(), "&Stop");
        EXPECT_EQ(form->mousePointer(), MousePointer::Hourglass);
        form->PushButton8_Click();  // "Clear List"
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(PathToQString(added))});
        EXPECT_FALSE(form->canDropOnList(drop));
        form->dropOnList(drop);
        EXPECT_EQ(form->fileList().count(), 3);
    });
    runConfirmed();

    EXPECT_TRUE(tried);
    EXPECT_EQ(ui.messageTexts(), (QStringList{QString::fromLatin1(kQuestion), "Done."}));
    EXPECT_EQ(namesLeft(), std::vector<std::string>{"late.txt"});
    EXPECT_FALSE(form->isBusy());
    EXPECT_TRUE(form->findChild<QPushButton*>(QStringLiteral("PushButton2"))->isEnabled());
}

// Stop, by the button or by Esc, while the second of four files is being rewritten: that
// file finishes its whole sequence, the two not yet processed stay listed and untouched,
// the bar and the pointer are reset and the message counts what was deleted. A later
// run takes the rest.
TEST_F(DeletionRunTest, StopFinishesTheFileAtHandAndKeepsTheRestListed) {
    if (!plainDone)
        GTEST_SKIP() << kNotPlainDone;
    form->show();
    QPushButton* button = form->findChild<QPushButton*>(QStringLiteral("PushButton2"));
    ASSERT_NE(button, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> presses = {
        {"the button", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"Esc in the list", [&] { QTest::keyClick(&form->listView(), Qt::Key_Escape); }},
        {"Esc on the button", [&] { QTest::keyClick(button, Qt::Key_Escape); }},
    };
    for (const auto& [how, press] : presses) {
        SCOPED_TRACE(how);
        ui.forget();
        progress.clear();
        // Big enough that the engine lets window events through while it works.
        const std::vector<fs::path> files = {file("1.bin", Text(30000)), file("2.bin", Text(30000)),
                                             file("3.bin", Text(30000)),
                                             file("4.bin", Text(30000))};
        list(files);

        bool pressed = false;
        CryptControl control{[&, &press = press] {
                                 if (pressed || form->progress() != 50)
                                     return;  // not yet at the second file
                                 EXPECT_EQ(button->text(), "&Stop");
                                 EXPECT_TRUE(button->isEnabled());
                                 press();
                                 pressed = true;
                                 EXPECT_FALSE(button->isEnabled());  // the press was taken
                                 EXPECT_FALSE(fs::exists(files[0]));
                             },
                             {}};
        Engine engine(control);
        ui.answerMessage(UiServices::Answer::Yes);
        RunDeletion(form->context(), engine);

        EXPECT_TRUE(pressed);
        EXPECT_TRUE(reports().isEmpty()) << reports().join('\n').toStdString();
        // The second file was finished, not left renamed or half rewritten.
        EXPECT_EQ(namesLeft(), (std::vector<std::string>{"3.bin", "4.bin"}));
        EXPECT_EQ(test::ReadAll(files[2]), Text(30000));
        EXPECT_EQ(test::ReadAll(files[3]), Text(30000));
        EXPECT_EQ(form->fileList().items(),
                  (QStringList{PathToQString(files[2]), PathToQString(files[3])}));
        EXPECT_EQ(progress, (std::vector<int>{25, 50, 0}));
        EXPECT_EQ(form->mousePointer(), MousePointer::Default);
        EXPECT_FALSE(form->isBusy());
        EXPECT_EQ(button->text(), "&Start Deleting File(s)");
        EXPECT_TRUE(button->isEnabled());
        const Shown box = lastBox();
        EXPECT_EQ(box.text, QStringLiteral("Stopped. 2 files were deleted."));
        EXPECT_EQ(box.title, QString::fromLatin1(kTitle));
        EXPECT_EQ(box.icon, UiServices::Icon::None);

        // The next run starts afresh and takes what is left.
        runConfirmed();
        EXPECT_TRUE(namesLeft().empty());
        EXPECT_EQ(form->fileList().count(), 0);
        EXPECT_EQ(lastBox().text, QStringLiteral("Done."));
    }
}

// Empty files never reach the engine, which lets window events through only while it
// works on a file's content: the run itself lets them run between two files. A click on
// Stop or an Esc that the window system delivers (queued, as a user's press comes) once
// the second file is at hand is taken before the next file.
TEST_F(DeletionRunTest, StopIsTakenBetweenEmptyFiles) {
    form->show();
    QPushButton* button = form->findChild<QPushButton*>(QStringLiteral("PushButton2"));
    ASSERT_NE(button, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> presses = {
        {"the button", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"Esc in the list", [&] { QTest::keyClick(&form->listView(), Qt::Key_Escape); }},
    };
    constexpr int kFiles = 300;
    for (const auto& [how, press] : presses) {
        SCOPED_TRACE(how);
        ui.forget();
        std::vector<fs::path> files;
        for (int i = 0; i < kFiles; ++i)
            files.push_back(file(std::to_string(1000 + i) + ".empty", ""));
        list(files);

        // The bar first moves (to 1 %) as the second file comes up.
        bool queued = false;
        const QMetaObject::Connection atSecond = QObject::connect(
            progressBar, &QProgressBar::valueChanged, form.get(), [&, &press = press](int value) {
                if (queued || value == 0)
                    return;
                queued = true;
                EXPECT_FALSE(fs::exists(files[0]));
                QTimer::singleShot(0, form.get(), [&] { press(); });
            });
        ui.answerMessage(UiServices::Answer::Yes);
        form->PushButton2_Click();
        QObject::disconnect(atSecond);

        EXPECT_TRUE(queued);
        EXPECT_TRUE(reports().isEmpty()) << reports().join('\n').toStdString();
        // The files before the stop went their whole way; the rest are listed and untouched.
        const int left = form->fileList().count();
        const int deleted = kFiles - left;
        EXPECT_EQ(deleted, 2) << "the press was not taken before the third file";
        EXPECT_EQ(lastBox().text.toStdString(),
                  "Stopped. " + std::to_string(deleted) + " files were deleted.");
        QStringList listed;
        for (int i = deleted; i < kFiles; ++i)
            listed.append(PathToQString(files[static_cast<std::size_t>(i)]));
        EXPECT_EQ(form->fileList().items(), listed);
        EXPECT_EQ(namesLeft().size(), static_cast<std::size_t>(left));
        for (int i = 0; i < kFiles; ++i)
            EXPECT_EQ(fs::exists(files[static_cast<std::size_t>(i)]), i >= deleted) << i;
        EXPECT_FALSE(form->isBusy());
        EXPECT_EQ(button->text(), "&Start Deleting File(s)");

        form->fileList().clear();
        for (const auto& path : files)
            fs::remove(path);
    }
}

// Before the question every listed file is looked at. Through a long list the window is
// held as in a run: busy, the hourglass, its button reading Stop, its events let run.
// Stop, Esc or closing the window in the middle ends the command: no question, nothing
// deleted, the list as it was.
TEST_F(DeletionRunTest, TheLookBeforeTheQuestionKeepsTheWindowAliveAndCanBeStopped) {
    form->show();
    QPushButton* button = form->findChild<QPushButton*>(QStringLiteral("PushButton2"));
    ASSERT_NE(button, nullptr);
    struct Case {
        const char* name;
        std::function<void()> press;  // none: the check runs to its end
    };
    const Case cases[] = {
        {"nothing pressed", {}},
        {"the button", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"Esc", [&] { QTest::keyClick(&form->listView(), Qt::Key_Escape); }},
        {"closing the window", [&] { form->close(); }},
    };
    std::vector<fs::path> files;
    for (int i = 0; i < 3 * kFilesBetweenPumps; ++i)
        files.push_back(file(std::to_string(1000 + i) + ".txt"));
    list(files);
    const QStringList listed = form->fileList().items();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.forget();
        bool asked = false;
        ui.whileShown = [&](const Shown&) { asked = true; };
        int pumps = 0;
        bool heldAsARun = true;
        CommandContext context = form->context();
        context.pump = [&] {
            if (asked)
                return;
            ++pumps;
            heldAsARun = heldAsARun && form->isBusy() &&
                         form->mousePointer() == MousePointer::Hourglass &&
                         button->text() == "&Stop" &&
                         !form->findChild<QPushButton*>("PushButton1")->isEnabled();
            PumpWindowEvents();
            if (pumps == 1 && c.press)
                c.press();
        };
        if (!c.press)
            ui.answerMessage(UiServices::Answer::No);
        RunDeletion(context);

        EXPECT_GE(pumps, c.press ? 1 : 2);
        EXPECT_TRUE(heldAsARun);
        EXPECT_EQ(asked, !c.press);
        EXPECT_TRUE(ui.scriptDone());
        EXPECT_EQ(form->fileList().items(), listed);
        for (const auto& path : files)
            EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_FALSE(form->isBusy());
        EXPECT_EQ(form->mousePointer(), MousePointer::Default);
        EXPECT_EQ(button->text(), "&Start Deleting File(s)");
    }
}

// Esc outside a run does nothing: no run starts, nothing is removed.
TEST_F(DeletionRunTest, EscOutsideARunDoesNothing) {
    form->show();
    const fs::path a = file("a.txt");
    list({a});
    QTest::keyClick(form.get(), Qt::Key_Escape);
    QTest::keyClick(&form->listView(), Qt::Key_Escape);
    EXPECT_TRUE(ui.shown().empty());
    EXPECT_EQ(form->fileList().count(), 1);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace crds
