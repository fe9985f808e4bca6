#include "widgets/TypingGuard.h"

#include "widgets/ServerTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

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

// The X server's time now, the clock of its key events' timestamps: asked of the server, so a program that stalls
// learns the time after the stall, never an earlier one. Empty off X11.
CTypingGuard::Clock serverClock()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return CTypingGuard::Clock();
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (native == nullptr || screen == nullptr)
        return CTypingGuard::Clock();
    auto now = [native, screen = QPointer<QScreen>(screen)]() -> qint64 {
        QScreen* on = screen.isNull() ? QGuiApplication::primaryScreen() : screen.data();
        // A round trip: the server stamps a change of a property and Qt reads the stamp back.
        return qint64(quint32(quintptr(native->nativeResourceForScreen("gettimestamp", on))));
    };
    // The server answers 0 only when it could not be asked.
    if (now() == 0)
        return CTypingGuard::Clock();
    return now;
}

// Moves last on to at, unless it holds a later time already.
void keepLater(std::optional<qint64>& last, qint64 at)
{
    last = last ? std::max(*last, at) : at;
}

} // namespace

void CTypingGuard::guard(QWidget* dialog, Clock clock, EKeyTimes keyTimes)
{
    if (dialog == nullptr || dialog->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    if (clock) {
        new CTypingGuard(dialog, std::move(clock), keyTimes == EKeyTimes::Stamped);
        return;
    }
    if (Clock server = serverClock())
        new CTypingGuard(dialog, std::move(server), true);
    else
        new CTypingGuard(dialog, steadyClock(), false);
}

void CTypingGuard::continueBurst(QWidget* dialog, ulong typedAt)
{
    if (dialog == nullptr || typedAt == 0)
        return;
    auto* guard = dynamic_cast<CTypingGuard*>(dialog->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
    if (guard == nullptr || !guard->m_keysCarryTime)
        return;
    qint64 const at = guard->onClock(typedAt);
    keepLater(guard->m_burstBefore, at);
}

QLabel* CTypingGuard::newNotice(QWidget* dialog)
{
    auto* notice = new QLabel(QCoreApplication::translate("CTypingGuard",
                                  "Keys typed before this window appeared or in its first second were ignored, and so "
                                  "was typing that ran on from them without a pause"),
        dialog);
    notice->setObjectName(kNoticeName);
    notice->setWordWrap(true);
    notice->hide();
    return notice;
}

CTypingGuard::CTypingGuard(QWidget* dialog, Clock clock, bool keysCarryTime)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_clock(std::move(clock))
    , m_keysCarryTime(keysCarryTime)
{
    setObjectName(kName);
    // From now on; a dialog still on its way to the screen starts it again once it has been sent there.
    start();
    // The keys go to the dialog's focus field, not to the dialog: watched for the whole application.
    qApp->installEventFilter(this);
}

CTypingGuard::~CTypingGuard()
{
    qApp->removeEventFilter(this);
}

void CTypingGuard::start()
{
    m_start = m_clock();
    m_until = m_start + kGuardMs;
}

bool CTypingGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_dialog)
        return false;
    switch (event->type()) {
    case QEvent::ShowToParent:
        // Qt has asked for the dialog's window to be mapped: the clock is read after that request, so the guard
        // never starts before the dialog could be on the screen.
        if (watched == m_dialog && !m_lastDropped)
            start();
        return false;
    case QEvent::WindowActivate:
        // Only now does the dialog take the keyboard: the user reads it from about here on. Measured on the
        // handling clock only: the server does not say when it gave the focus, and the time it is handled may be
        // long after that. Keys typed blind before it went to the window behind and run on as one burst
        // (continueBurst).
        if (watched == m_dialog && !m_activated && !m_keysCarryTime) {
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
    qint64 const at = typedAt(event);
    if (!dropsKeyAt(at)) {
        // Typed by someone who has read the dialog: it and what follows are the user's answer. The key press, not
        // the question before it whether the key is a shortcut, ends the guard.
        if (event->type() == QEvent::KeyPress)
            end();
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as typing, so no shortcut of the dialog fires either.
        event->accept();
    } else {
        keepLater(m_lastDropped, at);
        tellDropped(m_dialog);
    }
    return true;
}

bool CTypingGuard::dropsKeyAt(qint64 typedAt) const
{
    if (m_lastDropped)
        return typedAt - *m_lastDropped < kBurstGapMs;
    if (m_burstBefore && typedAt - *m_burstBefore < kBurstGapMs)
        return true;
    return typedAt < m_until;
}

qint64 CTypingGuard::typedAt(QEvent* event) const
{
    ulong const timestamp = static_cast<QKeyEvent*>(event)->timestamp();
    // A key the program made itself carries no time: it is taken as typed now.
    if (!m_keysCarryTime || timestamp == 0)
        return m_clock();
    return onClock(timestamp);
}

qint64 CTypingGuard::onClock(ulong timestamp) const
{
    return m_start + serverTimeSince(quint32(m_start), quint32(timestamp));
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
