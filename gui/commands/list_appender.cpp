/*
 * Hands the pending paths to the list as one batch, emptying the pending list.
 */
#include "gui/commands/list_appender.h"

namespace crds {

void ListAppender::flush() {
    if (pending_.isEmpty())
        return;
    QStringList batch;
    batch.swap(pending_);
    list_.append(batch);
}

}  // namespace crds
