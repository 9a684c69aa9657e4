/*
 * Converts between filesystem paths and QStrings: on Windows by a plain UTF-16 copy, elsewhere by
 * scanning the bytes and carrying each byte outside valid UTF-8 as one character in
 * U+DC80..U+DCFF. Both directions copy valid runs in one piece through flush, so only stray bytes
 * are handled one at a time. DisplayedPath works on the converted text and is never turned back
 * into a path.
 */
#include "gui/common/path_qstring.h"

#include <string>

#include "platform/utf8.h"

namespace crds {

namespace fs = std::filesystem;

#ifdef _WIN32

QString PathToQString(const fs::path& path) {
    return QString::fromStdWString(path.native());
}

fs::path QStringToPath(const QString& text) {
    return fs::path(text.toStdWString());
}

#else

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + byte 0x80..0xFF

}  // namespace

QString PathToQString(const fs::path& path) {
    const std::string& bytes = path.native();
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t runStart = 0;
    const auto flush = [&](std::size_t end) {
        if (end > runStart) {
            text +=
                QString::fromUtf8(bytes.data() + runStart, static_cast<qsizetype>(end - runStart));
        }
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceAt(bytes, at);
        if (length != 0) {
            at += length;
            continue;
        }
        // The valid run before the stray byte is flushed first so the characters keep the order of
        // the bytes; byte 0xFF becomes U+DCFF.
        flush(at);
        text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
        runStart = ++at;
    }
    flush(bytes.size());
    return text;
}

fs::path QStringToPath(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            bytes += text.mid(runStart, end - runStart).toStdString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A unit in that range right after a high surrogate belongs to a surrogate pair and passes
        // through as text, not as a byte.
        const bool escaped = unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF &&
                             (i == 0 || !text[i - 1].isHighSurrogate());
        if (!escaped)
            continue;
        flush(i);
        // U+DCFF minus the base gives back byte 0xFF.
        bytes += static_cast<char>(unit - kEscapeBase);
        runStart = i + 1;
    }
    flush(text.size());
    return fs::path(std::move(bytes));
}

#endif

QString DisplayedPath(const QString& item) {
    QString shown;
    shown.reserve(item.size());
    for (qsizetype i = 0; i < item.size(); ++i) {
        const char16_t unit = item[i].unicode();
        const bool escapedByte =
            unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !item[i - 1].isHighSurrogate());
        if (unit == u'\n') {
            shown += QStringLiteral("\\n");
        } else if (unit == u'\t') {
            shown += QStringLiteral("\\t");
        } else if (unit == u'\r') {
            shown += QStringLiteral("\\r");
        } else if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || escapedByte) {
            const unsigned byte = escapedByte ? unit - 0xDC00u : unit;
            shown += QStringLiteral("\\x") +
                     QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        } else {
            shown += item[i];
        }
    }
    return shown;
}

}  // namespace crds
