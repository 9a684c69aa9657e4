/*
 * Lets a long command run the window's pending Qt events once, without returning to the event
 * loop.
 */
#include "gui/commands/command_context.h"

#include <QCoreApplication>

namespace crds {

void PumpWindowEvents() {
    // Handles only the events already queued and then returns, so a caller must call it
    // repeatedly.
    QCoreApplication::processEvents();
}

}  // namespace crds
