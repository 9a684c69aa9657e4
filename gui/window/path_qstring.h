#pragma once
// List items and dialog results are QStrings; the file services take std::filesystem
// paths. These convert between the two without loss: on POSIX through the file-name
// encoding (bytes that are not UTF-8 survive a round trip), on Windows as UTF-16.

#include <QFile>
#include <QString>
#include <filesystem>

namespace crds {

inline QString PathToQString(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

inline std::filesystem::path QStringToPath(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

}  // namespace crds
