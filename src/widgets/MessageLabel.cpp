#include "widgets/MessageLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr QTextOption::WrapMode kWrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;

// A label that finds its own width, as a tip does, wraps its text at about this many average characters.
constexpr int kLineCharacters = 80;

// A tip leaves this many average characters of the screen's width to its frame and margins.
constexpr int kTipFrameCharacters = 2;

// text in lines no wider than width, a word too long for one broken anywhere, each line ending with a line break but
// the last.
QString wrappedAnywhere(QString const& text, QFont const& font, QPaintDevice* device, int width)
{
    QStringList lines;
    QTextOption option;
    option.setWrapMode(kWrapMode);
    for (QString const& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines.join(QLatin1Char('\n'));
}

bool fitsOneLine(QString const& text, QFontMetrics const& metrics, int width)
{
    QStringList const lines = text.split(QLatin1Char('\n'));
    return std::all_of(
        lines.begin(), lines.end(), [&](QString const& line) { return metrics.horizontalAdvance(line) <= width; });
}

} // namespace

CMessageLabel::CMessageLabel(QWidget* parent)
    : QLabel(parent)
{
    QTextOption option = m_measured.defaultTextOption();
    option.setWrapMode(kWrapMode);
    m_measured.setDefaultTextOption(option);
    m_measured.setDocumentMargin(0);
    // Measured in the label's resolution, as it is drawn.
    m_measured.documentLayout()->setPaintDevice(this);
}

int CMessageLabel::heightForWidth(int width) const
{
    return sizeFor(width).height();
}

// As high as the text is wrapped at about 80 characters, or narrower for a shorter one.
QSize CMessageLabel::sizeHint() const
{
    return sizeFor(std::min(fontMetrics().averageCharWidth() * kLineCharacters, maximumWidth()));
}

// As narrow as its widest character: any width holds the text. (A layout narrower than a character breaks no word.)
// One line high, or as the size hint when lower.
QSize CMessageLabel::minimumSizeHint() const
{
    QSize const oneLine = sizeFor(QWIDGETSIZE_MAX);
    QMargins const margins = contentsMargins();
    int const width = fontMetrics().maxWidth() + margins.left() + margins.right() + 2 * margin();
    return QSize(width, std::min(oneLine.height(), sizeHint().height())).expandedTo(minimumSize());
}

bool CMessageLabel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        if (toolTip().isEmpty())
            break;
        showToolTip(static_cast<QHelpEvent const*>(event));
        return true;
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
        wrapShownText();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

QSize CMessageLabel::sizeFor(int width) const
{
    QMargins const margins = contentsMargins();
    int const extraWidth = margins.left() + margins.right() + 2 * margin();
    int const extraHeight = margins.top() + margins.bottom() + 2 * margin();
    if (m_measuredText != text()) {
        m_measuredText = text();
        m_measured.setPlainText(m_measuredText);
    }
    if (m_measured.defaultFont() != font())
        m_measured.setDefaultFont(font());
    m_measured.setTextWidth(std::max(0, width - extraWidth));
    QSizeF const size = m_measured.size();
    return QSize(int(std::ceil(size.width())) + extraWidth, int(std::ceil(size.height())) + extraHeight)
        .expandedTo(minimumSize());
}

// A selectable label draws and selects its text through a document of its own, which it gives its word-wrap mode
// again whenever its text, font or size changed, the next time it lays the text out. Measuring lays it out; the
// mode is set after that, and the label keeps it until the next change.
void CMessageLabel::wrapShownText()
{
    QTextDocument* shown = findChild<QTextDocument*>();
    if (shown == nullptr)
        return;
    {
        // Measuring lays the text out at another width and back, and each layout asks for the label to be drawn
        // again: run as the label is drawn, it would keep the label drawing itself for as long as it shows a text.
        // The text is left laid out as it was, so those asks are let go.
        QSignalBlocker const quiet(shown->documentLayout());
        QLabel::heightForWidth(width());
    }
    QTextOption option = shown->defaultTextOption();
    if (option.wrapMode() == kWrapMode)
        return;
    option.setWrapMode(kWrapMode);
    shown->setDefaultTextOption(option);
}

// A tip wider than its line is shown in lines broken beforehand, a word too long for one anywhere, as the tip's own
// wrapping would leave such a word whole. The tip is the label's: plain text, or markup that says plain text as
// written.
void CMessageLabel::showToolTip(QHelpEvent const* event)
{
    QString const tip = toolTip();
    QString const plain = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    QFont const font = QToolTip::font();
    QFontMetrics const metrics(font, this);
    int width = metrics.averageCharWidth() * kLineCharacters;
    if (QScreen const* screen = QGuiApplication::screenAt(event->globalPos()))
        width = std::min(width, screen->availableGeometry().width() - kTipFrameCharacters * metrics.averageCharWidth());
    QString const shown = fitsOneLine(plain, metrics, width)
        ? tip
        : Qt::convertFromPlainText(wrappedAnywhere(plain, font, this, width), Qt::WhiteSpacePre);
    QToolTip::showText(event->globalPos(), shown, this, QRect(), toolTipDuration());
}
