#pragma once
// ListView1: the file list in report view (one column, single selection, no editing),
// over a FileListModel. It turns the user's actions into signals for the window: the
// Delete key (the keyboard's focus mark and the selection stay on one item), a
// double-click anywhere in the list, and drops of dragged files, which the
// window may refuse (acceptDrag) while it is busy. A drop is never taken as a move (see
// ListDropAction).

#include <QTreeView>
#include <functional>

class QMimeData;

namespace crds {

// What the list answers to a drag that proposes `proposed`: the proposal itself, except
// that a move becomes a copy. A source that carries out a move deletes the originals
// itself, unshredded, and leaves the list naming files that are gone; a source that
// offers no copy is refused (IgnoreAction).
Qt::DropAction ListDropAction(Qt::DropAction proposed, Qt::DropActions possible);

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
    void focusInEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void selectCurrentWhenNoneSelected();
    bool accepts(const QMimeData* data) const;
    // Accepts the event with ListDropAction's answer, or ignores it; true when accepted.
    bool acceptAsCopy(QDropEvent* event) const;
};

}  // namespace crds
