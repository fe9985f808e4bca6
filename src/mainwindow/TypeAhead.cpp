#include "mainwindow/TypeAhead.h"

#include "dialogs/SecretWipe.h"
#include "widgets/ServerTime.h"
#include "widgets/TypingGuard.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

CTypeAhead::CTypeAhead(QWidget* window)
    : QObject(window)
    , m_window(window)
{ }

CTypeAhead::~CTypeAhead()
{
    drop();
}

void CTypeAhead::hold()
{
    startHolding();
    // Keys the system has queued already come first: held here, or Qt would drop them unseen once a dialog blocks
    // the window, and that dialog could not say that they were dropped.
    QCoreApplication::processEvents();
}

void CTypeAhead::expect(QWidget* dialog)
{
    startHolding();
    m_expected = dialog;
    QCoreApplication::processEvents();
}

void CTypeAhead::startHolding()
{
    m_expected = nullptr;
    m_replay = EReplay::Waiting;
    m_holding = true;
    if (!m_watching) {
        m_watching = true;
        qApp->installEventFilter(this);
    }
    if (CX11KeyRelay::isAvailable())
        m_x11.hold(m_window->winId());
}

void CTypeAhead::drop()
{
    if (m_watching) {
        m_watching = false;
        qApp->removeEventFilter(this);
    }
    m_expected = nullptr;
    stopHolding();
}

void CTypeAhead::stopHolding()
{
    m_holding = false;
    m_replay = EReplay::Waiting;
    m_droppedEarly = false;
    m_droppedEarlyAt = 0;
    forgetKeys();
    m_x11.stop();
}

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CTypeAhead::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_watching || !watched->isWidgetType())
        return false;
    QWidget* const top = static_cast<QWidget*>(watched)->window();
    if (event->type() == QEvent::Show && watched == top) {
        onShown(top);
        return false;
    }
    if (!m_holding)
        return false;
    if (event->type() == QEvent::WindowActivate) {
        onActivated(top);
        return false;
    }
    if (event->type() == QEvent::Hide && watched == top && top == m_expected) {
        // The secret dialog the keys were for has gone from the screen. What is typed from now on (after a link that
        // leads to another dialog, say) is not its own: it is held for a secret dialog that follows, and dropped with
        // the rest when none does.
        startHolding();
        return false;
    }
    if (!isUserInput(event->type()))
        return false;
    return holds(top, event);
}

void CTypeAhead::onShown(QWidget* top)
{
    // A file chooser, a question: a burst of typing that began before it could be read is not meant for it. Popups
    // and tool tips are not dialogs.
    if (top != m_window && top != m_expected && qobject_cast<QDialog*>(top) != nullptr) {
        thisapp::CTypingGuard::guard(top);
        // Keys typed once it has the keyboard are its own, judged by its guard; the server's keys are left to Qt,
        // which hands them on only after the dialog's activation.
        m_x11.passTo(top->winId());
    }
}

void CTypeAhead::onActivated(QWidget* top)
{
    if (top == m_window)
        return;
    if (top != m_expected) {
        // What was typed before it was not meant for it, nor for a secret dialog after it; it says so. Keys typed
        // right after those belong to the same blind burst.
        bool const dropped = !m_keys.empty() || m_x11.holdsKeyPress() || m_droppedEarly;
        ulong const lastTyped = lastKeyTime();
        stopHolding();
        if (dropped) {
            thisapp::CTypingGuard::tellDropped(top);
            thisapp::CTypingGuard::continueBurst(top, lastTyped);
        }
        return;
    }
    if (m_replay != EReplay::Waiting)
        return;
    // Replayed once the activation is complete and the dialog's focus field holds the focus.
    m_replay = EReplay::Queued;
    QMetaObject::invokeMethod(
        this, [this, dialog = QPointer<QWidget>(top)] { replayInto(dialog); }, Qt::QueuedConnection);
}

bool CTypeAhead::holds(QWidget* top, QEvent* event)
{
    if (top == m_expected && m_replay != EReplay::Waiting) {
        // The dialog hears from the user before the queued replay ran: the held keys come first.
        if (m_replay == EReplay::Queued)
            replayInto(top);
        return false;
    }
    // A key that reaches a dialog after it has left the screen (one passed on to it before) was meant for it, and is
    // dropped with it.
    if (top != m_window && !top->isVisible())
        return true;
    // Once the dialog has its keys, only the main window's are held (for a dialog that may follow); until then a
    // window that is not yet active gets nothing either, so no key reaches a file chooser before it is dropped.
    if (top != m_window && m_replay == EReplay::Done)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as typing, so no shortcut fires while its keys are held.
        event->accept();
        break;
    case QEvent::KeyPress:
        if (top == m_window || top == m_expected) {
            keep(*static_cast<QKeyEvent*>(event));
        } else {
            // Meant for a dialog not yet active (a file chooser): never its own, nor a secret dialog's.
            m_droppedEarly = true;
            m_droppedEarlyAt = thisapp::laterServerTime(m_droppedEarlyAt, static_cast<QKeyEvent*>(event)->timestamp());
        }
        break;
    default:
        // A click on the window would start its actions while the job is being prepared; the modal dialog would
        // have refused it anyway.
        break;
    }
    return true;
}

void CTypeAhead::keep(QKeyEvent const& event)
{
    SKey key;
    key.key = event.key();
    key.modifiers = event.modifiers();
    key.text = event.text();
    key.autoRepeat = event.isAutoRepeat();
    key.count = event.count();
    key.timestamp = event.timestamp();
    m_keys.push_back(key);
}

void CTypeAhead::replayInto(QWidget* dialog)
{
    if (!m_holding || dialog == nullptr || dialog != m_expected || m_replay != EReplay::Queued)
        return;
    m_replay = EReplay::Done;
    std::vector<SKey> keys;
    keys.swap(m_keys);
    for (SKey& key : keys) {
        // Asked again for every key: a Tab moves on to the next field, and Enter or Escape may close the dialog.
        QWidget* field = dialog->isVisible() ? dialog->focusWidget() : nullptr;
        if (field != nullptr) {
            // With the time it was typed, as the server's keys relayed after these keep theirs.
            QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text, key.autoRepeat, key.count);
            press.setTimestamp(key.timestamp);
            QCoreApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text, key.autoRepeat, key.count);
            release.setTimestamp(key.timestamp);
            QCoreApplication::sendEvent(field, &release);
        }
        thisapp::internal::wipeSecret(key.text);
    }
    // The keys the server still had for the window come after these.
    if (dialog->isVisible())
        m_x11.relayTo(dialog->winId());
}

ulong CTypeAhead::lastKeyTime() const
{
    ulong last = thisapp::laterServerTime(m_droppedEarlyAt, m_x11.lastHeldKeyTime());
    for (SKey const& key : m_keys)
        last = thisapp::laterServerTime(last, key.timestamp);
    return last;
}

void CTypeAhead::forgetKeys()
{
    for (SKey& key : m_keys)
        thisapp::internal::wipeSecret(key.text);
    m_keys.clear();
}
