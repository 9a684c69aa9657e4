#pragma once
// The engine's status codes (CryptStatus). The numbers are what users see in messages
// such as "Key too small/repeating (Error 3)" and what crds-cli crypt exits with, so
// they never change.

#include <cstdint>
#include <string>
#include <string_view>

namespace crds {

enum class CryptStatusCode : std::int16_t {
    Success = 0,
    NoText = 1,
    NoKey = 2,
    KeyUnusable = 3,
    SourceNotFound = 4,
    ChecksumError = 5,
    EmptyFile = 6,
    VersionUnknown = 10,
    EncodeCancelled = 11,
    EncodeFileError = 12,
    MisnamedContainer = 20,
    DecodeCancelled = 21,
    DecodeFileError = 22,
    DecodeFailed = 23,
    HeaderIncomplete = 30,
    TextDecodeFailed = 33,
};

constexpr std::int16_t StatusNumber(CryptStatusCode status) {
    return static_cast<std::int16_t>(status);
}

// The message users see for `status`; the file errors 12 and 22 carry `errorText` (what
// failed and on which path). Empty for success, and for a value outside the list.
std::string StatusMessage(CryptStatusCode status, std::string_view errorText = {});

}  // namespace crds
