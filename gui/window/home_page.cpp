#include "gui/window/home_page.h"

#include <QRandomGenerator>

#include "gui/common/app_texts.h"
#include "gui/report/ui_services.h"

namespace crds {

int DrawOneToHundred() {
    return static_cast<int>(QRandomGenerator::global()->bounded(100)) + 1;
}

bool OpenHomePageAtRandom(UiServices& ui, const DrawNumber& draw) {
    if (draw() != 7)
        return false;
    try {
        ui.openUrl(QString::fromLatin1(kHomePageAddress));
    } catch (...) {
        // Start-up goes on whatever the launcher does.
    }
    return true;
}

}  // namespace crds
