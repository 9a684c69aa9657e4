#pragma once
// The engine's working state: status, messages, cancel flag and progress, plus the
// host's callbacks. One object per engine; nothing here is global.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/crypt_status.h"
#include "platform/runtime_error.h"

namespace crds {

// What the host lends the engine. Both may be empty (no window: nothing to pump).
struct EngineHost {
    std::function<void()> pumpEvents;               // let the host's event loop run
    std::function<void(bool busy)> setBusyPointer;  // application-wide hourglass on/off
};

struct EngineState {
    CryptStatusCode CryptStatus = CryptStatusCode::Success;
    std::string CryptMessage;    // UTF-8
    std::string CryptErrorText;  // UTF-8
    // The kind of runtime error behind CryptErrorText, so that a caller can tell a full
    // disk from a refused write without reading the text; 0 when there was none.
    ErrorNumber CryptErrorNumber{};
    bool CryptCancel = false;
    std::int16_t CryptProgress = 0;
    EngineHost host;

    void PumpEvents() const {
        if (host.pumpEvents)
            host.pumpEvents();
    }
    void SetBusy(bool busy) const {
        if (host.setBusyPointer)
            host.setBusyPointer(busy);
    }

    // A checkpoint of a long loop: pump events, then report whether the host asked
    // to cancel; if not, store the progress (rounded half to even) when it changed.
    bool CheckpointCancelled(double progress) {
        PumpEvents();
        if (CryptCancel)
            return true;
        const auto value = static_cast<std::int16_t>(std::nearbyint(progress));
        if (value != CryptProgress)
            CryptProgress = value;
        return false;
    }
};

}  // namespace crds
