#pragma once

#include "sync/Locker.h"

#include <QObject>

// Carries a job's events from the worker thread to the window. The signals hold no data: the window's slots read
// the job record themselves. Emitted on the worker thread, they reach a receiver in the GUI thread queued.
class CMsgDispatcher : public QObject
{
    Q_OBJECT

public:
    explicit CMsgDispatcher(QObject* parent);
    // Freezes first, so a worker still running cannot emit into a half-destroyed window.
    ~CMsgDispatcher() override;

    void onEncryptStarted();
    void onEncryptFinished();
    void onEncryptProgress();

    void freeze(bool frozen);
    bool isFrozen() const;

signals:
    void notifyEncryptStarted();
    void notifyEncryptFinished();
    void notifyEncryptProgress();

private:
    mutable nimbral::sync::Locker m_lock;
    bool m_frozen = false;
};
