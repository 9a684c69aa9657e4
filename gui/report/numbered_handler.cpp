/*
 * Keeps the one active InjectedFaults in a file-level pointer that its constructor sets and its
 * destructor clears; NumberedHandler::enter asks it before each statement runs, and every report
 * shown, injected or real, goes through report, which counts it.
 */
#include "gui/report/numbered_handler.h"

#include <algorithm>
#include <vector>

#include "gui/report/error_report.h"
#include "platform/runtime_error.h"

namespace crds {

namespace {
const InjectedFaults* g_activeFaults = nullptr;
}

NumberedHandler::NumberedHandler(UiServices& ui, QWidget* owner, QString name)
    : ui_(ui), owner_(owner), name_(std::move(name)) {}

void NumberedHandler::enter(int number) const {
    const InjectedFaults* faults = InjectedFaults::active();
    // Only a fault set for this handler's name and this statement number is raised, as
    // InvalidArgument carrying the fault's description, so it reaches fail like any other failure.
    if (faults != nullptr && faults->hits(name_, number)) {
        throw RuntimeError(ErrorNumber::InvalidArgument,
                           faults->description().toLocal8Bit().toStdString());
    }
}

void NumberedHandler::fail(int number, const std::exception_ptr& failure) {
    report(number, DescribeException(failure));
}

void NumberedHandler::report(int number, const QString& description) {
    ++failures_;
    ShowErrorReport(ui_, owner_, name_, number, description);
}

InjectedFaults::InjectedFaults(QString handler, Predicate shouldFail, QString description)
    : handler_(std::move(handler)),
      shouldFail_(std::move(shouldFail)),
      description_(std::move(description)) {
    // A newer instance replaces whichever one was active before.
    g_activeFaults = this;
}

InjectedFaults::InjectedFaults(QString handler, std::initializer_list<int> numbers,
                               QString description)
    : InjectedFaults(
          std::move(handler),
          [list = std::vector<int>(numbers)](int number) {
              return std::find(list.begin(), list.end(), number) != list.end();
          },
          std::move(description)) {}

InjectedFaults::~InjectedFaults() {
    // Cleared only when it still points here, so destroying an older instance leaves a newer
    // active one in place.
    if (g_activeFaults == this)
        g_activeFaults = nullptr;
}

const InjectedFaults* InjectedFaults::active() {
    return g_activeFaults;
}

bool InjectedFaults::hits(const QString& handler, int number) const {
    // An empty predicate never hits.
    return handler == handler_ && shouldFail_ && shouldFail_(number);
}

}  // namespace crds
