#pragma once
// ApplySkin: the optional skin x/o.cjs beside the program is a Qt style sheet. When the
// file is there, the window takes the system button-face colour as its background (and
// so do its labels, group boxes, check boxes and radio buttons), then the sheet is loaded
// and applied to the window. A skin that cannot be read or parsed leaves the plain look
// (white background, standard controls) as if there were no skin file.

#include <QString>
#include <filesystem>
#include <optional>

class QWidget;

namespace crds {

// True when the skin was applied.
bool ApplySkin(QWidget& window, const std::filesystem::path& programFolder);

// The sheet's text when the file reads as a style sheet that Qt can parse.
std::optional<QString> LoadSkinSheet(const std::filesystem::path& file);

}  // namespace crds
