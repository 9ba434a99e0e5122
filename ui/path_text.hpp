#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace ui {

// Path texts hold the platform's own bytes on POSIX and UTF-8 on Windows (core/files.hpp).
// Names that are not valid in the locale show with replacement characters; code that must
// reach the file again keeps the bytes (the tree's key role) instead of the shown text.
inline QString qtPathText(std::string_view path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
#ifdef Q_OS_WIN
    return QString::fromUtf8(bytes);
#else
    return QFile::decodeName(bytes);
#endif
}

inline std::string nativePathText(const QString& path) {
#ifdef Q_OS_WIN
    const QByteArray bytes = path.toUtf8();
#else
    const QByteArray bytes = QFile::encodeName(path);
#endif
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace ui
