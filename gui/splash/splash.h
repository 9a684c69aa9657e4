#pragma once
// The splash window: the first picture in Splash/ beside the program, with a check box
// "Hide this at next startup", shown for 4 seconds at start-up (0.4 s in a development
// run), then hidden; it stays loaded, hidden, until the program ends.
//
// Choices where the classic behaviour was left open:
//   - "ShowAgain" holding text that is not a number counts as "0": the splash shows (the
//     user never ticked the box, as far as we can tell).
//   - A first file in Splash/ that is not a readable picture: no splash, start-up goes on.
//   - The picture is the first ordinary file of Splash/ in byte order of the names
//     (folders, hidden files and other special entries are passed over), so every run
//     picks the same one.

#include <QWidget>
#include <chrono>
#include <filesystem>
#include <optional>

#include "gui/splash/splash_layout.h"

class QCheckBox;
class QLabel;

namespace crds {

struct SplashOptions {
    std::filesystem::path programFolder;
    // How long the splash stays; empty for the standard 4 s (0.4 s in a development run).
    std::optional<std::chrono::milliseconds> pause;
};

// The standard pause: 4 s, or 0.4 s when IsDevelopmentRun.
std::chrono::milliseconds StandardSplashPause();

// True when "ShowAgain" switches the splash off (a number other than 0).
bool SplashSwitchedOff();

// The splash picture: the first ordinary file of programFolder/Splash, or nothing.
std::optional<std::filesystem::path> FirstSplashPicture(const std::filesystem::path& programFolder);

class Splash : public QWidget {
    Q_OBJECT

public:
    explicit Splash(SplashOptions options, QWidget* parent = nullptr);

    // Shows the splash for its pause and hides it again; returns at once when the splash
    // is switched off or there is no readable picture.
    void SplashShow();

    bool wasShown() const { return shown_; }
    const SplashLayout& layoutTwips() const { return layout_; }

private:
    bool prepare(const std::filesystem::path& picture);
    void storeCheck();

    SplashOptions options_;
    SplashLayout layout_;
    QLabel* image_;
    QCheckBox* check_;
    QWidget* lines_[4];
    bool shown_ = false;
};

}  // namespace crds
