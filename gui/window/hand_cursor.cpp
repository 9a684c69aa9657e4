/*
 * Builds the hand cursor in two passes over one read of the file: ReadCursorHotspot checks the
 * header and takes the first entry's hotspot, then Qt's ico reader decodes the picture from an
 * in-memory buffer, and the cursor joins the two. Any failure gives nothing.
 */
#include "gui/window/hand_cursor.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

#include "gui/common/path_qstring.h"

namespace crds {

namespace {

constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;
constexpr quint16 kCursorType = 2;

quint16 ReadU16(const QByteArray& bytes, int at) {
    // Little-endian: the low byte comes first.
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) |
                                (static_cast<quint8>(bytes[at + 1]) << 8));
}

// A size byte of 0 stands for 256.
int EntryDimension(const QByteArray& bytes, int at) {
    const int value = static_cast<quint8>(bytes[at]);
    return value == 0 ? 256 : value;
}

}  // namespace

std::optional<QPoint> ReadCursorHotspot(const QByteArray& bytes) {
    // Too short to hold the header and one whole entry.
    if (bytes.size() < kHeaderSize + kEntrySize)
        return std::nullopt;
    // Reserved must be 0, the type 2 and the image count at least one.
    if (ReadU16(bytes, 0) != 0 || ReadU16(bytes, 2) != kCursorType || ReadU16(bytes, 4) == 0)
        return std::nullopt;
    const int entry = kHeaderSize;
    const int width = EntryDimension(bytes, entry);
    const int height = EntryDimension(bytes, entry + 1);
    const int x = ReadU16(bytes, entry + 4);
    const int y = ReadU16(bytes, entry + 6);
    // The hotspot must lie inside the image: a 32x32 entry with x = 32 is refused, since x runs 0
    // to 31.
    if (x >= width || y >= height)
        return std::nullopt;
    return QPoint(x, y);
}

std::optional<QCursor> LoadHandCursor(const std::filesystem::path& file) {
    QFile in(PathToQString(file));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = in.readAll();
    const std::optional<QPoint> hotspot = ReadCursorHotspot(bytes);
    if (!hotspot)
        return std::nullopt;

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return QCursor(QPixmap::fromImage(image), hotspot->x(), hotspot->y());
}

}  // namespace crds
