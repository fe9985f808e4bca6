#pragma once

#include <QList>
#include <QUrl>

// Receives the URLs dropped on a drop target together with the target's id; the receiver decides what they mean.
class IFilesDragDropEvent
{
public:
    virtual ~IFilesDragDropEvent() = default;

    virtual void onDragDropFiles(int id, QList<QUrl> const& urls) = 0;
};
