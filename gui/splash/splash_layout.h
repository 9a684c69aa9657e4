#pragma once
// Sizes of the splash window, in twips, from the size of its picture W x H0: the picture
// control gets the height H0 + 300 and the window W x H with H = H0 + 300; the check box
// sits at left 120, top H - 395 (its height 375 plus 20 above the bottom edge), width
// 4215; four lines frame the window, the far ones reaching 10000 and clipped by it.

#include <array>

namespace crds {

struct TwipsLine {
    int x1, y1, x2, y2;
};

struct SplashLayout {
    int width = 0;        // W
    int height = 0;       // H = H0 + 300
    int imageHeight = 0;  // H0 + 300
    int checkLeft = 120;
    int checkTop = 0;
    int checkWidth = 4215;
    int checkHeight = 375;
    std::array<TwipsLine, 4> lines{};  // Line1 left, Line2 top, Line3 right, Line4 bottom
};

SplashLayout ComputeSplashLayout(int pictureWidth, int pictureHeight);

}  // namespace crds
