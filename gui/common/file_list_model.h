#pragma once
// The items of the file list ListView1: one full path per item, in the order added.
// Append puts items at the end exactly as given (no duplicate, existence or case check);
// a batch goes in with one model notification, so a folder of 100,000 files costs one
// view update, not 100,000.

#include <QAbstractListModel>
#include <QStringList>

namespace crds {

class FileListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit FileListModel(QObject* parent = nullptr);

    int count() const { return static_cast<int>(items_.size()); }
    // Item by 0-based index; raises RuntimeError ("Index out of bounds") when there is
    // none, as a failing list access in a numbered statement must.
    const QString& itemAt(int index) const;
    const QStringList& items() const { return items_; }

    void append(const QString& path);
    void append(const QStringList& paths);
    // Raises RuntimeError ("Index out of bounds") when there is no such item.
    void removeAt(int index);
    // Removes the first `count` items (what a stopped run has processed). Raises
    // RuntimeError ("Index out of bounds") when the list holds fewer.
    void removeFirst(int count);
    void clear();

    // The list's one column header ("File(s)", set at start-up).
    void setHeaderText(const QString& text);
    const QString& headerText() const { return header_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList items_;
    QString header_;
};

}  // namespace crds
