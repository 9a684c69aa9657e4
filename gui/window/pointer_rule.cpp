/*
 * Sets the window's mouse pointer from the widget that a mouse move lands on. watchButton and
 * watchPlain record each widget and its pointer in targets_, and turn on mouse tracking so that
 * moves arrive even with no button pressed. The filter acts on those moves and never swallows an
 * event. A destroyed widget leaves the table through its destroyed signal.
 */
#include "gui/window/pointer_rule.h"

#include <QEvent>
#include <QWidget>

namespace crds {

PointerRule::PointerRule(CommandWindow& window, QObject* parent)
    : QObject(parent), window_(window) {}

void PointerRule::watchButton(QWidget* button) {
    watch(button, MousePointer::Custom, true);
}

void PointerRule::watchPlain(QWidget* widget) {
    // The window itself lets moves reach nothing further; its children stop theirs.
    const bool isWindow = widget->isWindow();
    watch(widget, MousePointer::Default, !isWindow);
    if (isWindow)
        return;
    for (QWidget* child : widget->findChildren<QWidget*>())
        watch(child, MousePointer::Default, true);
}

void PointerRule::watch(QWidget* widget, MousePointer pointer, bool stopPropagation) {
    targets_.insert(widget, pointer);
    widget->setMouseTracking(true);
    if (stopPropagation)
        widget->setAttribute(Qt::WA_NoMousePropagation);
    widget->installEventFilter(this);
    // Keeps the table from holding the address of a widget that no longer exists.
    connect(widget, &QObject::destroyed, this, [this](QObject* gone) { targets_.remove(gone); });
}

bool PointerRule::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto target = targets_.constFind(watched);
        if (target != targets_.cend() && window_.mousePointer() != MousePointer::Hourglass)
            window_.setMousePointer(*target);
    }
    // Returning false lets every event, moves included, go on to the widget itself.
    return false;
}

}  // namespace crds
