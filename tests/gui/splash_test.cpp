// The splash: shown or not by the setting and the picture folder, its layout from the
// picture's size, the check box writing "ShowAgain" at once, and the pause.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "gui/common/settings_store.h"
#include "gui/common/twips.h"
#include "gui/splash/development_run.h"
#include "gui/splash/pause.h"
#include "gui/splash/splash.h"
#include "support/test_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TestProgramFolder;

// The fixture wipes the settings before each test, so a ShowAgain value left by an earlier test
// cannot switch the splash off.
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override { test::WipeSettings(); }

    // A picture of the given size in pixels.
    static void picture(const TestProgramFolder& folder, const char* name, QSize size) {
        fs::create_directories(folder.path() / "Splash");
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(
            image.save(QString::fromStdString((folder.path() / "Splash" / name).string()), "PNG"));
    }
    // A zero pause makes SplashShow return at once. The result is only whether the splash decided
    // to show, not whether it is still visible.
    static bool shows(const TestProgramFolder& folder) {
        Splash splash(SplashOptions{folder.path(), 0ms});
        splash.SplashShow();
        return splash.wasShown();
    }
};

// The 4800 is the picture's 4500 plus a 300-twip band for the check box. The check box top is 4800
// − 395 = 4405, and its height is 375. The right and bottom frame lines sit 10 twips inside the
// edges, at 5990 and 4790.
TEST(SplashLayout, FollowsThePicturesSize) {
    // 6000 x 4500 twips gives a window of 6000 x 4800, the check box at 4405 and the
    // bottom frame line at 4790.
    const SplashLayout layout = ComputeSplashLayout(6000, 4500);
    EXPECT_EQ(layout.width, 6000);
    EXPECT_EQ(layout.height, 4800);
    EXPECT_EQ(layout.imageHeight, 4800);
    EXPECT_EQ(layout.checkTop, 4405);
    EXPECT_EQ(layout.checkLeft, 120);
    EXPECT_EQ(layout.checkWidth, 4215);
    EXPECT_EQ(layout.checkHeight, 375);
    // The lines are given as left, top, right and bottom, each as x1, y1, x2, y2. All of them run
    // out to 10000, beyond the window.
    const std::array<TwipsLine, 4> lines{
        {{0, 0, 0, 10000}, {0, 0, 10000, 0}, {5990, 0, 5990, 10000}, {0, 4790, 10000, 4790}}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(layout.lines[i].x1, lines[i].x1);
        EXPECT_EQ(layout.lines[i].y1, lines[i].y1);
        EXPECT_EQ(layout.lines[i].x2, lines[i].x2);
        EXPECT_EQ(layout.lines[i].y2, lines[i].y2);
    }
}

TEST_F(SplashTest, ShowAgainDecidesWhetherItShows) {
    struct Case {
        const char* value;  // nullptr: absent
        bool switchedOff;
    };
    // Trimmed nonzero integers ("1", "2", " 1 ", "-1") switch the splash off. "0", text, an empty
    // value and an absent key leave it on.
    const Case cases[] = {
        {nullptr, false}, {"0", false}, {"1", true},    {"2", true},
        {" 1 ", true},    {"-1", true}, {"abc", false}, {"", false},
    };
    TestProgramFolder folder;
    picture(folder, "a.png", QSize(40, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        // The settings are wiped inside the loop because each case writes its own value, and that
        // value must not carry over to the next case.
        test::WipeSettings();
        if (c.value != nullptr)
            SaveSetting(kShowAgainKey, c.value);
        EXPECT_EQ(SplashSwitchedOff(), c.switchedOff);
        EXPECT_EQ(shows(folder), !c.switchedOff);
    }
}

TEST_F(SplashTest, NeedsAReadablePictureInTheFolder) {
    {
        TestProgramFolder folder;  // no Splash folder
        EXPECT_FALSE(shows(folder));
    }
    {
        TestProgramFolder folder;
        folder.folder("Splash");  // empty
        EXPECT_FALSE(shows(folder));
    }
    {
        TestProgramFolder folder;
        // Both a folder named like a picture and a hidden file are skipped, which leaves no
        // candidate at all.
        folder.folder("Splash/a-folder.png");
        folder.file("Splash/.hidden.png", "x");
        EXPECT_FALSE(shows(folder));  // neither a folder nor a hidden file counts
    }
    {
        TestProgramFolder folder;
        // a.png sorts before b.png and cannot be read as a picture. The splash then stays hidden
        // rather than falling back to b.png.
        folder.file("Splash/a.png", "this is not a picture");
        picture(folder, "b.png", QSize(40, 30));
        EXPECT_FALSE(shows(folder));  // the first file decides, and it is unreadable
    }
}

// The folder and the dotfile would sort first, but both are skipped. Among the pictures, name
// order picks c.png whatever order they were created in.
TEST_F(SplashTest, UsesTheFirstOrdinaryFileInNameOrder) {
    TestProgramFolder folder;
    folder.folder("Splash/0-folder");
    folder.file("Splash/.0-hidden", "x");
    picture(folder, "m.png", QSize(40, 30));
    picture(folder, "c.png", QSize(40, 30));
    picture(folder, "x.png", QSize(40, 30));
    EXPECT_EQ(FirstSplashPicture(folder.path()), folder.path() / "Splash" / "c.png");
}

TEST_F(SplashTest, TakesItsSizeFromThePicture) {
    TestProgramFolder folder;
    picture(folder, "a.png", QSize(400, 300));
    Splash splash(SplashOptions{folder.path(), 0ms});
    splash.SplashShow();
    ASSERT_TRUE(splash.wasShown());
    // With no pause, SplashShow has already hidden the window, yet its layout and children remain
    // available to inspect.
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.windowTitle(), "Completely Remove Documents From Storage Drives");
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);

    const SplashLayout& layout = splash.layoutTwips();
    // The width is the picture's pixel width converted to twips and rounded. The height adds the
    // 300-twip band for the check box.
    EXPECT_EQ(layout.width, static_cast<int>(std::lround(PixelsToTwipsX(400))));
    EXPECT_EQ(layout.height, static_cast<int>(std::lround(PixelsToTwipsY(300))) + 300);
    EXPECT_EQ(splash.size(), QSize(TwipsToPixelsX(layout.width), TwipsToPixelsY(layout.height)));
    auto* check = splash.findChild<QCheckBox*>("Check1");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), "Hide this at next startup");
    EXPECT_EQ(check->geometry().top(), TwipsToPixelsY(layout.height - 395));
    EXPECT_TRUE(check->font().bold());
    // White behind the box: a pixel right of its text is white.
    const QImage checkPicture = check->grab().toImage();
    EXPECT_EQ(QColor(checkPicture.pixel(checkPicture.width() - 3, checkPicture.height() / 2)),
              QColor(Qt::white));
    auto* image = splash.findChild<QLabel*>("Image1");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->geometry(), QRect(0, 0, splash.width(), splash.height()));
    // At 96 dpi a pixel is 15 twips. The 400×300 picture becomes 6000×4800 twips, which is 400×320
    // pixels. The check box works out to 120/15 = 8 across, 4405/15 ≈ 293.7, rounded to 294, down,
    // 4215/15 = 281 wide and 375/15 = 25 high.
    if (LogicalDpiX() == 96 && LogicalDpiY() == 96) {
        EXPECT_EQ(splash.size(), QSize(400, 320));
        EXPECT_EQ(check->geometry(), QRect(8, 294, 281, 25));
    }
    // The frame: one-pixel lines along the left, top, right and bottom edges, reaching
    // past the window (which clips them).
    const QRect window(QPoint(0, 0), splash.size());
    const auto line = [&](const char* name) {
        return splash.findChild<QWidget*>(name)->geometry();
    };
    EXPECT_EQ(line("Line1").left(), 0);
    EXPECT_EQ(line("Line2").top(), 0);
    EXPECT_EQ(line("Line3").left(), window.right());
    EXPECT_EQ(line("Line4").top(), window.bottom());
    EXPECT_EQ(line("Line1").width(), 1);
    EXPECT_EQ(line("Line4").height(), 1);
    // Clipped to the window, each line spans its full width or its full height.
    for (const char* name : {"Line1", "Line2", "Line3", "Line4"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(line(name).intersected(window).width() == window.width() ||
                    line(name).intersected(window).height() == window.height());
    }
}

TEST_F(SplashTest, CheckBoxWritesTheSettingAtOnceOnEveryClick) {
    TestProgramFolder folder;
    picture(folder, "a.png", QSize(400, 300));
    // The 300 ms pause keeps SplashShow pumping events while the splash is visible, so the queued
    // clicks land on the shown check box.
    Splash splash(SplashOptions{folder.path(), 300ms});
    QStringList seen;
    QTimer::singleShot(0, &splash, [&] {
        auto* check = splash.findChild<QCheckBox*>("Check1");
        ASSERT_TRUE(check->isVisible());
        QTest::mouseClick(check, Qt::LeftButton);
        seen.append(GetSetting(kShowAgainKey, "absent"));
        QTest::mouseClick(check, Qt::LeftButton);
        seen.append(GetSetting(kShowAgainKey, "absent"));
        QTest::mouseClick(check, Qt::LeftButton);
        seen.append(GetSetting(kShowAgainKey, "absent"));
    });
    splash.SplashShow();
    // Every click writes at once: ticked gives "1", unticked gives "0", and ticked again gives
    // "1".
    EXPECT_EQ(seen, (QStringList{"1", "0", "1"}));
    EXPECT_TRUE(SplashSwitchedOff());  // the next start skips it

    SaveSetting(kShowAgainKey, "0");  // ticked, then unticked: the next start shows it again
    EXPECT_TRUE(shows(folder));
}

TEST(SplashPause, LastsFourSecondsOrAFractionInADevelopmentRun) {
    EXPECT_EQ(StandardSplashPause(), IsDevelopmentRun() ? 400ms : 4000ms);
}

TEST(SplashPause, LetsEventsRunUntilItsEnd) {
    QElapsedTimer clock;
    clock.start();
    bool ran = false;
    // The 10 ms timer can only fire if the 100 ms pause processes events.
    QTimer::singleShot(10, [&] { ran = true; });
    PauseWithEvents(100ms);
    EXPECT_TRUE(ran);
    EXPECT_GE(clock.elapsed(), 100);  // never ends early
}

}  // namespace
}  // namespace crds
