#pragma once
// The pointer rule of the main window, as an event filter on mouse moves:
//   over a push button            -> pointer 99 (the hand), unless it is 11;
//   over the bare window or list  -> pointer 0 (the arrow), unless it is 11.
// The check for 11 keeps the hourglass while a run or walk lets events through. Widgets
// without a rule (the progress bar) get no mouse tracking, so moving from a button onto
// them keeps the hand; the watched widgets stop a move from reaching their parent, so
// the window's own rule sees only moves over its bare area.

#include <QHash>
#include <QObject>

#include "gui/common/command_window.h"

class QWidget;

namespace crds {

class PointerRule : public QObject {
public:
    explicit PointerRule(CommandWindow& window, QObject* parent = nullptr);

    void watchButton(QWidget* button);
    // The widget and every widget inside it (a list's viewport, header, scroll bars).
    void watchPlain(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget, MousePointer pointer, bool stopPropagation);

    CommandWindow& window_;
    QHash<QObject*, MousePointer> targets_;
};

}  // namespace crds
