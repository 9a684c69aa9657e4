/*
 * Opens the configured page on a one-in-a-hundred draw: only when the address is not empty and the
 * draw gives 7.
 */
#include "gui/window/home_page.h"

#include <QRandomGenerator>

#include "gui/report/ui_services.h"

namespace crds {

int DrawOneToHundred() {
    return static_cast<int>(QRandomGenerator::global()->bounded(100)) + 1;
}

QString ConfiguredHomePage() {
    return QString::fromUtf8(CRDS_HOME_PAGE_URL);
}

bool OpenHomePageAtRandom(UiServices& ui, const QString& address, const DrawNumber& draw) {
    if (address.isEmpty() || draw() != 7)
        return false;
    try {
        ui.openUrl(address);
    } catch (...) {
        // Start-up goes on whatever the launcher does.
    }
    // True once the page was asked for, even if openUrl threw.
    return true;
}

}  // namespace crds
