#include "widgets/TypingGuard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace thisapp {

namespace {

constexpr char const* kName = "typingGuard";
constexpr char const* kNoticeName = "typingGuardNotice";

CTypingGuard::Clock steadyClock()
{
    QElapsedTimer timer;
    timer.start();
    return [timer] { return timer.elapsed(); };
}

} // namespace

void CTypingGuard::guard(QWidget* dialog, Clock clock)
{
    if (dialog == nullptr || dialog->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    new CTypingGuard(dialog, clock ? std::move(clock) : steadyClock());
}

QLabel* CTypingGuard::newNotice(QWidget* dialog)
{
    auto* notice = new QLabel(
        QCoreApplication::translate("CTypingGuard", "Keys typed before this window appeared were ignored"), dialog);
    notice->setObjectName(kNoticeName);
    notice->setWordWrap(true);
    notice->hide();
    return notice;
}

CTypingGuard::CTypingGuard(QWidget* dialog, Clock clock)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_clock(std::move(clock))
{
    setObjectName(kName);
    m_until = m_clock() + kGuardMs;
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
            m_until = std::max(m_until, m_clock() + kGuardMs);
        }
        return false;
    case QEvent::Hide:
        if (watched == m_dialog)
            end();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        return drops(event);
    case QEvent::KeyRelease:
        // Nothing has passed yet: whatever is let go was dropped when it was pressed.
        return true;
    default:
        return false;
    }
}

bool CTypingGuard::drops(QEvent* event)
{
    qint64 const now = m_clock();
    if (!dropsKeyAt(now)) {
        // Typed by someone who has read the dialog: it and what follows are the user's answer.
        end();
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as typing, so no shortcut of the dialog fires either.
        event->accept();
    } else {
        m_lastDropped = now;
        tellDropped(m_dialog);
    }
    return true;
}

bool CTypingGuard::dropsKeyAt(qint64 now) const
{
    if (m_lastDropped)
        return now - *m_lastDropped < kBurstGapMs;
    return now < m_until;
}

void CTypingGuard::tellDropped(QWidget* dialog)
{
    if (auto* notice = dialog->findChild<QLabel*>(kNoticeName))
        notice->show();
}

void CTypingGuard::end()
{
    qApp->removeEventFilter(this);
    deleteLater();
}

} // namespace thisapp
