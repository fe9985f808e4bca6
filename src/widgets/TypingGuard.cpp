#include "widgets/TypingGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace thisapp {

namespace {

constexpr char const* kName = "typingGuard";

} // namespace

void CTypingGuard::guard(QWidget* dialog)
{
    if (dialog == nullptr || dialog->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    new CTypingGuard(dialog);
}

CTypingGuard::CTypingGuard(QWidget* dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
    setObjectName(kName);
    m_clock.start();
    extendTo(kGuardMs);
    // The keys go to the dialog's focus field, not to the dialog: watched for the whole application.
    qApp->installEventFilter(this);
}

CTypingGuard::~CTypingGuard()
{
    qApp->removeEventFilter(this);
}

bool CTypingGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_dialog)
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        // Only now does the dialog take the keyboard: the user reads it from about here on.
        if (watched == m_dialog && !m_activated) {
            m_activated = true;
            extendTo(m_clock.elapsed() + kGuardMs);
        }
        return false;
    case QEvent::Hide:
        if (watched == m_dialog)
            end();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return drops(event);
    default:
        return false;
    }
}

bool CTypingGuard::drops(QEvent* event)
{
    qint64 const now = m_clock.elapsed();
    if (now >= m_until) {
        // The dialog was read before this key: it and what follows are the user's answer.
        end();
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as typing, so no shortcut of the dialog fires either.
        event->accept();
    } else if (event->type() == QEvent::KeyPress) {
        extendTo(now + kBurstGapMs);
    }
    return true;
}

void CTypingGuard::extendTo(qint64 ms)
{
    m_until = std::max(m_until, ms);
}

void CTypingGuard::end()
{
    qApp->removeEventFilter(this);
    deleteLater();
}

} // namespace thisapp
