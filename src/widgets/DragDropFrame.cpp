/*
 * A frame that takes drags carrying URLs and passes each drop, with its id, to its receiver
 * through the shared FileDrop helpers.
 */
#include "widgets/DragDropFrame.h"

#include "widgets/FileDrop.h"

CDragDropFrame::CDragDropFrame(QWidget* parent)
    : QFrame(parent)
{
    setAcceptDrops(true);
}

int CDragDropFrame::id() const
{
    return m_id;
}

void CDragDropFrame::setId(int id)
{
    m_id = id;
}

void CDragDropFrame::setFilesDragDropEvent(IFilesDragDropEvent* receiver)
{
    m_receiver = receiver;
}

void CDragDropFrame::dragEnterEvent(QDragEnterEvent* event)
{
    thisapp::internal::acceptUrlDrag(event);
}

void CDragDropFrame::dropEvent(QDropEvent* event)
{
    // The receiver pointer may be null here, and the helper then drops the URLs.
    thisapp::internal::deliverUrlDrop(event, m_id, m_receiver);
}
