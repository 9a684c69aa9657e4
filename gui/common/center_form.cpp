#include "gui/common/center_form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace crds {

void CenterForm(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->geometry();
    // Before the window is first shown its frame is not known yet; the frame geometry
    // then equals the client geometry, which is as close as the window system lets us.
    const QSize outer = window.frameGeometry().size();
    const double left = area.x() + (area.width() - outer.width()) / 2.0;
    const double top = area.y() + (area.height() - outer.height()) / 2.0;
    window.move(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)));
}

}  // namespace crds
