#pragma once

// What the dialog tests share: finding a dialog's control by its object name, clicking a check box, reading the
// message box an action opens, and the windows on the screen.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace dialogtest {

// The named child; a missing one ends the test program, since every later step would use it.
template <class T>
T* child(QDialog& dialog, char const* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr)
        qFatal("no child %s", name);
    return widget;
}

// Clicks the box's indicator, at its left edge: the middle of a stretched box is outside its hit area.
inline void toggle(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
}

// Runs the action and answers the message box it opens (its text, and whether the user can select that text); an
// empty text when none opened. A box that did open is closed, so the action always returns.
struct SMessageBoxSeen
{
    QString text;
    bool selectable = false;
};

// The top-level windows on the screen, in a fixed order: a window that appears or goes changes the list.
inline QWidgetList shownWindows()
{
    QWidgetList shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            shown << widget;
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

inline SMessageBoxSeen messageBoxOf(std::function<void()> const& act)
{
    SMessageBoxSeen seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen.text = box->text();
        seen.selectable = (box->textInteractionFlags() & Qt::TextSelectableByMouse) != 0;
        box->close();
    });
    poll.start(10);
    act();
    return seen;
}

} // namespace dialogtest
