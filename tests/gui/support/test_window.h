#pragma once
// Helpers for window tests: a quiet Form1 (no home page, no pause), a temporary program
// folder with or without the shipped side files, settings wiped between tests, and
// mouse moves sent straight to a widget.

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "common/temp_folder.h"
#include "gui/common/settings_store.h"
#include "gui/window/form1.h"

namespace crds::test {

// The side files the build copies beside the program, in the source tree (found from
// CRDS_SOURCE_DIR, or from where this file was compiled when that is not set).
inline std::filesystem::path ShippedSideFiles() {
    const char* source = std::getenv("CRDS_SOURCE_DIR");
    const std::filesystem::path root = source != nullptr && *source != '\0'
                                           ? std::filesystem::path(source)
                                           : std::filesystem::path(__FILE__)
                                                 .parent_path()
                                                 .parent_path()
                                                 .parent_path()
                                                 .parent_path();
    return root / "resources" / "beside";
}

// A program folder in a temporary place; `withSideFiles` copies the shipped ones in.
class TestProgramFolder : public TempFolder {
public:
    explicit TestProgramFolder(bool withSideFiles = false) {
        if (withSideFiles) {
            std::filesystem::copy(ShippedSideFiles(), path(),
                                  std::filesystem::copy_options::recursive);
        }
    }
};

// Start-up without the home page (the draw is never 7) and without a splash pause.
inline Form1Options QuietOptions(const std::filesystem::path& programFolder) {
    Form1Options options;
    options.programFolder = programFolder;
    options.drawHomePage = [] { return 1; };
    options.splashPause = std::chrono::milliseconds(0);
    return options;
}

inline void WipeSettings() {
    QSettings(kSettingsApplication, kSettingsSection).clear();
}

// A plain mouse move (no button) over `widget` at `pos`, delivered as the window system
// would: through tracking, event filters and propagation to the parents.
inline void MoveMouse(QWidget* widget, QPoint pos = QPoint(3, 3)) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

}  // namespace crds::test
