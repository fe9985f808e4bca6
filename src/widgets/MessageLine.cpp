#include "widgets/MessageLine.h"

#include "widgets/MessageLabel.h"

#include <QBrush>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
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
// its height first, and its central widget what is left. box: the line's place in its layout (its scroll area).
int partsShortfall(QWidget const* box)
{
    int missing = 0;
    for (QWidget const* widget = box->parentWidget(); widget != nullptr;
         widget = widget->isWindow() ? nullptr : widget->parentWidget())
        missing = std::max(missing, layoutShortfall(widget));
    for (QWidget const* part : box->window()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        missing = std::max(missing, layoutShortfall(part));
    return missing;
}

// What the window lacks for its parts at their least and the line as high as its wrapped text. A main window's
// layout gives its status bar that height over the other parts, whatever is left for them; their widgets are then
// kept at their least height under the line, and do not show as lacking room.
int windowShortfall(QWidget const* box)
{
    QWidget const* window = box->window();
    QLayout const* layout = window->layout();
    if (layout == nullptr)
        return 0;
    int const extra = box->heightForWidth(box->width()) - box->minimumHeight();
    return layout->totalMinimumSize().height() + extra - window->height();
}

// The height the window lacks: the line's own, or the other widgets'.
int missingHeight(QWidget const* box)
{
    return std::max({box->heightForWidth(box->width()) - box->height(), partsShortfall(box), windowShortfall(box)});
}

// Places the new text now, not at the next turn of the event loop, so its room can be measured. Every widget on
// the way down from the window whose layout holds its own children (a tab page, a frame) is laid out: a change
// below such a widget reaches the layouts above it only once its own layout has run, so the way is gone down again
// until no layout has anything left to do.
void layOutDownTo(QWidget* box)
{
    QList<QWidget*> chain;
    for (QWidget* widget = box->parentWidget(); widget != nullptr;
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

// The scroll area that holds a message line in its place in the layout. Its layout sizes are the line's own (the
// height of the wrapped text for a width), so the layouts give it the room they gave the line; once the window
// can grow no more and the area is kept lower than its text, the text scrolls in it: with the bar, the wheel, and
// the keys (arrows, Page Up and Page Down, Home and End) once the line or the area has the focus. Without frame or
// background of its own, it looks like the line alone.
class CMessageScroll : public QScrollArea
{
public:
    CMessageScroll(QLabel* label, QWidget* parent)
        : QScrollArea(parent)
        , m_label(label)
    {
        setObjectName(label->objectName() + QStringLiteral("Scroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(label->sizePolicy());
        setMinimumHeight(label->minimumHeight());
        viewport()->setAutoFillBackground(false);
        settle(false);
    }

    // Takes the line into the area; call once the area stands in the line's place.
    void hold()
    {
        setWidget(m_label);
        // The area fills the widget it holds with the window's colour; the line has none of its own.
        m_label->setAutoFillBackground(false);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_label->heightForWidth(width); }
    QSize sizeHint() const override { return m_label->sizeHint(); }
    QSize minimumSizeHint() const override { return m_label->minimumSizeHint(); }

    // After a fit: in the tab order only while the area is kept lower than its text; an arrow key, or a turn of the
    // wheel (up to the area's height), moves the text by whole lines of the line's font.
    void settle(bool keptLower)
    {
        setFocusPolicy(keptLower ? Qt::StrongFocus : Qt::NoFocus);
        verticalScrollBar()->setSingleStep(m_label->fontMetrics().lineSpacing());
    }

    // Whether the text is longer than the area shows.
    bool scrolls() const { return verticalScrollBar()->maximum() > verticalScrollBar()->minimum(); }

protected:
    bool viewportEvent(QEvent* event) override
    {
        // The line's text or font changed: the layouts ask the area again for its sizes.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::viewportEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Nothing to scroll: the key goes on to the window as it did before the line was in an area.
        if (!scrolls()) {
            event->ignore();
            return;
        }
        QScrollBar* bar = verticalScrollBar();
        if (event->matches(QKeySequence::MoveToStartOfDocument) || event->key() == Qt::Key_Home) {
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::MoveToEndOfDocument) || event->key() == Qt::Key_End) {
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            event->accept();
            return;
        }
        QScrollArea::keyPressEvent(event);
    }

private:
    QLabel* m_label;
};

// The room a message line's window was given for its message, taken back when the message no longer needs it. A
// message given while the line was hidden (a page not in front, a window not shown yet) gets its room when the line
// comes into view.
class CMessageRoom : public QObject
{
public:
    // box: the line's place in its layout, the scroll area that holds it (or the line itself where no layout holds
    // it).
    CMessageRoom(QLabel* label, QWidget* box)
        : QObject(label)
        , m_label(label)
        , m_box(box)
        , m_maximumHeight(box->maximumHeight())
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
    // higher as the text needs, up to the screen's room (only keeping the line lower when the window may not grow);
    // what still does not fit scrolls in the line's area.
    void fit(bool mayGrow)
    {
        QWidget* window = m_label->window();
        watch(window);
        // A maximised or full-screen window keeps the size the user gave it.
        mayGrow = mayGrow && !window->isMaximized() && !window->isFullScreen();
        QScopedValueRollback<bool> const fitting(m_fitting, true);
        m_box->setMaximumHeight(m_maximumHeight);
        m_box->updateGeometry();
        if (mayGrow)
            giveRoomBack(window);
        if (!m_label->isVisible())
            return;
        int const before = window->height();
        QPoint const placeBefore = window->pos();
        QPoint placeGiven = placeBefore;
        int const limit = mayGrow ? heightLimit(window) : window->height();
        for (int round = 0; round < kFitRounds; ++round) {
            layOutDownTo(m_box);
            int const missing = missingHeight(m_box);
            if (missing <= 0)
                break;
            if (window->height() < limit) {
                int const height = std::min(limit, window->height() + missing);
                placeGiven = makeRoomBelow(window, height);
                window->resize(window->width(), height);
            } else if (!keepLower()) {
                break;
            }
        }
        layOutDownTo(m_box);
        if (auto* scroll = dynamic_cast<CMessageScroll*>(m_box))
            scroll->settle(m_box->maximumHeight() < m_maximumHeight);
        if (window->height() > before) {
            m_heightBefore = before;
            m_heightGiven = window->height();
            m_placeBefore = placeBefore;
            m_placeGiven = placeGiven;
        }
    }

    // A new text is shown from its first word, wherever the one before was scrolled to.
    void showFromStart()
    {
        if (auto* scroll = dynamic_cast<CMessageScroll*>(m_box))
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->minimum());
    }

private:
    // The window can grow no more: the line's area keeps its least height and what the window has beyond the least
    // its parts need, and the text scrolls in it, shown from the first word on. (A main window's layout gives its
    // status bar the whole height of its wrapped text, over the other parts, unless the area is kept lower.) False
    // when it is that low already.
    bool keepLower()
    {
        QLayout const* layout = m_box->window()->layout();
        if (layout == nullptr)
            return false;
        int const spare = m_box->window()->height() - layout->totalMinimumSize().height();
        // Whole lines, so the last one shown is not cut through.
        int const line = m_label->fontMetrics().lineSpacing();
        int const height = m_box->minimumHeight() + std::max(0, spare) / line * line;
        if (height >= m_box->maximumHeight())
            return false;
        m_box->setMaximumHeight(height);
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
    QWidget* m_box;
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
    // The line goes into a scroll area in its place, so a text longer than the room the screen leaves still reads
    // whole.
    QWidget* box = label;
    QLayout* layout = label->parentWidget() != nullptr ? label->parentWidget()->layout() : nullptr;
    if (layout != nullptr) {
        auto* scroll = new CMessageScroll(label, label->parentWidget());
        if (QLayoutItem* const replaced = layout->replaceWidget(label, scroll)) {
            delete replaced;
            scroll->hold();
            box = scroll;
        } else {
            delete scroll;
        }
    }
    new CMessageRoom(label, box);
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
    bool const newText = label->text() != text;
    label->setText(text);
    // A plain tip keeps one line while it fits the screen; one that would pass for markup (a path with a tag-like
    // name in it) is escaped, so it shows as written.
    label->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text);
    growWindowForMessage(label);
    if (newText) {
        if (CMessageRoom* room = CMessageRoom::of(label))
            room->showFromStart();
    }
}

void growWindowForMessage(CMessageLabel* label)
{
    if (label == nullptr)
        return;
    if (CMessageRoom* room = CMessageRoom::of(label))
        room->fit(true);
}

} // namespace thisapp
