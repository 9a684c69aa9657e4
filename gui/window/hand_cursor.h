#pragma once
// The hand cursor of pointer 99, loaded from a Windows cursor file (.cur). A .cur file is
// an icon directory whose type is 2: a 6-byte header (reserved 0, type 2, image count),
// then one 16-byte entry per image (width, height, colour count, reserved, hotspot x,
// hotspot y, byte size, offset; little-endian). Qt's image reader returns the picture but
// drops the hotspot, so the hotspot is read from the first entry here.

#include <QByteArray>
#include <QCursor>
#include <QPoint>
#include <filesystem>
#include <optional>

namespace crds {

// The hotspot of the first image; nothing when the bytes are not a cursor file or the
// hotspot lies outside the image.
std::optional<QPoint> ReadCursorHotspot(const QByteArray& bytes);

// The cursor from a .cur file with its own hotspot; nothing when the file cannot be read
// or holds no picture (the window then shows the default arrow for pointer 99).
std::optional<QCursor> LoadHandCursor(const std::filesystem::path& file);

}  // namespace crds
