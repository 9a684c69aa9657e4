/*
 * Scrambles a bare file name with CryptText and cuts the result to the name-length limit, dropping
 * any trailing spaces the cut leaves exposed.
 */
#include "files/deletion/scrambled_name.h"

#include "engine/keys.h"
#include "engine/name_scrambler.h"

namespace crds {

std::u16string CutToNameLimit(std::u16string name) {
    if (name.size() > kMaxNameLength)
        name.resize(kMaxNameLength);
    while (!name.empty() && name.back() == u' ')
        name.pop_back();
    return name;
}

std::u16string ScrambledName(std::u16string_view name) {
    return CutToNameLimit(CryptText(TextMode::Scramble, kKeyA, name, kNameFactor));
}

}  // namespace crds
