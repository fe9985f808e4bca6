#include "mainwindow/TypeAhead.h"

#include "dialogs/SecretWipe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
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
    if (m_holding)
        return;
    m_holding = true;
    m_target = nullptr;
    qApp->installEventFilter(this);
    if (CX11KeyRelay::isAvailable()) {
        m_x11.stop();
        m_x11.hold(m_window->winId());
    }
}

void CTypeAhead::collectQueued()
{
    if (m_holding && m_target == nullptr)
        QCoreApplication::processEvents();
}

void CTypeAhead::drop()
{
    stopHoldingEvents();
    forgetKeys();
    m_x11.stop();
}

void CTypeAhead::stopHoldingEvents()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_target = nullptr;
    qApp->removeEventFilter(this);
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
    if (!m_holding || !watched->isWidgetType())
        return false;
    QWidget* const top = static_cast<QWidget*>(watched)->window();
    if (event->type() == QEvent::WindowActivate) {
        if (top != m_window && m_target == nullptr) {
            // Replayed once the activation is complete and the dialog's focus field holds the focus.
            m_target = top;
            QMetaObject::invokeMethod(
                this, [this, dialog = QPointer<QWidget>(top)] { replayInto(dialog); }, Qt::QueuedConnection);
        }
        return false;
    }
    if (!isUserInput(event->type()))
        return false;
    if (m_target != nullptr && top == m_target) {
        // The dialog hears from the user before the queued replay ran: the held keys come first.
        replayInto(m_target);
        return false;
    }
    if (top != m_window)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as typing, so no shortcut of the window fires while its keys are held.
        event->accept();
        break;
    case QEvent::KeyPress:
        keep(*static_cast<QKeyEvent*>(event));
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
    m_keys.push_back(key);
}

void CTypeAhead::replayInto(QWidget* dialog)
{
    if (!m_holding || dialog == nullptr || dialog != m_target)
        return;
    std::vector<SKey> keys;
    keys.swap(m_keys);
    stopHoldingEvents();
    for (SKey& key : keys) {
        // Asked again for every key: a Tab moves on to the next field, and Enter or Escape may close the dialog.
        QWidget* field = dialog->isVisible() ? dialog->focusWidget() : nullptr;
        if (field != nullptr) {
            QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text, key.autoRepeat, key.count);
            QCoreApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text, key.autoRepeat, key.count);
            QCoreApplication::sendEvent(field, &release);
        }
        thisapp::internal::wipeSecret(key.text);
    }
    // The keys the server still had for the window come after these.
    if (dialog->isVisible())
        m_x11.relayTo(dialog->winId());
}

void CTypeAhead::forgetKeys()
{
    for (SKey& key : m_keys)
        thisapp::internal::wipeSecret(key.text);
    m_keys.clear();
}
