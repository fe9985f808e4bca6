#pragma once

// What the dialog tests share: finding a dialog's control by its object name and clicking a check box.

#include <QCheckBox>
#include <QDialog>
#include <QPoint>
#include <QString>
#include <QtTest>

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

} // namespace dialogtest
