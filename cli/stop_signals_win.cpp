// Windows console events: Ctrl-C, Ctrl-Break and a closed console window, caught with
// SetConsoleCtrlHandler. The handler runs on a thread of its own, so holding the events
// back is waiting there until the file is whole again.
#ifdef _WIN32

#include <windows.h>

#include <array>
#include <atomic>
#include <thread>

#include "cli/stop_signal_texts.h"
#include "cli/stop_signals.h"

namespace crds::cli {

namespace {

std::atomic<int> received{0};
std::atomic<bool> finishFile{true};
std::atomic<bool> held{false};
std::atomic<int> waiting{0};  // events held back in the handler

using Texts = StopSignalTexts;
std::array<Texts, 2> texts;
std::atomic<const Texts*> published{nullptr};
// Handlers saying published texts. With several files under way (delete -j) the texts
// are remade on other threads while a handler may be saying them: a set is rewritten
// only once no handler still holds it.
std::atomic<int> saying{0};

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
    saying.fetch_add(1);
    const Texts* now = published.load();
    if (count <= 2) {
        if (now != nullptr)
            Say(count == 1 ? now->first : now->second);
        saying.fetch_sub(1);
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
    published.store(nullptr);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
    Hold(false);
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    published.store(nullptr);
    delete saved_;
}

int StopSignals::Count() {
    return received.load();
}

void StopSignals::SetFiles(const std::vector<FileAtHand>& files) {
    if (files.empty()) {
        published.store(nullptr);
        return;
    }
    Texts& next = published.load() == &texts[0] ? texts[1] : texts[0];
    StopSignalTexts made = MakeStopSignalTexts(files);
    while (saying.load() != 0)
        std::this_thread::yield();
    next = std::move(made);
    published.store(&next);
}

void StopSignals::Hold(bool hold) {
    held.store(hold);
}

bool StopSignals::Pending() {
    return waiting.load() != 0;
}

}  // namespace crds::cli

#endif  // _WIN32
