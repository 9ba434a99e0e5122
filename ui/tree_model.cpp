#include "ui/tree_model.hpp"

#include "core/files.hpp"
#include "midi/sysex.hpp"
#include "ui/icons.hpp"
#include "ui/path_text.hpp"

#include <QByteArray>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <variant>

namespace ui {

namespace {

// A local file as the path's own bytes: on POSIX a name that is not valid UTF-8 arrives
// percent-encoded, and decoding it to text would lose its bytes. On Windows every name is text,
// and the address carries the drive after a slash ("file:///C:/card/a.srq"), which the local
// form drops. Anything else as the address it is, which names no file.
std::string pathOf(const QUrl& url) {
    const bool on_this_machine =
        url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1StringView("localhost"));
    if (!on_this_machine) {
        return url.toString().toStdString();
    }
#ifdef Q_OS_WIN
    QUrl local = url;
    local.setHost(QString()); // "localhost" would make it a network share's name
    return nativePathText(local.toLocalFile());
#else
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
#endif
}

// What a dump holds, as its tooltip says it: "3 system exclusive messages, 1024 bytes,
// manufacturer 43". Read when asked for, so that it is never older than the file; nothing for a
// file that is not a regular one, is too large or cannot be read.
QVariant dumpSummary(std::string_view path) {
    const auto content = core::readWholeFile(path);
    const auto* bytes = std::get_if<core::FileBytes>(&content);
    if (bytes == nullptr) {
        return {};
    }
    const midi::SysexDump dump = midi::splitSysex(*bytes);
    const qsizetype count = static_cast<qsizetype>(dump.messages.size());
    QString text = count == 0   ? QStringLiteral("No system exclusive message")
                   : count == 1 ? QStringLiteral("1 system exclusive message")
                                : QStringLiteral("%1 system exclusive messages").arg(count);
    if (count == 0) {
        return text;
    }
    text += QStringLiteral(", %1 bytes").arg(static_cast<qsizetype>(dump.messages.bytes.size()));
    const std::span<const std::uint8_t> id = midi::manufacturerId(dump.messages[0]);
    if (!id.empty()) {
        text += QStringLiteral(", manufacturer");
        for (const std::uint8_t byte : id) {
            text += QStringLiteral(" %1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    if (dump.left_out > 0) {
        text += QStringLiteral(", and %1 bytes outside them")
                    .arg(static_cast<qsizetype>(dump.left_out));
    }
    return text;
}

} // namespace

TreeModel::TreeModel(const core::TreeData* tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {}

const core::Node* TreeModel::nodeAt(const QModelIndex& index) const {
    if (tree_ == nullptr) {
        return nullptr;
    }
    // An invalid index is the root; an id past the table can only come from an index kept
    // across a replacement of the tree data.
    const std::size_t at = index.isValid() ? static_cast<std::size_t>(index.internalId()) : 0;
    return at < tree_->size() ? &tree_->node(at) : nullptr;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    const core::Node* node = nodeAt(parent);
    if (node == nullptr || row < 0 || column != 0 ||
        static_cast<std::size_t>(row) >= node->children.size()) {
        return {};
    }
    return createIndex(row, 0,
                       static_cast<quintptr>(node->children[static_cast<std::size_t>(row)]));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    const core::Node* node = nodeAt(child);
    if (node == nullptr || node->parent == 0) {
        return {};
    }
    const core::Node& parent_node = tree_->node(node->parent);
    return createIndex(static_cast<int>(parent_node.row), 0, static_cast<quintptr>(node->parent));
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) {
        return 0;
    }
    const core::Node* node = nodeAt(parent);
    return node == nullptr ? 0 : static_cast<int>(node->children.size());
}

int TreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    const core::Node* node = index.isValid() ? nodeAt(index) : nullptr;
    if (node == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return qtPathText(node->text);
    case Qt::DecorationRole:
        return node->isDir() ? folderIcon() : fileIcon();
    case KeyRole:
        return QByteArray(node->key.text().data(), static_cast<qsizetype>(node->key.text().size()));
    case Qt::ToolTipRole:
        return !node->isDir() && core::isSysexDumpName(node->key) ? dumpSummary(node->key)
                                                                  : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
    // Anything can be dropped onto a node or onto the empty space below them, which stands for
    // the root; only a file can be dragged.
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    const core::Node* node = nodeAt(index);
    if (node == nullptr) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (!node->isDir()) {
        flags |= Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    }
    return flags;
}

Qt::DropActions TreeModel::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions TreeModel::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

QStringList TreeModel::mimeTypes() const {
    return {KEY_MIME_TYPE, QStringLiteral("text/uri-list")};
}

QMimeData* TreeModel::mimeData(const QModelIndexList& indexes) const {
    const auto file = std::find_if(indexes.begin(), indexes.end(), [this](const QModelIndex& at) {
        const core::Node* node = at.isValid() ? nodeAt(at) : nullptr;
        return node != nullptr && !node->isDir();
    });
    if (file == indexes.end()) {
        return nullptr;
    }
    auto* data = new QMimeData;
    data->setData(KEY_MIME_TYPE, file->data(KeyRole).toByteArray());
    return data;
}

TreeModel::DropKind TreeModel::dropKind(const QMimeData* data, Qt::DropAction action) {
    if (data == nullptr) {
        return DropKind::None;
    }
    if (data->hasFormat(KEY_MIME_TYPE)) {
        return action == Qt::MoveAction ? DropKind::File : DropKind::None;
    }
    if (!data->urls().isEmpty()) {
        return action == Qt::CopyAction ? DropKind::Files : DropKind::None;
    }
    return DropKind::None;
}

bool TreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int /*row*/,
                                int /*column*/, const QModelIndex& /*parent*/) const {
    return dropKind(data, action) != DropKind::None;
}

bool TreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int /*row*/,
                             int /*column*/, const QModelIndex& parent) {
    const DropKind kind = dropKind(data, action);
    if (kind == DropKind::None) {
        return false;
    }
    // Dropped between two nodes, the files go into the folder that holds both.
    core::Drop drop;
    drop.target_key = keyAt(parent);
    if (kind == DropKind::File) {
        drop.dragged_key = core::TreeKey(data->data(KEY_MIME_TYPE).toStdString());
        emit fileDropped(drop);
    } else {
        for (const QUrl& url : data->urls()) {
            drop.paths.push_back(pathOf(url));
        }
        emit filesDropped(drop);
    }
    return true;
}

void TreeModel::setTree(const core::TreeData* tree) {
    beginResetModel();
    tree_ = tree;
    endResetModel();
}

core::TreeKey TreeModel::keyAt(const QModelIndex& index) {
    return core::TreeKey(index.data(KeyRole).toByteArray().toStdString());
}

QModelIndex TreeModel::indexForKey(const core::TreeKey& key) const {
    const core::Node* node = tree_ == nullptr ? nullptr : tree_->find(key);
    if (node == nullptr || node == &tree_->node(0)) {
        return {};
    }
    const auto at = static_cast<quintptr>(node - tree_->nodes().data());
    return createIndex(static_cast<int>(node->row), 0, at);
}

} // namespace ui
