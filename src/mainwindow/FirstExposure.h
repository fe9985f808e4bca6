#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWindow;

// Runs a function once, queued on the event loop, after a window was first exposed. Under a window manager the
// window's place on the screen is known only then: the manager places (and reparents) a new window before it
// maps it, the system reports the move before the first expose, and a dialog centred over the window before that
// would be centred over the place the program asked for, not the one the manager chose.
class CFirstExposure : public QObject
{
public:
    // The function runs only while context lives; the watcher is a child of the window.
    static void run(QWindow* window, QObject* context, std::function<void()> fn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CFirstExposure(QWindow* window, QObject* context, std::function<void()> fn);
    void queue();

    QWindow* m_window;
    QPointer<QObject> m_context;
    std::function<void()> m_fn;
};
