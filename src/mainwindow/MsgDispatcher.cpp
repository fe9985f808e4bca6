/*
 * Forwards a worker's job events as signals that carry no data, unless frozen. The frozen flag is
 * read and written only under m_lock, so a freeze from one thread and checks from another do not
 * touch it at the same time.
 */
#include "mainwindow/MsgDispatcher.h"

#include <mutex>

CMsgDispatcher::CMsgDispatcher(QObject* parent)
    : QObject(parent)
{ }

CMsgDispatcher::~CMsgDispatcher()
{
    freeze(true);
}

void CMsgDispatcher::onEncryptStarted()
{
    if (!isFrozen())
        emit notifyEncryptStarted();
}

void CMsgDispatcher::onEncryptFinished()
{
    if (!isFrozen())
        emit notifyEncryptFinished();
}

void CMsgDispatcher::onEncryptProgress()
{
    if (!isFrozen())
        emit notifyEncryptProgress();
}

void CMsgDispatcher::freeze(bool frozen)
{
    std::lock_guard<nimbral::sync::Locker> guard(m_lock);
    m_frozen = frozen;
}

bool CMsgDispatcher::isFrozen() const
{
    std::lock_guard<nimbral::sync::Locker> guard(m_lock);
    return m_frozen;
}
