#pragma once
// Interrupting signals (SIGINT from Ctrl-C, SIGTERM from `kill` or `timeout`, SIGHUP
// from a closed terminal; on Windows Ctrl-C, Ctrl-Break and a closed console), all
// handled alike while they are caught. What they do depends on the run at hand:
//
// FinishFile: a run stops after the file at hand. The first signal says the texts'
// `first` line, a second their `second`, and a third ends the program there, saying
// `ended`. Everything the handler says is made beforehand and only written there.
//
// Cancel: the first signal asks for a cancel, the second ends the program the usual
// way. While a file must not be left half written the signals are held back (Hold)
// and arrive once it is whole again.
//
// StopFill: every signal asks for a stop and none ends the program: a fill of the free
// space must be removed whatever comes, or the disk stays full. A file size limit
// (SIGXFSZ) ends one fill file with an error instead of the program.
//
// One set of handlers at a time; the ones there before come back at the end.

#include <string>

namespace crds::platform {

struct StopSignalTexts {
    std::string first;   // said at the first signal
    std::string second;  // at the second
    std::string ended;   // when the third ends the program
};

class StopSignals {
public:
    enum class Mode { FinishFile, Cancel, StopFill };
    explicit StopSignals(Mode mode);  // installs the handlers
    ~StopSignals();                   // restores what was there
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // How many signals arrived since the handlers were installed. Any thread.
    static int Count();

    // What the handler says from now on (FinishFile); Silence: nothing. One call at a
    // time, from any thread, while a handler may be saying the texts before.
    void Say(const StopSignalTexts& texts);
    void Silence();

    // Holds the signals back while a file must not be left half written.
    static void Hold(bool hold);
    // A signal that arrived while held back and waits: a crypt then cancels at once,
    // so that the file is whole again (put back) before the signal is taken.
    static bool Pending();
};

}  // namespace crds::platform
