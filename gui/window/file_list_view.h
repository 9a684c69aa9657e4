#pragma once
// ListView1: the file list in report view (one column, single selection, no editing),
// over a FileListModel. It turns the user's actions into signals for the window: the
// Delete key, a double-click anywhere in the list, and drops of dragged files, which the
// window may refuse (acceptDrag) while it is busy.

#include <QTreeView>
#include <functional>

class QMimeData;

namespace crds {

class FileListView : public QTreeView {
    Q_OBJECT

public:
    explicit FileListView(QWidget* parent = nullptr);

    // Asked while a drag moves over the list and again at the drop.
    std::function<bool(const QMimeData&)> acceptDrag;

    // The row of the selected item, or -1 when no item is selected.
    int selectedRow() const;

signals:
    void deleteKeyPressed();
    void doubleClickedAnywhere();
    void dropped(const QMimeData& data);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool accepts(const QMimeData* data) const;
};

}  // namespace crds
