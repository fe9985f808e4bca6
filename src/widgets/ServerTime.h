#pragma once

#include <QtGlobal>

namespace thisapp {

// Times of the X server: its milliseconds since it started, in 32 bits, so the count wraps around to 0 about every
// 49.7 days. Two times that lie less than about 24.8 days apart are compared by the short way from one to the other.

// Milliseconds from earlier to later; negative when later is in fact the earlier one.
inline qint32 serverTimeSince(quint32 earlier, quint32 later)
{
    return qint32(later - earlier);
}

// The later of two times as key events carry them; 0 stands for a time not known and gives way to any other.
inline ulong laterServerTime(ulong a, ulong b)
{
    if (a == 0 || b == 0)
        return a == 0 ? b : a;
    return serverTimeSince(quint32(a), quint32(b)) > 0 ? b : a;
}

} // namespace thisapp
