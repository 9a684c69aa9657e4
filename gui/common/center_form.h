#pragma once
// CenterForm: puts a window in the middle of the primary screen, by the window's outer
// size and the screen's full size (not its work area).

class QWidget;

namespace crds {

void CenterForm(QWidget& window);

}  // namespace crds
