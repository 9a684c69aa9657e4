/*
 * Keeps the list's paths in a QStringList and wraps every change in the matching begin/end model
 * notification, so attached views stay in step. Reads and removals by index check their range
 * first and raise RuntimeError SubscriptOutOfRange instead of touching the list. Views see each
 * item through DisplayedPath, while items() and itemAt() return the stored text.
 */
#include "gui/common/file_list_model.h"

#include "gui/common/path_qstring.h"
#include "platform/runtime_error.h"

namespace crds {

namespace {
[[noreturn]] void RaiseIndexOutOfBounds() {
    throw RuntimeError(ErrorNumber::SubscriptOutOfRange, "Index out of bounds");
}
}  // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent) {}

const QString& FileListModel::itemAt(int index) const {
    if (index < 0 || index >= count())
        RaiseIndexOutOfBounds();
    return items_.at(index);
}

void FileListModel::append(const QString& path) {
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    items_.append(path);
    endInsertRows();
}

void FileListModel::append(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    const int row = count();
    // Rows run from the old count to the old count plus the batch size minus one: with 3 items and
    // 2 paths, rows 3 to 4; an empty batch would give a last row before the first, hence the early
    // return.
    beginInsertRows(QModelIndex(), row, row + static_cast<int>(paths.size()) - 1);
    items_.append(paths);
    endInsertRows();
}

void FileListModel::removeAt(int index) {
    if (index < 0 || index >= count())
        RaiseIndexOutOfBounds();
    beginRemoveRows(QModelIndex(), index, index);
    items_.removeAt(index);
    endRemoveRows();
}

void FileListModel::removeFirst(int count) {
    if (count < 0 || count > this->count())
        RaiseIndexOutOfBounds();
    // Zero would make the range 0 to -1, which beginRemoveRows must not get; with 5 items,
    // removeFirst(2) removes rows 0 and 1.
    if (count == 0)
        return;
    beginRemoveRows(QModelIndex(), 0, count - 1);
    items_.remove(0, count);
    endRemoveRows();
}

void FileListModel::clear() {
    if (items_.isEmpty())
        return;
    // A reset rather than a row removal; it is skipped on an empty list so views get no needless
    // reset.
    beginResetModel();
    items_.clear();
    endResetModel();
}

void FileListModel::setHeaderText(const QString& text) {
    header_ = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // An index taken before a removal may point past the end; such a row, and any column but 0,
    // yields no data.
    if (!index.isValid() || index.row() >= count() || index.column() != 0)
        return {};
    if (role == Qt::DisplayRole)
        return DisplayedPath(items_.at(index.row()));
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return header_;
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace crds
