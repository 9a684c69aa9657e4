#pragma once
// What a command may do with the main window, without reaching into its widgets: own its
// dialogs, set the mouse pointer and the progress bar, and hold the window busy.

#include <QString>

class QWidget;

namespace crds {

// The window's pointer values: 0 default arrow, 11 hourglass, 99 the hand cursor (or the
// arrow when no hand cursor was loaded).
enum class MousePointer : int { Default = 0, Hourglass = 11, Custom = 99 };

class CommandWindow {
public:
    virtual ~CommandWindow() = default;

    // Owner of the command's dialogs and message boxes.
    virtual QWidget* owner() = 0;

    virtual MousePointer mousePointer() const = 0;
    virtual void setMousePointer(MousePointer pointer) = 0;

    // ProgressBar1, 0 to 100; values outside are clamped.
    virtual int progress() const = 0;
    virtual void setProgress(int value) = 0;

    // Busy while a run or a folder walk is in progress: the pointer is the hourglass and
    // every command that changes the list or starts engine work is refused (buttons
    // disabled, drops refused, Delete key and double-click ignored); the window still
    // repaints. Counted, so scopes nest. Use BusyScope rather than calling these.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
    virtual bool isBusy() const = 0;

    // True once the user has closed the main window: the program is ending, and a long
    // command should stop at its next safe point (between two files, say).
    virtual bool quitRequested() const = 0;

    // While a deletion run goes (inside its BusyScope), its own button reads "Stop" and
    // stays enabled, and Esc does the same as that button: both ask the run to stop
    // once the file at hand is done. Use RunScope rather than calling these.
    virtual void beginRun() = 0;
    virtual void endRun() = 0;
    // True once Stop (or Esc) was pressed during the current run.
    virtual bool stopRequested() const = 0;
};

}  // namespace crds
