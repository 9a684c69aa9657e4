#pragma once
// Appends found paths to the file list in batches. A folder walk finds files one by one,
// up to hundreds of thousands; the list takes them in one insertion per batch, so the
// view updates once per batch instead of once per file. Order and text are kept exactly:
// each path goes to the end of the list as given. What is still pending goes in at
// flush() and when the appender ends.

#include <QStringList>

#include "gui/common/file_list_model.h"

namespace crds {

class ListAppender {
public:
    explicit ListAppender(FileListModel& list) : list_(list) {}
    ~ListAppender() { flush(); }
    ListAppender(const ListAppender&) = delete;
    ListAppender& operator=(const ListAppender&) = delete;

    void add(QString path) { pending_.append(std::move(path)); }
    void flush();

private:
    FileListModel& list_;
    QStringList pending_;
};

}  // namespace crds
