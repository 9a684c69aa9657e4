// Windows console events: Ctrl-C, Ctrl-Break and a closed console window, caught with
// SetConsoleCtrlHandler. The handler runs on a thread of its own, so holding the events
// back is waiting there until the file is whole again.
#ifdef _WIN32

#include <windows.h>

#include <atomic>

#include "cli/stop_signal_texts.h"
#include "cli/stop_signals.h"

namespace crds::cli {

namespace {

std::atomic<int> received{0};
std::atomic<bool> finishFile{true};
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
    if (!finishFile.load()) {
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

struct StopSignals::Saved {};

StopSignals::StopSignals(Mode mode) : saved_(new Saved) {
    received = 0;
    finishFile = mode == Mode::FinishFile;
    texts.Clear();
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
    Hold(false);
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    texts.Clear();
    delete saved_;
}

int StopSignals::Count() {
    return received.load();
}

void StopSignals::SetFiles(const std::vector<FileAtHand>& files) {
    texts.Publish(files);
}

void StopSignals::Hold(bool hold) {
    held.store(hold);
}

bool StopSignals::Pending() {
    return waiting.load() != 0;
}

}  // namespace crds::cli

#endif  // _WIN32
