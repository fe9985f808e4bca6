#include "widgets/MessageLine.h"

#include "widgets/MessageLabel.h"

#include <QBrush>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>

namespace thisapp {

namespace {

// The window's layout may share the height added for the line out among other widgets too, and a line cut short
// gives its room back in steps; a few rounds settle it.
constexpr int kFitRounds = 5;

// What a layout lacks of the height its widgets need at the least; 0 when it has it or there is none.
int layoutShortfall(QWidget const* widget)
{
    QLayout const* layout = widget->layout();
    return widget->isVisible() && layout != nullptr ? layout->totalMinimumSize().height() - widget->height() : 0;
}

// What the layouts took from other widgets (below what they need) to give the line the room of its wrapped text.
// Those are the line's own way up to the window, and the window's other parts: a main window gives its status bar
// its height first, and its central widget what is left.
int partsShortfall(QLabel const* label)
{
    int missing = 0;
    for (QWidget const* widget = label->parentWidget(); widget != nullptr;
         widget = widget->isWindow() ? nullptr : widget->parentWidget())
        missing = std::max(missing, layoutShortfall(widget));
    for (QWidget const* part : label->window()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        missing = std::max(missing, layoutShortfall(part));
    return missing;
}

// What the window lacks for its parts at their least and the line as high as its wrapped text. A main window's
// layout gives its status bar that height over the other parts, whatever is left for them; their widgets are then
// kept at their least height under the line, and do not show as lacking room.
int windowShortfall(QLabel const* label)
{
    QWidget const* window = label->window();
    QLayout const* layout = window->layout();
    if (layout == nullptr)
        return 0;
    int const extra = label->heightForWidth(label->width()) - label->minimumHeight();
    return layout->totalMinimumSize().height() + extra - window->height();
}

// The height the window lacks: the line's own, or the other widgets'.
int missingHeight(QLabel const* label)
{
    return std::max(
        {label->heightForWidth(label->width()) - label->height(), partsShortfall(label), windowShortfall(label)});
}

// Places the new text now, not at the next turn of the event loop, so its room can be measured. Every widget on
// the way down from the window whose layout holds its own children (a tab page, a frame) is laid out: a change
// below such a widget reaches the layouts above it only once its own layout has run, so the way is gone down again
// until no layout has anything left to do.
void layOutDownTo(QLabel* label)
{
    QList<QWidget*> chain;
    for (QWidget* widget = label->parentWidget(); widget != nullptr;
         widget = widget->isWindow() ? nullptr : widget->parentWidget())
        chain.prepend(widget);
    for (int pass = 0; pass <= chain.size(); ++pass) {
        bool laidOut = false;
        for (QWidget* widget : chain) {
            if (widget->layout() != nullptr && widget->layout()->activate())
                laidOut = true;
        }
        if (!laidOut)
            return;
    }
}

// The most the window's client area may be high: its frame stays within the room the screen leaves to windows.
int heightLimit(QWidget const* window)
{
    QScreen const* screen = window->screen();
    if (screen == nullptr)
        return QWIDGETSIZE_MAX;
    int const frame = window->frameGeometry().height() - window->height();
    return std::max(window->minimumHeight(), screen->availableGeometry().height() - frame);
}

// A window about to grow to height past the bottom of that room is first moved up into it. (Asked the other way
// round, a window manager may fit the new height between the old place and the screen's bottom.) The place it was
// moved to; its own when it stays.
QPoint makeRoomBelow(QWidget* window, int height)
{
    QScreen const* screen = window->screen();
    if (screen == nullptr)
        return window->pos();
    QRect const area = screen->availableGeometry();
    QRect const frame = window->frameGeometry();
    int const frameHeight = frame.height() - window->height() + height;
    if (frame.top() + frameHeight - 1 <= area.bottom())
        return window->pos();
    QPoint const place(frame.left(), std::max(area.top(), area.bottom() + 1 - frameHeight));
    window->move(place);
    return place;
}

// The room a message line's window was given for its message, taken back when the message no longer needs it. A
// message given while the line was hidden (a page not in front, a window not shown yet) gets its room when the line
// comes into view.
class CMessageRoom : public QObject
{
public:
    explicit CMessageRoom(QLabel* label)
        : QObject(label)
        , m_label(label)
        , m_maximumHeight(label->maximumHeight())
    {
        setObjectName(kName);
        label->installEventFilter(this);
    }

    static CMessageRoom* of(QLabel* label)
    {
        return static_cast<CMessageRoom*>(label->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Show && !m_label->text().isEmpty())
            fit(true);
        // A window sized otherwise (by the user, or by a window manager that did not give the height asked for)
        // keeps its size: the line shows what fits in it.
        if (watched == m_window && event->type() == QEvent::Resize && !m_fitting && !m_label->text().isEmpty())
            fit(false);
        return false;
    }

    // Sizes the window for the line's text: first back to the height it had before a message grew it, then as much
    // higher as the text needs, up to the screen's room (only cutting when the window may not grow); what still does
    // not fit is cut from the line's end.
    void fit(bool mayGrow)
    {
        QWidget* window = m_label->window();
        watch(window);
        // A maximised or full-screen window keeps the size the user gave it.
        mayGrow = mayGrow && !window->isMaximized() && !window->isFullScreen();
        QScopedValueRollback<bool> const fitting(m_fitting, true);
        m_label->setMaximumHeight(m_maximumHeight);
        if (mayGrow)
            giveRoomBack(window);
        if (!m_label->isVisible())
            return;
        int const before = window->height();
        QPoint const placeBefore = window->pos();
        QPoint placeGiven = placeBefore;
        int const limit = mayGrow ? heightLimit(window) : window->height();
        for (int round = 0; round < kFitRounds; ++round) {
            layOutDownTo(m_label);
            int const missing = missingHeight(m_label);
            if (missing <= 0)
                break;
            if (window->height() < limit) {
                int const height = std::min(limit, window->height() + missing);
                placeGiven = makeRoomBelow(window, height);
                window->resize(window->width(), height);
            } else if (!cutShort()) {
                break;
            }
        }
        if (window->height() > before) {
            m_heightBefore = before;
            m_heightGiven = window->height();
            m_placeBefore = placeBefore;
            m_placeGiven = placeGiven;
        }
    }

private:
    // The window can grow no more: the line keeps its least height and what the window has beyond the least its
    // parts need, and shows what fits of its text, from the first word on. (A main window's layout gives its status
    // bar the whole height of its wrapped text, over the other parts, unless the line is kept lower.) False when it is
    // that low already.
    bool cutShort()
    {
        QLayout const* layout = m_label->window()->layout();
        if (layout == nullptr)
            return false;
        int const spare = m_label->window()->height() - layout->totalMinimumSize().height();
        // Whole lines, so the last one shown is not cut through.
        int const line = m_label->fontMetrics().lineSpacing();
        int const height = m_label->minimumHeight() + std::max(0, spare) / line * line;
        if (height >= m_label->maximumHeight())
            return false;
        m_label->setMaximumHeight(height);
        return true;
    }

    // Back to the height and the place the window had before a message grew it. A window the user has sized or moved
    // since keeps the user's size or place.
    void giveRoomBack(QWidget* window)
    {
        if (m_heightBefore >= 0 && window->height() == m_heightGiven)
            window->resize(window->width(), m_heightBefore);
        if (m_heightBefore >= 0 && window->pos() == m_placeGiven)
            window->move(m_placeBefore);
        m_heightBefore = -1;
        m_heightGiven = -1;
    }

    void watch(QWidget* window)
    {
        if (m_window != window) {
            if (m_window != nullptr)
                m_window->removeEventFilter(this);
            m_window = window;
            m_window->installEventFilter(this);
        }
        watchScreen(window->windowHandle());
    }

    // The room the screen leaves and the text's size are the screen's: a window that goes to another screen, or a
    // screen whose room or resolution changes, fits its message again. (A window not shown yet has no handle; the
    // line's first show comes here again.)
    void watchScreen(QWindow* handle)
    {
        if (handle == nullptr || handle == m_handle)
            return;
        if (m_handle != nullptr)
            disconnect(m_handle, nullptr, this, nullptr);
        m_handle = handle;
        connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
            followScreen(screen);
            refit();
        });
        followScreen(handle->screen());
    }

    void followScreen(QScreen* screen)
    {
        if (m_screen != nullptr)
            disconnect(m_screen, nullptr, this, nullptr);
        m_screen = screen;
        if (screen == nullptr)
            return;
        connect(screen, &QScreen::availableGeometryChanged, this, &CMessageRoom::refit);
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &CMessageRoom::refit);
    }

    void refit()
    {
        // A window moved up for its message may land on another screen while it is being fitted.
        if (!m_fitting && !m_label->text().isEmpty())
            fit(true);
    }

    static constexpr char const* kName = "messageRoom";

    QLabel* m_label;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    QPointer<QScreen> m_screen;
    bool m_fitting = false;
    int const m_maximumHeight;
    // The window's height before a message grew it, and the height it was given then; -1 while it was not grown.
    int m_heightBefore = -1;
    int m_heightGiven = -1;
    // Its place then, and the place it was moved to for the grown height.
    QPoint m_placeBefore;
    QPoint m_placeGiven;
};

} // namespace

void setUpMessageLine(CMessageLabel* label, QPalette const& palette)
{
    if (label == nullptr)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumHeight(label->fontMetrics().height() + 2 * label->margin());
    label->setPalette(palette);
    new CMessageRoom(label);
}

void showLineMessage(CMessageLabel* label, QPalette& palette, QColor const& color, QString const& text)
{
    // A label draws its text in WindowText; Text is set as well, so the palette says the same to every reader.
    QBrush const brush(color, Qt::SolidPattern);
    palette.setBrush(QPalette::All, QPalette::Text, brush);
    palette.setBrush(QPalette::All, QPalette::WindowText, brush);
    if (label == nullptr)
        return;
    label->setPalette(palette);
    label->setText(text);
    // A plain tip keeps one line while it fits the screen; one that would pass for markup (a path with a tag-like
    // name in it) is escaped, so it shows as written.
    label->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text);
    growWindowForMessage(label);
}

void growWindowForMessage(CMessageLabel* label)
{
    if (label == nullptr)
        return;
    if (CMessageRoom* room = CMessageRoom::of(label))
        room->fit(true);
}

} // namespace thisapp
