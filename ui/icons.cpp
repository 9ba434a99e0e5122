#include "ui/icons.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace ui {

namespace {

// RGBA PNG files, 8 bits per channel, drawn by ui/make_icons.py.
constexpr char FOLDER_ICON_PNG[] =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAANUlEQVR42mNgGBRgQw3Df2yYJAM+7FBAwSQbQA5GMeD/"
    "qw6SMKYBVxxIwqMGDEoDKEpIAwoAzwynEE0loLMAAAAASUVORK5CYII=";
constexpr char FILE_ICON_PNG[] =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAASUlEQVR42mNgoCYoaFnyHxsmyYA3n/"
    "+jYJIMwWXAiRufiDMEnwFEGYLPC0SFCTYDsBlI0IANhx5gxUQbMOoCKriAIgOIwVTNwQByLK+0+"
    "YOjegAAAABJRU5ErkJggg==";

QImage decodeIcon(const char* base64) {
    auto decoded =
        QByteArray::fromBase64Encoding(QByteArray(base64), QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (decoded) {
        // The format is known: letting the reader guess it would load every image plugin.
        QBuffer buffer(&*decoded);
        QImageReader reader(&buffer, "PNG");
        reader.setAutoDetectImageFormat(false);
        reader.read(&image);
    }
    return image;
}

} // namespace

const QImage& folderIcon() {
    static const QImage icon = decodeIcon(FOLDER_ICON_PNG);
    return icon;
}

const QImage& fileIcon() {
    static const QImage icon = decodeIcon(FILE_ICON_PNG);
    return icon;
}

} // namespace ui
