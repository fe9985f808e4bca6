#include "mainwindow/FirstExposure.h"

#include <QEvent>
#include <QWindow>

void CFirstExposure::run(QWindow* window, QObject* context, std::function<void()> fn)
{
    auto* watcher = new CFirstExposure(window, context, std::move(fn));
    if (window->isExposed())
        watcher->queue();
    else
        window->installEventFilter(watcher);
}

CFirstExposure::CFirstExposure(QWindow* window, QObject* context, std::function<void()> fn)
    : QObject(window)
    , m_window(window)
    , m_context(context)
    , m_fn(std::move(fn))
{ }

bool CFirstExposure::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
        m_window->removeEventFilter(this);
        queue();
    }
    return false;
}

// Queued, so the function (which may open a modal dialog) runs after the expose has been handled and painted.
void CFirstExposure::queue()
{
    if (m_context != nullptr)
        QMetaObject::invokeMethod(m_context, std::move(m_fn), Qt::QueuedConnection);
    deleteLater();
}
