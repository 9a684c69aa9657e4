/*
 * Derives the splash geometry in twips from the picture's size. Example: a 6000 x 4000 picture
 * gives a 6000 x 4300 window, a check-box top of 4300 - 375 - 20 = 3905, and the right and bottom
 * lines at x 5990 and y 4290.
 */
#include "gui/splash/splash_layout.h"

namespace crds {

SplashLayout ComputeSplashLayout(int pictureWidth, int pictureHeight) {
    constexpr int kBelowPicture = 300;
    constexpr int kCheckGap = 20;
    constexpr int kLineEnd = 10000;
    constexpr int kLineInset = 10;

    SplashLayout layout;
    layout.width = pictureWidth;
    layout.imageHeight = pictureHeight + kBelowPicture;
    layout.height = layout.imageHeight;
    layout.checkTop = layout.height - layout.checkHeight - kCheckGap;
    layout.lines = {{
        {0, 0, 0, kLineEnd},
        {0, 0, kLineEnd, 0},
        {layout.width - kLineInset, 0, layout.width - kLineInset, kLineEnd},
        {0, layout.height - kLineInset, kLineEnd, layout.height - kLineInset},
    }};
    return layout;
}

}  // namespace crds
