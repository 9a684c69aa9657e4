/*
 * Turns each status code into the text users see, adding the caller's error text only for the two
 * file-error codes.
 */
#include "engine/crypt_status.h"

namespace crds {

// The number shown in each message equals the code's enum value, so the text and the numeric
// status never disagree.
std::string StatusMessage(CryptStatusCode status, std::string_view errorText) {
    switch (status) {
        case CryptStatusCode::Success:
            return {};
        case CryptStatusCode::NoText:
            return "Cannot continue without text (Error 1)";
        case CryptStatusCode::NoKey:
            return "Cannot continue without key (Error 2)";
        case CryptStatusCode::KeyUnusable:
            return "Key too small/repeating (Error 3)";
        case CryptStatusCode::SourceNotFound:
            return "Source file not found (Error 4)";
        case CryptStatusCode::ChecksumError:
            return "Compression checksum error (Error 5)";
        case CryptStatusCode::EmptyFile:
            return "Cannot process empty file (Error 6)";
        case CryptStatusCode::VersionUnknown:
            return "Crypto version unknown/contains errors (Error 10)";
        // Cancelling, code 11 here and 21 below, gets no "(Error n)" suffix, unlike every other
        // failure.
        case CryptStatusCode::EncodeCancelled:
            return "Encoding has been aborted by user";
        case CryptStatusCode::EncodeFileError:
            // errorText goes in as given; an empty one yields "File error:  (Error 12)", with two
            // spaces.
            return "File error: " + std::string(errorText) + " (Error 12)";
        case CryptStatusCode::MisnamedContainer:
            return "Crypto file version unknown/contains errors (Error 20)";
        case CryptStatusCode::DecodeCancelled:
            return "Decoding has been aborted by user";
        case CryptStatusCode::DecodeFileError:
            // Same form as code 12. Which of the two a file error gets depends only on the status
            // passed in, not on the text.
            return "File error: " + std::string(errorText) + " (Error 22)";
        case CryptStatusCode::DecodeFailed:
            return "Failed decoding the file (Error 23)";
        case CryptStatusCode::HeaderIncomplete:
            return "Crypto header or footer format incomplete/contains errors (Error 30)";
        case CryptStatusCode::TextDecodeFailed:
            return "Failed decoding the text (Error 33)";
    }
    // No default: -Wswitch names a code added without its message.
    return {};
}

}  // namespace crds
