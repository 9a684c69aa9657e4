#include "gui/splash/pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace crds {

void PauseWithEvents(std::chrono::milliseconds length) {
    QElapsedTimer elapsed;
    elapsed.start();
    // The timer only wakes the wait at the end; the elapsed clock decides.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (elapsed.elapsed() < length.count()) {
        wake.start(static_cast<int>(length.count() - elapsed.elapsed()));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace crds
