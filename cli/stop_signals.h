#pragma once
// Interrupting signals (SIGINT from Ctrl-C, SIGTERM from `kill` or `timeout`, SIGHUP
// from a closed terminal), all handled alike while they are caught.
//
// A deletion run stops after the file at hand: the first signal says "finishing NAME",
// a second says it again and that a third ends at once, and a third ends the program
// there, naming the scrambled name the file is left under. Everything the handler
// prints is prepared beforehand and written with write(2) alone.
//
// A crypt asks the engine to cancel at the first signal, and ends the usual way at the
// second; while the result is being written the signals are held back (blocked) and
// arrive once the file is whole again.

#include <string>
#include <vector>

namespace crds::cli {

class StopSignals {
public:
    enum class Mode { FinishFile, Cancel };
    explicit StopSignals(Mode mode);  // installs the handlers
    ~StopSignals();                   // restores what was there
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // How many signals arrived since the handlers were installed.
    static int Count();

    // What the handler names: the file at hand (empty: none), and what a third signal
    // would leave of it ("was not changed", "is left under the name X"). The texts are
    // made here, outside the handler.
    void SetFile(const std::string& name, const std::string& state) {
        SetFiles(name.empty() ? std::vector<FileAtHand>{}
                              : std::vector<FileAtHand>{FileAtHand{name, state}});
    }

    // Several files at hand at once (delete -j): the first two texts name them all,
    // the last says of each what is left. One call at a time; an empty list: none.
    struct FileAtHand {
        std::string name;
        std::string state;
    };
    void SetFiles(const std::vector<FileAtHand>& files);

    // Holds the signals back while a file must not be left half written.
    static void Hold(bool hold);
    // A signal that arrived while held back and waits: a crypt then cancels at once,
    // so that the file is whole again (put back) before the signal is taken.
    static bool Pending();

private:
    struct Saved;
    Saved* saved_;
};

}  // namespace crds::cli
