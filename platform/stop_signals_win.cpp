// Windows console events: Ctrl-C, Ctrl-Break and a closed console window, caught with
// SetConsoleCtrlHandler. The handler runs on a thread of its own, so holding the events
// back is waiting there until the file is whole again.
#ifdef _WIN32

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/published_texts.h"
#include "platform/stop_signals.h"

namespace crds::platform {

namespace {

using Mode = StopSignals::Mode;

std::atomic<int> received{0};
std::atomic<Mode> mode{Mode::FinishFile};
std::atomic<bool> installed{false};
std::atomic<bool> held{false};
std::atomic<int> waiting{0};  // events held back in the handler

// What the handler says of the files at hand, remade while it may be saying it.
PublishedTexts texts;

void Say(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    if (held.load()) {
        ++waiting;
        while (held.load())
            ::Sleep(10);
        --waiting;
    }
    const int count = ++received;
    if (mode.load() == Mode::StopFill) {
        // A closed console ends the process as soon as the handler returns: waiting
        // here gives the run the moments the system allows to remove its fill.
        if (event == CTRL_CLOSE_EVENT) {
            while (installed.load())
                ::Sleep(10);
        }
        return TRUE;
    }
    if (mode.load() == Mode::Cancel) {
        if (count >= 2)
            ::ExitProcess(128 + 2);
        return TRUE;
    }
    const StopSignalTexts* now = texts.Hold();
    if (count <= 2) {
        if (now != nullptr)
            Say(count == 1 ? now->first : now->second);
        texts.Release();
        return TRUE;
    }
    if (now != nullptr)
        Say(now->ended);
    ::ExitProcess(128 + 2);
}

}  // namespace

StopSignals::StopSignals(Mode how) {
    received = 0;
    mode = how;
    texts.Clear();
    installed = true;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
    Hold(false);
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    installed = false;
    texts.Clear();
}

int StopSignals::Count() {
    return received.load();
}

void StopSignals::Say(const StopSignalTexts& said) {
    texts.Publish(said);
}

void StopSignals::Silence() {
    texts.Clear();
}

void StopSignals::Hold(bool hold) {
    held.store(hold);
}

bool StopSignals::Pending() {
    return waiting.load() != 0;
}

}  // namespace crds::platform

#endif  // _WIN32
