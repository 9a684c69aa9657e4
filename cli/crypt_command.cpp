// crds-cli crypt SOURCE [DEST]: CryptFile on one file. The exit code is the engine's
// status (0 on success); on failure the status message goes to stderr.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "cli/command_line.h"
#include "cli/command_registry.h"
#include "cli/progress_line.h"
#include "engine/codepage.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "platform/path_text.h"
#include "platform/shown_text.h"
#include "platform/stop_signals.h"

namespace crds::cli {

namespace {

namespace fs = std::filesystem;
using platform::StopSignals;

// Files below this finish too quickly for a progress line to be of use.
constexpr std::uintmax_t kProgressThreshold = std::uintmax_t{4} << 20;

struct CryptOptions {
    std::string source;
    std::string destination;
    std::string keyA = Utf16ToUtf8(kKeyA);
    std::string keyB = Utf16ToUtf8(kKeyB);
};

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error)))
        return 0;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

int RunCrypt(const CryptOptions& options) {
    const fs::path source = ArgumentPath(options.source);
    const fs::path destination =
        options.destination.empty() ? source : ArgumentPath(options.destination);

    ProgressLine progress("crds-cli: " + PathUtf8(source.filename()),
                          StderrIsTerminal() && SizeOf(source) > kProgressThreshold);
    CryptControl control;
    // Ctrl-C (or SIGTERM, SIGHUP) asks the engine to cancel at its next checkpoint, which
    // leaves the file as it was. The engine is busy while it reads and writes the file:
    // a signal then waits, so that the file in place is never left half rewritten.
    // What no signal handler can hold back (a kill, a power cut) the recovery copy
    // settled below covers.
    const StopSignals signals(StopSignals::Mode::Cancel);
    control.pumpEvents = [&control, &progress] {
        progress.Update(control.progress);
        if (StopSignals::Count() != 0 || StopSignals::Pending())
            control.cancel = true;
    };
    control.setBusyPointer = [](bool busy) { StopSignals::Hold(busy); };
    Engine engine(control);
    // A run in place that was killed, or cut off by a power loss, left a recovery copy
    // beside the file: settled first. A finished scrambling is what was asked for then,
    // so the run ends there; after a roll back the file is as it was, and the run goes
    // on to do what it was asked.
    Engine::Settled settled;
    const CryptResult settling = engine.SettleInterrupted(source, settled);
    if (settling.CryptStatus != CryptStatusCode::Success) {
        std::cerr << ShownText(settling.CryptMessage) << '\n';
        return StatusNumber(settling.CryptStatus);
    }
    if (settled.outcome != Engine::Interrupted::None) {
        const std::string what = !settled.scrambling   ? "crypt"
                                 : *settled.scrambling ? "scrambling"
                                                       : "unscrambling";
        const bool finished = settled.outcome == Engine::Interrupted::Finished;
        std::cerr << "crds-cli: " << (finished ? "finished" : "rolled back") << " the interrupted "
                  << what << " of " << ShownText(PathUtf8(source)) << '\n';
        if (finished)
            return 0;
    }
    const CryptResult result =
        engine.CryptFile(source, destination, Utf8ToUtf16(options.keyA), Utf8ToUtf16(options.keyB));

    if (result.CryptStatus != CryptStatusCode::Success)
        std::cerr << ShownText(result.CryptMessage) << '\n';  // it may name the file
    return StatusNumber(result.CryptStatus);
}

void SetUpCrypt(CLI::App& app, CommandResult& result) {
    auto* command = app.add_subcommand(
        "crypt", "Scramble a file, or unscramble a scrambled one (exit code: the status)");
    auto options = std::make_shared<CryptOptions>();
    command->add_option("SOURCE", options->source, "The file to scramble or unscramble")
        ->required();
    command->add_option("DEST", options->destination,
                        "Where the result is written (default: SOURCE, in place)");
    command->add_option("--key-a", options->keyA, "Key A (default: the built-in key A)");
    command->add_option("--key-b", options->keyB, "Key B (default: the built-in key B)");
    command->callback([options, &result] { result.exitCode = RunCrypt(*options); });
}

const CommandRegistration registration(10, SetUpCrypt);

}  // namespace

}  // namespace crds::cli
