#pragma once
// What an engine operation gives back: its status, the message users see for it, and
// for the file errors 12 and 22 what failed and on which path.

#include <filesystem>
#include <string>

#include "engine/crypt_status.h"
#include "platform/runtime_error.h"

namespace crds {

struct CryptResult {
    CryptStatusCode CryptStatus = CryptStatusCode::Success;
    std::string CryptMessage;    // UTF-8; StatusMessage(CryptStatus, CryptErrorText)
    std::string CryptErrorText;  // UTF-8
    // The kind of runtime error behind CryptErrorText, so that a caller can tell a full
    // disk from a refused write without reading the text; 0 when there was none.
    ErrorNumber CryptErrorNumber{};
    // Operations on paths: the destination on success, else the source.
    std::filesystem::path output;

    bool Succeeded() const { return CryptStatus == CryptStatusCode::Success; }
};

}  // namespace crds
