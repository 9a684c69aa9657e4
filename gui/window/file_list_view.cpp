#include "gui/window/file_list_view.h"

#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QToolTip>

namespace crds {

Qt::DropAction ListDropAction(Qt::DropAction proposed, Qt::DropActions possible) {
    if (proposed != Qt::MoveAction)
        return proposed;
    return possible.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
}

FileListView::FileListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);  // keeps 100,000 items cheap to lay out
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setTextElideMode(Qt::ElideRight);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

int FileListView::selectedRow() const {
    const QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        emit deleteKeyPressed();
        selectCurrentWhenNoneSelected();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// From the keyboard, the item with the focus mark is the one Delete takes off: reaching
// the list by Tab, or taking an item off, would otherwise leave a marked item that is not
// selected, and Delete would do nothing. A click selects by itself; the window's own
// activation (the list is first in the Tab order) leaves the list as it looked.
void FileListView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        selectCurrentWhenNoneSelected();
}

void FileListView::selectCurrentWhenNoneSelected() {
    QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr || selection->hasSelection() || !hasFocus())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid())
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The first click of the pair has already selected the item under the mouse; the window
// removes whatever is selected. No editing follows.
void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClickedAnywhere();
    event->accept();
}

bool FileListView::accepts(const QMimeData* data) const {
    return data != nullptr && acceptDrag && acceptDrag(*data);
}

bool FileListView::acceptAsCopy(QDropEvent* event) const {
    const Qt::DropAction action = ListDropAction(event->proposedAction(), event->possibleActions());
    if (action == Qt::IgnoreAction || !accepts(event->mimeData())) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    acceptAsCopy(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    acceptAsCopy(event);
}

void FileListView::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
}

void FileListView::dropEvent(QDropEvent* event) {
    if (acceptAsCopy(event))
        emit dropped(*event->mimeData());
}

// The list's hint shows wherever the mouse rests on it, over items too (the item view
// would otherwise look for a per-item tooltip and show nothing).
bool FileListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), toolTip(), this);
        return true;
    }
    return QTreeView::viewportEvent(event);
}

}  // namespace crds
