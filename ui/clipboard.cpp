/*
 * Puts rows on the system clipboard in two forms at once, the program's own bytes and plain text,
 * and reads either back, with no result when that form is absent.
 */
#include "ui/clipboard.hpp"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

namespace ui {

void QtClipboard::put(std::vector<std::uint8_t> rows, std::string text) {
    auto* data = new QMimeData;
    // QByteArray copies the bytes, so the data does not depend on rows after the return.
    data->setData(QLatin1String(ROWS_MIME_TYPE),
                  QByteArray(reinterpret_cast<const char*>(rows.data()),
                             static_cast<qsizetype>(rows.size())));
    data->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // The clipboard takes the data over.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

std::optional<std::vector<std::uint8_t>> QtClipboard::rows() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr || !data->hasFormat(QLatin1String(ROWS_MIME_TYPE))) {
        return std::nullopt;
    }
    // The clipboard owns the data object and may replace it later, so the caller gets a copy of
    // the bytes.
    const QByteArray rows = data->data(QLatin1String(ROWS_MIME_TYPE));
    return std::vector<std::uint8_t>(rows.begin(), rows.end());
}

std::optional<std::string> QtClipboard::text() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr || !data->hasText()) {
        return std::nullopt;
    }
    return data->text().toStdString();
}

} // namespace ui
