// Start-up: with and without each side file (hand cursor, skin, splash picture), broken
// side files, the home-page draw, and the order of the steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "common/child_process.h"
#include "gui/common/app_texts.h"
#include "gui/splash/splash.h"
#include "gui/window/apply_skin.h"
#include "gui/window/file_list_view.h"
#include "gui/window/form1.h"
#include "gui/window/hand_cursor.h"
#include "gui/window/home_page.h"
#include "support/scripted_ui_services.h"
#include "support/test_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::QuietOptions;
using test::ScriptedUiServices;
using test::ShippedSideFiles;
using test::TestProgramFolder;

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override { test::WipeSettings(); }

    // Builds the window with QuietOptions, so the draw is always 1 (no home page) and the splash
    // gets no pause. The Form1 constructor runs the whole start-up, as the splash-order test
    // shows, so startUp() can be read as soon as this returns.
    std::unique_ptr<Form1> start(const TestProgramFolder& folder) {
        return std::make_unique<Form1>(ui, QuietOptions(folder.path()));
    }
    // Copies one shipped side file into the temporary program folder at the same relative path.
    // The parent folders are created first, because fs::copy does not create them: for example
    // "Splash/splash.png" needs Splash/ to exist.
    static void copySide(const TestProgramFolder& folder, const fs::path& relative) {
        fs::create_directories((folder.path() / relative).parent_path());
        fs::copy(ShippedSideFiles() / relative, folder.path() / relative,
                 fs::copy_options::recursive);
    }

    ScriptedUiServices ui;
};

// The look the window keeps when no skin was applied: no style sheet and a white window
// background.
bool LooksPlain(Form1& form) {
    return form.styleSheet().isEmpty() &&
           form.palette().color(QPalette::Window) == QColor(Qt::white);
}

// An empty program folder makes all four start-up flags false. The title, icon and column header
// are still set, and shown() being empty means no box, dialog or launch was asked for.
TEST_F(StartUpTest, WithoutSideFilesShowsThePlainWindow) {
    TestProgramFolder folder;
    auto form = start(folder);
    EXPECT_FALSE(form->startUp().skinApplied);
    EXPECT_FALSE(form->startUp().handCursorLoaded);
    EXPECT_FALSE(form->startUp().splashShown);
    EXPECT_FALSE(form->startUp().homePageOpened);
    EXPECT_TRUE(LooksPlain(*form));
    EXPECT_EQ(form->windowTitle(), kProductTitle);
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(form->fileList().headerText(), "File(s)");
    EXPECT_TRUE(ui.shown().empty());
}

// Passing true copies the whole shipped side-file tree, so skin, hand cursor and splash picture
// are all present together.
TEST_F(StartUpTest, WithTheShippedSideFilesUsesEachOfThem) {
    TestProgramFolder folder(true);
    auto form = start(folder);
    EXPECT_TRUE(form->startUp().skinApplied);
    EXPECT_FALSE(form->styleSheet().isEmpty());
    // Once skinned, the window background takes the application palette's active Button colour
    // instead of white.
    EXPECT_EQ(form->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Active, QPalette::Button));

    // ASSERT rather than EXPECT, so the cursor checks below never run when no cursor was loaded.
    ASSERT_TRUE(form->startUp().handCursorLoaded);
    // Hovering PushButton3 switches the form to the custom pointer. The bitmap cursor carries the
    // hotspot read from the .cur file's first entry.
    test::MoveMouse(form->findChild<QPushButton*>("PushButton3"));
    EXPECT_EQ(form->mousePointer(), MousePointer::Custom);
    EXPECT_EQ(form->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form->cursor().hotSpot(), QPoint(12, 1));  // the fingertip
    // Moving over the form itself, away from any button, brings the arrow back.
    test::MoveMouse(form.get(), QPoint(2, 2));
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);

    EXPECT_TRUE(form->startUp().splashShown);
    EXPECT_FALSE(form->splash().isVisible());  // hidden again before the window shows
}

// frameGeometry includes the title bar and borders, and pos() is the frame's top-left. Example: a
// 1920×1080 screen at (0,0) and an 800×600 frame give (560, 240).
TEST_F(StartUpTest, CentresTheWindowOnThePrimaryScreen) {
    TestProgramFolder folder;
    auto form = start(folder);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = form->frameGeometry().size();
    EXPECT_EQ(form->pos(), QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                                  screen.y() + (screen.height() - outer.height()) / 2));
}

// Each case puts a single side file into an otherwise empty folder and expects only its own flag
// to be set. SCOPED_TRACE names the file in any failure.
TEST_F(StartUpTest, EachSideFileWorksAlone) {
    struct Case {
        const char* file;
        bool skin, cursor, splash;
    };
    const Case cases[] = {
        {"HAND-M.CUR", false, true, false},
        {"x/o.cjs", true, false, false},
        {"Splash/splash.png", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestProgramFolder folder;
        copySide(folder, c.file);
        auto form = start(folder);
        EXPECT_EQ(form->startUp().skinApplied, c.skin);
        EXPECT_EQ(form->startUp().handCursorLoaded, c.cursor);
        EXPECT_EQ(form->startUp().splashShown, c.splash);
    }
}

// The files exist but their contents are invalid. Start-up still completes and reaches the column
// header. Asking for the custom pointer without a loaded cursor leaves the arrow.
TEST_F(StartUpTest, BrokenSideFilesLeaveThePlainLookAndStartUpCompletes) {
    TestProgramFolder folder;
    folder.file("x/o.cjs", "QPushButton { color: #123456; } }}} {{{ this is no sheet");
    folder.file("HAND-M.CUR", "not a cursor at all");
    folder.file("Splash/a.png", "not a picture");
    auto form = start(folder);
    EXPECT_FALSE(form->startUp().skinApplied);
    EXPECT_TRUE(LooksPlain(*form));
    EXPECT_FALSE(form->startUp().handCursorLoaded);
    form->setMousePointer(MousePointer::Custom);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(form->startUp().splashShown);
    EXPECT_EQ(form->fileList().headerText(), "File(s)");
}

// Two ways the skin cannot load: a folder at the sheet's path, and a file without read permission.
TEST_F(StartUpTest, SkinThatIsAFolderOrUnreadableIsNoSkin) {
    {
        TestProgramFolder folder;
        folder.folder("x/o.cjs");
        auto form = start(folder);
        EXPECT_FALSE(form->startUp().skinApplied);
        EXPECT_TRUE(LooksPlain(*form));
    }
    TestProgramFolder folder;
    const fs::path sheet = folder.file("x/o.cjs", "QPushButton { color: red; }");
    // The sheet loads while it is readable, so the later "none" comes from the permission change,
    // not from the sheet's contents.
    ASSERT_TRUE(LoadSkinSheet(sheet).has_value());
    fs::permissions(sheet, fs::perms::none);
    // Runs in a child without elevated rights, because a root process reads files regardless of
    // permission bits. If the rights cannot be dropped, the ASSERT below fails instead of giving a
    // misleading pass.
    const auto loaded = test::RunUnprivileged(
        folder.path(), [&] { return std::string(LoadSkinSheet(sheet) ? "sheet" : "none"); });
    ASSERT_TRUE(loaded.has_value()) << "could not drop rights";
    EXPECT_EQ(*loaded, "none");
}

const QString kHomePage = QStringLiteral("https://home.test/");

// Draws on both sides of 7 and at the ends of the range: only 7 opens the page, recording exactly
// one URL. An empty page string opens nothing, even on 7.
TEST_F(StartUpTest, HomePageOpensOnlyWhenSevenIsDrawn) {
    for (const int drawn : {1, 6, 7, 8, 100}) {
        SCOPED_TRACE(drawn);
        ScriptedUiServices launcher;
        EXPECT_EQ(OpenHomePageAtRandom(launcher, kHomePage, [drawn] { return drawn; }), drawn == 7);
        EXPECT_EQ(launcher.launched(ScriptedUiServices::Kind::OpenUrl),
                  drawn == 7 ? QStringList{kHomePage} : QStringList{});
        // Without a configured page the draw opens nothing.
        ScriptedUiServices none;
        EXPECT_FALSE(OpenHomePageAtRandom(none, QString(), [drawn] { return drawn; }));
        EXPECT_TRUE(none.shown().empty());
    }
}

// A start that draws 7 opens the page configured at build time, and never a placeholder
// (a reserved .example address is nobody's home page); by default there is none.
TEST_F(StartUpTest, LuckyStartOpensOnlyAConfiguredHomePage) {
    // Streaming the configured page makes a failure show its value.
    EXPECT_FALSE(ConfiguredHomePage().contains(QStringLiteral(".example")))
        << ConfiguredHomePage().toStdString();
    TestProgramFolder folder;
    ScriptedUiServices launcher;
    Form1Options options = QuietOptions(folder.path());
    options.drawHomePage = [] { return 7; };
    // QuietOptions keeps the build's configured page; only the draw is replaced, with 7.
    EXPECT_EQ(options.homePage, ConfiguredHomePage());
    Form1 form(launcher, options);
    EXPECT_EQ(form.startUp().homePageOpened, !ConfiguredHomePage().isEmpty());
    EXPECT_EQ(launcher.launched(ScriptedUiServices::Kind::OpenUrl),
              ConfiguredHomePage().isEmpty() ? QStringList{} : QStringList{ConfiguredHomePage()});
}

// Covers a launcher that returns false and one that throws. Either way the attempt is recorded
// once and homePageOpened is true. The exception does not escape the constructor, start-up reaches
// the column header, and no message box appears.
TEST_F(StartUpTest, AFailingLauncherChangesNothing) {
    TestProgramFolder folder;
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        ScriptedUiServices launcher;
        launcher.launchSucceeds = false;
        launcher.launchThrows = throws;
        Form1Options options = QuietOptions(folder.path());
        options.drawHomePage = [] { return 7; };
        options.homePage = kHomePage;
        Form1 form(launcher, options);
        EXPECT_TRUE(form.startUp().homePageOpened);
        EXPECT_EQ(launcher.launched(ScriptedUiServices::Kind::OpenUrl).size(), 1);
        EXPECT_EQ(form.fileList().headerText(), "File(s)");
        EXPECT_TRUE(launcher.messageBoxes().empty());
    }
}

// 1000 draws, each required to fall within [1, 100]. ASSERT stops at the first value out of range.
TEST_F(StartUpTest, DrawIsAlwaysBetweenOneAndHundred) {
    for (int i = 0; i < 1000; ++i) {
        const int n = DrawOneToHundred();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 100);
    }
}

// While the splash is up, the steps before it have run (centred, skinned, captioned,
// home page asked for) and the ones after it have not (no column yet, window not shown).
TEST_F(StartUpTest, SplashComesAfterTheHomePageAndBeforeTheColumn) {
    TestProgramFolder folder(true);
    Form1Options options = QuietOptions(folder.path());
    options.drawHomePage = [] { return 7; };
    options.homePage = kHomePage;
    // The timer queued below can only fire when start-up processes events, which the splash pause
    // does. The state it sees is therefore the one in the middle of start-up.
    options.splashPause = std::chrono::milliseconds(200);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        checked = true;
        // Finds the splash among the top-level widgets by object name, or yields nullptr when
        // there is none.
        auto* splash = qobject_cast<Splash*>([] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == "Splash")
                    return w;
            }
            return static_cast<QWidget*>(nullptr);
        }());
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->isVisible());
        // One URL already launched: the home-page step ran before the splash.
        EXPECT_EQ(ui.launched(ScriptedUiServices::Kind::OpenUrl).size(), 1);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "Form1")
                continue;
            // The form is still hidden but already skinned and titled, and its column header is
            // still empty.
            EXPECT_FALSE(w->isVisible());
            EXPECT_FALSE(w->styleSheet().isEmpty());
            EXPECT_EQ(w->windowTitle(), kProductTitle);
            auto* list = w->findChild<FileListView*>("ListView1");
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "");
        }
    });
    Form1 form(ui, options);
    // checked being true proves the timer fired inside the constructor, that is, while the splash
    // was up.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(form.startUp().splashShown);
    EXPECT_EQ(form.fileList().headerText(), "File(s)");
}

// A .cur header: reserved, type, count, then the first entry.
QByteArray CursorHeader(quint16 type, int width, int height, quint16 x, quint16 y) {
    // The bytes follow the .cur layout: a 6-byte header, then a 16-byte entry, 22 bytes in all.
    QByteArray b;
    // Little-endian, low byte first: 12 becomes 0x0C, 0x00.
    const auto u16 = [&b](quint16 v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    };
    u16(0);
    u16(type);
    u16(1);
    // Width and height take one byte each; 0 stands for 256 in this format.
    b.append(char(width));
    b.append(char(height));
    b.append(2, '\0');
    // The hotspot x and y sit where an icon entry keeps its planes and bit count.
    u16(x);
    u16(y);
    // Entry data size and offset, left zero because these tests vary only the header and the
    // hotspot.
    b.append(8, '\0');
    return b;
}

// Rejected inputs: type 1 (an icon), x = 32 on a 32-wide image (valid columns are 0 to 31), 21
// bytes (one short of 22), and a non-zero reserved word. Size 0 means 256, so (200, 255) lies
// inside.
TEST(HandCursor, ReadsTheHotspotFromTheFirstEntry) {
    EXPECT_EQ(ReadCursorHotspot(CursorHeader(2, 32, 32, 12, 1)), QPoint(12, 1));
    EXPECT_EQ(ReadCursorHotspot(CursorHeader(2, 0, 0, 200, 255)), QPoint(200, 255));  // 0 = 256
    EXPECT_EQ(ReadCursorHotspot(CursorHeader(1, 32, 32, 0, 0)), std::nullopt);        // an icon
    EXPECT_EQ(ReadCursorHotspot(CursorHeader(2, 32, 32, 32, 0)), std::nullopt);       // outside
    EXPECT_EQ(ReadCursorHotspot(CursorHeader(2, 32, 32, 12, 1).left(21)), std::nullopt);
    QByteArray reserved = CursorHeader(2, 32, 32, 12, 1);
    reserved[0] = 1;
    EXPECT_EQ(ReadCursorHotspot(reserved), std::nullopt);
}

// Checks the shipped file itself: hotspot (12, 1), a 32×32 image, an opaque pixel at the hotspot
// and a transparent corner.
TEST(HandCursor, ShippedCursorHasItsHotspotAtTheFingertip) {
    const auto cursor = LoadHandCursor(ShippedSideFiles() / "HAND-M.CUR");
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->hotSpot(), QPoint(12, 1));
    const QImage image = cursor->pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    // The fingertip is drawn there: an opaque pixel at the hotspot.
    EXPECT_GT(qAlpha(image.pixel(12, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

}  // namespace
}  // namespace crds
