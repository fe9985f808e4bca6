#include "widgets/MessageLine.h"

#include <QBrush>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QTextDocument>

#include <algorithm>

namespace thisapp {

namespace {

// The window's layout may share the height added for the line out among other widgets too; a few rounds settle it.
constexpr int kFitRounds = 3;

// What a layout lacks of the height its widgets need at the least; 0 when it has it or there is none.
int layoutShortfall(QWidget const* widget)
{
    QLayout const* layout = widget->layout();
    return widget->isVisible() && layout != nullptr ? layout->totalMinimumSize().height() - widget->height() : 0;
}

// The height the window lacks: the line's own, or what the layouts took from other widgets (below what they need)
// to give the line the room of its wrapped text. Those are the line's own way up to the window, and the window's
// other parts: a main window gives its status bar its height first, and its central widget what is left.
int missingHeight(QLabel const* label)
{
    int missing = label->heightForWidth(label->width()) - label->height();
    for (QWidget const* widget = label->parentWidget(); widget != nullptr;
         widget = widget->isWindow() ? nullptr : widget->parentWidget())
        missing = std::max(missing, layoutShortfall(widget));
    for (QWidget const* part : label->window()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        missing = std::max(missing, layoutShortfall(part));
    return missing;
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

// A message given while its line was hidden (a page not in front, a window not shown yet) gets its room when the
// line comes into view.
class CGrowWhenShown : public QObject
{
public:
    explicit CGrowWhenShown(QLabel* label)
        : QObject(label)
        , m_label(label)
    { }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Show && !m_label->text().isEmpty())
            growWindowForMessage(m_label);
        return false;
    }

private:
    QLabel* m_label;
};

} // namespace

void setUpMessageLine(QLabel* label, QPalette const& palette)
{
    if (label == nullptr)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumHeight(label->fontMetrics().height() + 2 * label->margin());
    label->setPalette(palette);
    label->installEventFilter(new CGrowWhenShown(label));
}

void showLineMessage(QLabel* label, QPalette& palette, QColor const& color, QString const& text)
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

void growWindowForMessage(QLabel* label)
{
    if (label == nullptr || !label->isVisible())
        return;
    QWidget* window = label->window();
    // A maximised or full-screen window keeps the size the user gave it.
    if (window->isMaximized() || window->isFullScreen())
        return;
    for (int round = 0; round < kFitRounds; ++round) {
        layOutDownTo(label);
        int const missing = missingHeight(label);
        if (missing <= 0)
            return;
        window->resize(window->width(), window->height() + missing);
    }
}

} // namespace thisapp
