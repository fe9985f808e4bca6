#pragma once

#include <QLabel>
#include <QTextDocument>

class QHelpEvent;

// The label of a message line: plain text that wraps at word ends and breaks a word too long for a line (a path has
// no spaces) anywhere, so the whole text reads within the label's width; its tool tip does the same within the
// screen. Selecting and copying give the text as it was set, without break characters.
class CMessageLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CMessageLabel(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    // The label's size for its text wrapped to width, margins included.
    QSize sizeFor(int width) const;
    void wrapShownText();
    void showToolTip(QHelpEvent const* event);

    // The text laid out apart from the one shown, so that measuring leaves the shown one as it is.
    mutable QTextDocument m_measured;
    mutable QString m_measuredText;
};
