#pragma once

// Tells a window that waits from one that keeps drawing itself while nothing changes.

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace drawtest {

// Counts how often the widgets of one window are drawn while it lives.
class CDrawCounter : public QObject
{
public:
    explicit CDrawCounter(QWidget const* window)
        : m_window(window)
    {
        QApplication::instance()->installEventFilter(this);
    }
    ~CDrawCounter() override { QApplication::instance()->removeEventFilter(this); }
    CDrawCounter(CDrawCounter const&) = delete;
    CDrawCounter& operator=(CDrawCounter const&) = delete;

    int draws() const { return m_draws; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window)
            ++m_draws;
        return false;
    }

private:
    QWidget const* const m_window;
    int m_draws = 0;
};

// The fewest times window was drawn in one second while it waited, its text cursor kept steady (a blinking cursor is
// drawn on its own): 0 as soon as a second passes without a draw. A window that came to rest gets there once what was
// asked for before has been drawn; one that keeps drawing itself is drawn in every second of the wait.
inline int fewestDrawsInASecond(QWidget* window, int seconds = 5)
{
    int const flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    CDrawCounter const counter(window);
    int fewest = std::numeric_limits<int>::max();
    for (int second = 0; second < seconds && fewest > 0; ++second) {
        int const before = counter.draws();
        QTest::qWait(1000);
        fewest = std::min(fewest, counter.draws() - before);
    }
    QApplication::setCursorFlashTime(flashTime);
    return fewest;
}

} // namespace drawtest
