// POSIX signals: SIGINT, SIGTERM and SIGHUP, caught with sigaction.
#ifndef _WIN32

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <string>

#include "platform/published_texts.h"
#include "platform/stop_signals.h"

namespace crds::platform {

namespace {

using Mode = StopSignals::Mode;

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

// Read by the threads that start files (delete -j): an atomic, lock-free and so safe
// in the handler too.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);
volatile std::sig_atomic_t mode = static_cast<int>(Mode::FinishFile);

// What the handler says of the files at hand, remade while it may be saying it.
PublishedTexts texts;

// The dispositions there before, one set of handlers at a time; the last is SIGXFSZ's.
std::array<struct sigaction, kSignals.size() + 1> saved{};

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
    if (mode == static_cast<int>(Mode::StopFill))
        return;  // the fill is removed whatever comes
    if (mode == static_cast<int>(Mode::Cancel)) {
        // The engine cancels at its next checkpoint; a second signal ends the program
        // the usual way (held back while the result is being written).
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

StopSignals::StopSignals(Mode how) {
    received = 0;
    mode = static_cast<int>(how);
    texts.Clear();
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);  // one handler at a time
    action.sa_flags = SA_RESTART;            // a write under way finishes; the run looks next
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &saved[i]);
    if (how == Mode::StopFill) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &saved.back());
    }
}

StopSignals::~StopSignals() {
    Hold(false);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &saved[i], nullptr);
    if (mode == static_cast<int>(Mode::StopFill))
        ::sigaction(SIGXFSZ, &saved.back(), nullptr);
    texts.Clear();
}

int StopSignals::Count() {
    return received;
}

void StopSignals::Say(const StopSignalTexts& said) {
    texts.Publish(said);
}

void StopSignals::Silence() {
    texts.Clear();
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

}  // namespace crds::platform

#endif  // _WIN32
