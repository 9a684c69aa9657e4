// POSIX signals: SIGINT, SIGTERM and SIGHUP, caught with sigaction.
#ifndef _WIN32

#include "cli/stop_signal_texts.h"
#include "cli/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace crds::cli {

namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

// Read by the threads that start files (delete -j): an atomic, lock-free and so safe
// in the handler too.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);
volatile std::sig_atomic_t finishFile = 1;

// What the handler says of the files at hand, remade while it may be saying it.
PublishedTexts texts;

void Say(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

extern "C" void OnStopSignal(int signal) {
    const int count = received.fetch_add(1) + 1;
    if (finishFile == 0) {
        // A crypt: the engine cancels at its next checkpoint; a second signal ends the
        // program the usual way (held back while the result is being written).
        if (count >= 2) {
            ::signal(signal, SIG_DFL);
            ::raise(signal);
        }
        return;
    }
    const StopSignalTexts* now = texts.Hold();
    if (count == 1 || count == 2) {
        if (now != nullptr)
            Say(count == 1 ? now->first : now->second);
        texts.Release();
        return;
    }
    if (now != nullptr)
        Say(now->ended);
    ::_exit(128 + signal);
}

}  // namespace

struct StopSignals::Saved {
    std::array<struct sigaction, kSignals.size()> actions{};
};

StopSignals::StopSignals(Mode mode) : saved_(new Saved) {
    received = 0;
    finishFile = mode == Mode::FinishFile ? 1 : 0;
    texts.Clear();
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);  // one handler at a time
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &saved_->actions[i]);
}

StopSignals::~StopSignals() {
    Hold(false);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &saved_->actions[i], nullptr);
    texts.Clear();
    delete saved_;
}

int StopSignals::Count() {
    return received;
}

void StopSignals::SetFiles(const std::vector<FileAtHand>& files) {
    texts.Publish(files);
}

void StopSignals::Hold(bool hold) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals)
        sigaddset(&set, signal);
    ::pthread_sigmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

bool StopSignals::Pending() {
    sigset_t set;
    sigemptyset(&set);
    if (::sigpending(&set) != 0)
        return false;
    for (const int signal : kSignals) {
        if (sigismember(&set, signal) == 1)
            return true;
    }
    return false;
}

}  // namespace crds::cli

#endif  // _WIN32
