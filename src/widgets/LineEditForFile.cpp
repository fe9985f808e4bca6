/*
 * A line edit that takes URL drags and hands each drop, with its id, to its receiver through the
 * shared FileDrop helpers.
 */
#include "widgets/LineEditForFile.h"

#include "widgets/FileDrop.h"

CLineEditForFile::CLineEditForFile(QWidget* parent)
    : QLineEdit(parent)
{
    setAcceptDrops(true);
}

int CLineEditForFile::id() const
{
    return m_id;
}

void CLineEditForFile::setId(int id)
{
    m_id = id;
}

void CLineEditForFile::setFilesDragDropEvent(IFilesDragDropEvent* receiver)
{
    m_receiver = receiver;
}

void CLineEditForFile::dragEnterEvent(QDragEnterEvent* event)
{
    // The base handler is not called, so a drag carrying only text stays ignored.
    thisapp::internal::acceptUrlDrag(event);
}

void CLineEditForFile::dropEvent(QDropEvent* event)
{
    // QLineEdit's own drop is skipped, so nothing is inserted into the field.
    thisapp::internal::deliverUrlDrop(event, m_id, m_receiver);
}
