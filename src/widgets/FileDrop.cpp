/*
 * Drag handling shared by the drop targets: entry accepts URL drags, and a drop forwards its URLs
 * with the target's id.
 */
#include "widgets/FileDrop.h"

#include "widgets/FilesDragDropEvent.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace thisapp::internal {

void acceptUrlDrag(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && data->hasUrls() && !data->urls().isEmpty())
        event->accept();
}

void deliverUrlDrop(QDropEvent* event, int id, IFilesDragDropEvent* receiver)
{
    const QMimeData* data = event->mimeData();
    // The drop needs only hasUrls. Its URL list can be empty, and it still reaches the receiver.
    if (!data || !data->hasUrls())
        return;
    const QList<QUrl> urls = data->urls();
    if (receiver)
        receiver->onDragDropFiles(id, urls);
}

} // namespace thisapp::internal
