#pragma once

class IFilesDragDropEvent;
class QDragEnterEvent;
class QDropEvent;

// The drag and drop handling both drop targets share.
namespace thisapp::internal {

// Accepts the drag when it carries at least one URL; otherwise it stays ignored.
void acceptUrlDrag(QDragEnterEvent* event);
// Hands every dropped URL, in the drag's order, to the receiver when there is one.
void deliverUrlDrop(QDropEvent* event, int id, IFilesDragDropEvent* receiver);

} // namespace thisapp::internal
