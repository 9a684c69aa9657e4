#pragma once
// The built-in keys and the fixed texts the engine and its hosts share.

namespace crds {

inline constexpr char16_t kKeyA[] = u"Quillmark";
inline constexpr char16_t kKeyB[] = u"Completely Remove Documents From Storage Drives";
inline constexpr double kNameFactor = 0.37;

}  // namespace crds
