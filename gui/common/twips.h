#pragma once
// Layout unit of the windows: twips (1/1440 inch), turned into device-independent pixels
// at the screen's logical DPI (15 twips per pixel at 96 DPI), so positions scale with the
// fonts, which Qt sizes at the same DPI.

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace crds {

inline double LogicalDpiX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
}
inline double LogicalDpiY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

inline int TwipsToPixelsX(double twips) {
    return static_cast<int>(std::lround(twips * LogicalDpiX() / 1440.0));
}
inline int TwipsToPixelsY(double twips) {
    return static_cast<int>(std::lround(twips * LogicalDpiY() / 1440.0));
}
inline double PixelsToTwipsX(double pixels) {
    return pixels * 1440.0 / LogicalDpiX();
}
inline double PixelsToTwipsY(double pixels) {
    return pixels * 1440.0 / LogicalDpiY();
}

}  // namespace crds
